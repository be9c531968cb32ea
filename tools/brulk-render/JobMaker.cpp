#include "JobMaker.h"

#include "FactoryPresets.h"
#include "JsonLine.h"
#include "NoteSchedule.h"
#include "NumberText.h"
#include "UserError.h"

#include <map>

namespace
{
struct Plan
{
    juce::StringArray presets;
    std::vector<int> keys;
    PlayedNote note { 0.0, 1.0, 0 };
};

juce::StringArray allPresets()
{
    juce::StringArray names;

    for (const auto& preset : factoryPresets())
        names.add (preset.name);

    return names;
}

int wholeIn (const juce::String& field, const juce::String& text)
{
    if (const auto value = parseWholeNumber (text))
        return (int) *value;

    throw UserError (field + " takes whole numbers, got '" + text + "'");
}

double numberIn (const juce::String& field, const juce::String& text)
{
    if (const auto value = parseNumber (text))
        return *value;

    throw UserError (field + " takes a number, got '" + text + "'");
}

// "36-48" or "36,40,43".
std::vector<int> keysIn (const juce::String& text)
{
    std::vector<int> keys;

    for (const auto& part : juce::StringArray::fromTokens (text, ",", ""))
    {
        const auto low = wholeIn ("keys", part.upToFirstOccurrenceOf ("-", false, false));
        const auto high = part.containsChar ('-') ? wholeIn ("keys", part.fromFirstOccurrenceOf ("-", false, false)) : low;

        for (auto key = low; key <= high; ++key)
            keys.push_back (key);
    }

    return keys;
}

void readField (Plan& plan, const juce::String& field)
{
    const auto name = field.upToFirstOccurrenceOf ("=", false, false);
    const auto value = field.fromFirstOccurrenceOf ("=", false, false);

    if (name == "presets")
        plan.presets = value == "all" ? allPresets() : juce::StringArray::fromTokens (value, ",", "");
    else if (name == "keys")
        plan.keys = keysIn (value);
    else if (name == "length")
        plan.note.lengthSeconds = numberIn ("length", value);
    else if (name == "velocity")
        plan.note.velocity = wholeIn ("velocity", value);
    else
        throw UserError ("--make-jobs takes presets=, keys=, length= and velocity=, got '" + field + "'");
}
} // namespace

juce::String makeJobs (const juce::StringArray& fields)
{
    Plan plan { allPresets(), keysIn ("36-48") };

    for (const auto& field : fields)
        readField (plan, field);

    juce::String lines;

    for (const auto& name : plan.presets)
    {
        const auto& preset = findFactoryPreset (name);

        for (const auto key : plan.keys)
        {
            auto note = plan.note;
            note.key = key;
            checkPlayedNote (note);

            lines << "{\"notes\": [[0, " << formatNumber (note.lengthSeconds) << ", " << key << ", " << note.velocity << "]], "
                  << "\"preset\": " << jsonQuoted (preset.name) << ", "
                  << "\"output\": " << jsonQuoted (preset.name.replaceCharacter (' ', '-') + "-" + juce::String (key) + ".wav") << "}\n";
        }
    }

    return lines;
}
