#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A factory preset is one patch file in the presets folder, named by its file name. Its root
// element carries, beside the parameters, the preset's category and a one-line description:
//
//     <PARAMETERS category="Sub" description="A pure sine sub.">
//       <PARAM id="osc1_waveform" value="0"/>
//       ...
//
// Everything that lists, installs or plays the factory presets reads them from these files.
struct FactoryPreset
{
    juce::String name, category, description;

    // The patch as the instrument restores it: the document without the two attributes above, so
    // that they do not end up in the instrument's state. Null when the text is no preset.
    std::unique_ptr<juce::XmlElement> patch;

    // Why the text is no preset.
    juce::String error;
};

// Reads a preset's text (UTF-8 XML).
FactoryPreset readFactoryPreset (const juce::String& name, const void* text, size_t length);

// Reads a preset file; the name is the file's name without its extension.
FactoryPreset readFactoryPreset (const juce::File& file);
