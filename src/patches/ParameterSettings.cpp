/*
 * Reads and writes parameter values as text, choosing one rule for each parameter by its kind: an
 * item list (a choice, or a whole number listed in namedWholeNumbers), a switch, a whole number or
 * a real number. ruleFor pairs each parser with the text telling what it accepts, so error
 * messages and describeParameters say the same thing. A value read is checked against the
 * parameter's range in its own unit and is converted to the host's 0 to 1 scale only when applied.
 * An unknown id is answered with a close id only when one is a slip of the keyboard away.
 */
#include "ParameterSettings.h"

#include "ExactlyEqual.h"
#include "NearestNames.h"
#include "NumberText.h"
#include "ParameterIDs.h"
#include "UserError.h"

#include <algorithm>
#include <functional>

namespace
{
// The whole-number parameters whose numbers stand for items the editor names: the sub and LFO
// waveforms (the first oscillator shapes, which their buttons draw), the voice mode and the LFO
// destinations. The oscillator waveforms are choices and carry their names themselves.
struct NamedItems
{
    // Compared with the parameter's id by string equality, so it must match exactly, case
    // included.
    const char* parameterID;
    const char* const* names;
    // The array is built from the first count names only, so a shorter count can share a longer
    // list.
    int count;
};

using namespace ParamChoices;

const NamedItems namedWholeNumbers[] {
    { ParamID::sub1Waveform,    oscillatorWaveforms, subWaveformCount },
    { ParamID::sub2Waveform,    oscillatorWaveforms, subWaveformCount },
    { ParamID::lfoWaveform,     oscillatorWaveforms, lfoWaveformCount },
    { ParamID::voiceMode,       voiceModes,          countOf (voiceModes) },
    { ParamID::lfoDestination,  lfoDestinations,     countOf (lfoDestinations) },
    { ParamID::lfoDestination2, lfoDestinations,     countOf (lfoDestinations) },
};

// The unit of every other number, as --help shows it after the range. The panel shows the
// controls from 0 to 1 as percentages.
struct Unit
{
    const char* name;
    std::vector<const char*> parameterIDs;
};

const std::vector<Unit>& units()
{
    // Each id belongs to one unit; unitOf returns the first unit that lists it.
    static const std::vector<Unit> table {
        { "octaves",   { ParamID::osc1Octave, ParamID::osc2Octave } },
        { "semitones", { ParamID::osc1Semitone, ParamID::osc2Semitone } },
        { "cents",     { ParamID::osc1Fine, ParamID::osc2Fine } },
        { "%",         { ParamID::osc1PulseWidth, ParamID::osc2PulseWidth } },
        { "Hz",        { ParamID::filterCutoff, ParamID::lfoRate } },
        { "seconds",   { ParamID::ampAttack, ParamID::ampDecay, ParamID::ampRelease, ParamID::glideTime } },
        { "voices",    { ParamID::voiceCount } },
        { "(1 is 100 % on the panel)",
          { ParamID::osc1Level, ParamID::osc2Level, ParamID::sub1Level, ParamID::sub2Level, ParamID::masterLevel,
            ParamID::noiseLevel, ParamID::noiseTone, ParamID::filterResonance, ParamID::filterDrive,
            ParamID::filterKeyTrack, ParamID::ampSustain, ParamID::lfoAmount, ParamID::brulkAmount, ParamID::subGrind } },
    };
    return table;
}

const std::pair<const char*, bool> switchWords[] { { "on", true },  { "off", false }, { "yes", true },
                                                   { "no", false }, { "true", true }, { "false", false } };

juce::StringArray itemNamesOf (const juce::RangedAudioParameter& parameter)
{
    // A choice parameter's own item names come first; only other parameters are looked up in the
    // table.
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices;

    for (const auto& items : namedWholeNumbers)
        if (parameter.getParameterID() == items.parameterID)
            return juce::StringArray (items.names, items.count);

    return {};
}

juce::String unitOf (const juce::RangedAudioParameter& parameter)
{
    for (const auto& unit : units())
        for (const auto* id : unit.parameterIDs)
            if (parameter.getParameterID() == id)
                return unit.name;

    // Reached only for a number missing from the table; release builds then show no unit.
    jassertfalse; // every number has its unit
    return {};
}

bool isSwitch (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}

bool isWholeNumber (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr;
}

// A word, or the number a saved state holds (1 or 0, also written 1.0).
std::optional<double> parseSwitch (const juce::String& text)
{
    for (const auto& [word, on] : switchWords)
        if (text.equalsIgnoreCase (word))
            return on ? 1.0 : 0.0;

    const auto number = parseWholeNumber (text);
    // "1.0" passes as a whole number equal to 1; "2" is rejected although it is whole.
    return number && (exactlyEqual (*number, 0.0) || exactlyEqual (*number, 1.0)) ? number : std::nullopt;
}

juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return formatNumber (range.start) + " to " + formatNumber (range.end);
}

// How a parameter reads its value from text, and what to tell someone who gave it something else.
struct ValueRule
{
    std::function<std::optional<double> (const juce::String&)> parse;
    juce::String accepted;
    juce::StringArray names; // of items, for suggestions
};

