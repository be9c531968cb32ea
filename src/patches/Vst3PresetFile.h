#pragma once

#include <juce_core/juce_core.h>

// A VST3 preset file, as hosts save them: a header naming the plug-in's audio module class, the
// chunks (the component's state, the controller's, meta information) and a list of where they lie.

// Whether the data begins as a VST3 preset file does.
bool isVst3Preset (const juce::MemoryBlock& data);

// The component state a VST3 preset file holds for this instrument, found through its chunk list.
// Throws a UserError for a preset of another plug-in, and for a file whose header, list or
// component chunk is missing or lies beyond its end.
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& presetFile);
