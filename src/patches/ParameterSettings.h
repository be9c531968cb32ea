#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Parameter values as people write them: in the parameter's own unit (hertz, seconds, cents...),
// an item of a list by its name as the editor shows it (in any case) or by its number, a switch as
// on or off, yes or no, 1 or 0.

// A parameter and a value it takes.
struct ParameterValue
{
    juce::RangedAudioParameter* parameter;
    float value;
};

// The instrument's parameters, in the order the host lists them.
std::vector<juce::RangedAudioParameter*> rangedParameters (juce::AudioProcessor& processor);

// The parameter of that id. Throws a UserError for an unknown id, naming the nearest one.
juce::RangedAudioParameter& findParameter (juce::AudioProcessor& processor, const juce::String& id);

// Reads a value for the parameter of that id. Throws a UserError for an unknown id, naming the
// nearest one, and for a value the parameter cannot take, naming what it takes.
ParameterValue readParameterValue (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text);

// Sets one parameter from "id=value", as read above.
void applySetting (juce::AudioProcessor& processor, const juce::String& assignment);

// The value's text as read above: the item's name, on or off, or the number.
juce::String valueText (const juce::RangedAudioParameter& parameter, float value);

// The names of a parameter's items, in order, for a list (a choice, or numbers with names); empty
// for any other parameter.
juce::StringArray parameterItemNames (const juce::RangedAudioParameter& parameter);

// The unit of a number as --help writes it after the range ("Hz", "seconds"...); empty for a list or
// a switch.
juce::String parameterUnit (const juce::RangedAudioParameter& parameter);

// One line per parameter: its id, the values it takes with their unit or names, and its default.
juce::StringArray describeParameters (juce::AudioProcessor& processor);