ValueRule ruleFor (const juce::RangedAudioParameter& parameter)
{
    if (const auto names = itemNamesOf (parameter); ! names.isEmpty())
    {
        juce::StringArray numbered;

        for (int i = 0; i < names.size(); ++i)
            numbered.add (juce::String (i) + " " + names[i]);

        // The names are captured by value, so the parser can outlive this call inside the returned
        // rule.
        const auto parse = [names] (const juce::String& text) -> std::optional<double>
        {
            // A name is matched in any case before the text is tried as an item's number; a number
            // is not checked against the item count here.
            const auto index = names.indexOf (text, true);
            return index >= 0 ? std::optional<double> (index) : parseWholeNumber (text);
        };

        // For three items this reads "0 A, 1 B, 2 C (a name or its number)".
        return { parse, numbered.joinIntoString (", ") + " (a name or its number)", names };
    }

    // Order matters: a whole number listed with names was already taken as a list above, and only
    // then are the switch and number kinds tried.
    if (isSwitch (parameter))
        return { parseSwitch, "on or off (yes or no, 1 or 0)", {} };

    if (isWholeNumber (parameter))
        return { parseWholeNumber, "whole numbers from " + rangeText (parameter) + " " + unitOf (parameter), {} };

    return { parseNumber, "numbers from " + rangeText (parameter) + " " + unitOf (parameter), {} };
}

juce::String suggestion (const ValueRule& rule, const juce::String& text)
{
    // Text pasted from a document often brings a typographic minus, which looks like the hyphen.
    constexpr juce::juce_wchar typographicMinus = 0x2212;

    // The hint is given for numbers only; for an item list a close name is looked for instead.
    if (rule.names.isEmpty() && text.containsChar (typographicMinus))
        return " (its minus is the typographic one; write '-')";

    // For a number rule the names are empty, so no name is suggested.
    const auto name = closeName (text, rule.names);
    return name.isEmpty() ? juce::String() : " (did you mean '" + name + "'?)";
}
} // namespace

std::vector<juce::RangedAudioParameter*> rangedParameters (juce::AudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> result;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            result.push_back (ranged);

    return result;
}

juce::RangedAudioParameter& findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    const auto parameters = rangedParameters (processor);
    const auto found = std::find_if (parameters.begin(), parameters.end(),
                                     [&id] (auto* p) { return p->getParameterID() == id; });

    if (found != parameters.end())
        return **found;

    juce::StringArray identifiers;

    for (auto* parameter : parameters)
        identifiers.add (parameter->getParameterID());

    // Only a name a slip of the keyboard away is offered: any other "nearest" name misleads.
    const auto close = closeName (id, identifiers);

    // An id like "filter_cutof" (12 letters, one missing) is offered its match; a guess further
    // off is not.
    if (close.isEmpty())
        throw UserError ("unknown parameter '" + id + "': the instrument has no parameter of that name or one like it");

    throw UserError ("unknown parameter '" + id + "' (did you mean '" + close + "'?)");
}

ParameterValue readParameterValue (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text)
{
    auto* parameter = &findParameter (processor, id);
    const auto rule = ruleFor (*parameter);
    // Spaces around the value are dropped, both for parsing and in the messages.
    const auto trimmed = text.trim();
    const auto value = rule.parse (trimmed);

    if (! value)
        throw UserError (id + " takes " + rule.accepted + ", got '" + trimmed + "'" + suggestion (rule, trimmed));

    // Compared in single precision, where the range ends live, so that a value written as the
    // table writes an end (0.001) is inside.
    const auto realValue = (float) *value;
    const auto& range = parameter->getNormalisableRange();

    // Both ends are inclusive, and the check is made in the parameter's own unit, before any
    // conversion to 0 to 1.
    if (realValue < range.start || realValue > range.end)
        throw UserError (id + "=" + trimmed + " is outside its range " + rangeText (*parameter));

    return { parameter, realValue };
}

void applySetting (juce::AudioProcessor& processor, const juce::String& assignment)
{
    if (! assignment.contains ("="))
        throw UserError ("--set takes id=value, got '" + assignment + "'");

    // Split at the first '=', so "a=b=c" gives id "a" and value "b=c"; the id is trimmed here and
    // the value inside readParameterValue.
    const auto [parameter, value] = readParameterValue (processor, assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                                                        assignment.fromFirstOccurrenceOf ("=", false, false));
    // setValueNotifyingHost takes a normalised value, so the value in the parameter's unit goes
    // through its range first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::String valueText (const juce::RangedAudioParameter& parameter, float value)
{
    if (const auto names = itemNamesOf (parameter); ! names.isEmpty())
        return names[juce::roundToInt (value)];

    if (isSwitch (parameter))
        return value > 0.5f ? "on" : "off";

    return formatNumber (value);
}

juce::StringArray describeParameters (juce::AudioProcessor& processor)
{
    juce::StringArray lines;

    for (auto* parameter : rangedParameters (processor))
        lines.add (parameter->getParameterID().paddedRight (' ', 20) + ruleFor (*parameter).accepted + "; default "
                   + valueText (*parameter, parameter->convertFrom0to1 (parameter->getDefaultValue())));

    return lines;
}

juce::StringArray parameterItemNames (const juce::RangedAudioParameter& parameter)
{
    return itemNamesOf (parameter);
}

juce::String parameterUnit (const juce::RangedAudioParameter& parameter)
{
    // Switches and lists are tested first so that unitOf, which asserts for an id missing from its
    // table, is only asked about numbers.
    return isSwitch (parameter) || ! itemNamesOf (parameter).isEmpty() ? juce::String() : unitOf (parameter);
}
