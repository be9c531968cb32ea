#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Sets one parameter from "id=value": the value in the parameter's own units (a choice also by
// its item text, a switch also as on or off). Throws a UserError for an unknown id, naming the
// nearest one, and for a value the parameter cannot take, naming what it takes.
void applySetting (juce::AudioProcessor& processor, const juce::String& assignment);

// The identifier closest to the given text by edit distance.
juce::String nearestParameterId (juce::AudioProcessor& processor, const juce::String& text);

// One line per parameter: its id, the values it takes and its default.
juce::StringArray describeParameters (juce::AudioProcessor& processor);
