#include "ParameterSettings.h"

#include "NearestNames.h"
#include "NumberText.h"
#include "UserError.h"

#include <algorithm>
#include <functional>

namespace
{
std::optional<double> parseSwitch (const juce::String& text)
{
    for (const auto* word : { "on", "true", "1" })
        if (text.trim().equalsIgnoreCase (word))
            return 1.0;

    for (const auto* word : { "off", "false", "0" })
        if (text.trim().equalsIgnoreCase (word))
            return 0.0;

    return {};
}

std::optional<double> parseChoice (const juce::AudioParameterChoice& choice, const juce::String& text)
{
    const auto index = choice.choices.indexOf (text.trim(), true);

    if (index >= 0)
        return (double) index;

    return parseWholeNumber (text);
}

juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return formatNumber (range.start) + " to " + formatNumber (range.end);
}

// How a parameter reads its value from text, what to tell someone who gave it something else,
// and how its values are shown.
struct ValueRule
{
    std::function<std::optional<double> (const juce::String&)> parse;
    juce::String accepted;
    std::function<juce::String (float)> show;
};

ValueRule ruleFor (const juce::RangedAudioParameter& parameter)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return { [choice] (const juce::String& text) { return parseChoice (*choice, text); },
                 "one of " + choice->choices.joinIntoString (", ") + " (or 0 to " + juce::String (choice->choices.size() - 1) + ")",
                 [choice] (float index) { return choice->choices[juce::roundToInt (index)]; } };

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return { parseSwitch, "on or off (1 or 0)", [] (float value) { return juce::String (value > 0.5f ? "on" : "off"); } };

    const auto showNumber = [] (float value) { return formatNumber (value); };

    if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
        return { parseWholeNumber, "whole numbers from " + rangeText (parameter), showNumber };

    return { parseNumber, "numbers from " + rangeText (parameter), showNumber };
}

std::vector<juce::RangedAudioParameter*> rangedParameters (juce::AudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> result;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            result.push_back (ranged);

    return result;
}
} // namespace

juce::String nearestParameterId (juce::AudioProcessor& processor, const juce::String& text)
{
    juce::StringArray identifiers;

    for (auto* parameter : rangedParameters (processor))
        identifiers.add (parameter->getParameterID());

    return nearestNames (text, identifiers, 1)[0];
}

juce::StringArray describeParameters (juce::AudioProcessor& processor)
{
    juce::StringArray lines;

    for (auto* parameter : rangedParameters (processor))
    {
        const auto rule = ruleFor (*parameter);
        lines.add (parameter->getParameterID().paddedRight (' ', 20) + rule.accepted + ", default "
                   + rule.show (parameter->convertFrom0to1 (parameter->getDefaultValue())));
    }

    return lines;
}

void applySetting (juce::AudioProcessor& processor, const juce::String& assignment)
{
    if (! assignment.contains ("="))
        throw UserError ("--set takes id=value, got '" + assignment + "'");

    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
    const auto parameters = rangedParameters (processor);
    const auto found = std::find_if (parameters.begin(), parameters.end(),
                                     [&id] (auto* p) { return p->getParameterID() == id; });

    if (found == parameters.end())
        throw UserError ("unknown parameter '" + id + "' (did you mean '" + nearestParameterId (processor, id) + "'?)");

    auto* parameter = *found;
    const auto rule = ruleFor (*parameter);
    const auto value = rule.parse (text);

    if (! value)
        throw UserError (id + " takes " + rule.accepted + ", got '" + text + "'");

    // Compared in single precision, where the range ends live, so that a value written as the
    // table writes an end (0.001) is inside.
    const auto realValue = (float) *value;
    const auto& range = parameter->getNormalisableRange();

    if (realValue < range.start || realValue > range.end)
        throw UserError (id + "=" + text + " is outside its range " + rangeText (*parameter));

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}
