/*
 * Writes batch-file lines for --make-jobs. Each FIELD=VALUE is read into a Plan, which starts from
 * every factory preset, keys 36 to 48 and a one-second note at time 0. One line is then written
 * for each preset and key, presets in order with keys inside. Each line names a single note, its
 * preset and an output file. Keys and presets may each be named once, so no two lines share an
 * output name.
 */
#include "JobMaker.h"

#include "FactoryPresets.h"
#include "JsonLine.h"
#include "NoteSchedule.h"
#include "NumberText.h"
#include "UserError.h"

#include <algorithm>

namespace
{
struct Plan
{
    juce::StringArray presets;
    std::vector<int> keys;
    // Starts at 0 s and lasts 1 s. The key is set per line; the velocity is PlayedNote's default
    // unless velocity= gives one.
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

// "36-48" or "36,40,43". Each key once, since a key's job has one output name.
std::vector<int> keysIn (const juce::String& text)
{
    // "36-38,40" gives 36, 37, 38, 40; "40-36" throws and suggests 36-40; "36-38,37" throws on 37.
    std::vector<int> keys;

    if (text.trim().isEmpty())
        throw UserError ("keys= names no key; write keys=36-48 or keys=36,40,43");

    for (const auto& part : juce::StringArray::fromTokens (text, ",", ""))
    {
        const auto low = wholeIn ("keys", part.upToFirstOccurrenceOf ("-", false, false));
        const auto high = part.containsChar ('-') ? wholeIn ("keys", part.fromFirstOccurrenceOf ("-", false, false)) : low;

        if (high < low)
            throw UserError ("keys=" + part + " runs downwards; write the lower key first, as keys=" + juce::String (high) + "-" + juce::String (low));

        for (auto key = low; key <= high; ++key)
        {
            // Checked against every key taken so far, across all parts.
            if (std::find (keys.begin(), keys.end(), key) != keys.end())
                throw UserError ("keys= names key " + juce::String (key) + " twice; each key's job writes one file");

            keys.push_back (key);
        }
    }

    return keys;
}

// "all" or names with commas between, each preset once.
juce::StringArray presetsIn (const juce::String& text)
{
    // Only the exact lowercase "all"; names go through findFactoryPreset, which ignores case.
    if (text == "all")
        return allPresets();

    if (text.trim().isEmpty())
        throw UserError ("presets= names no preset; write presets=all or names with commas between");

    juce::StringArray names;

    for (const auto& name : juce::StringArray::fromTokens (text, ",", ""))
    {
        // The preset's own spelling is stored, so "wobble,Wobble" is caught as one preset named
        // twice.
        const auto& found = findFactoryPreset (name).name;

        if (names.contains (found))
            throw UserError ("presets= names '" + found + "' twice; each preset's job writes one file a key");

        names.add (found);
    }

    return names;
}

void readField (Plan& plan, const juce::String& field)
{
    // A field with no "=" has its whole text as the name and an empty value.
    const auto name = field.upToFirstOccurrenceOf ("=", false, false);
    const auto value = field.fromFirstOccurrenceOf ("=", false, false);

    // A field given twice keeps its later value.
    if (name == "presets")
        plan.presets = presetsIn (value);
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
    // The defaults are filled in first, so each field replaces only what it names.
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
            // Checked here, with the key filled in, rather than when length= or velocity= is read.
            checkPlayedNote (note);

            // With the defaults, preset Wobble on key 36 gives notes [[0, 1, 36, velocity]],
            // preset "Wobble" and output "Wobble-36.wav". Spaces in a preset's name become hyphens
            // in the file name.
            lines << "{\"notes\": [[0, " << formatNumber (note.lengthSeconds) << ", " << key << ", " << note.velocity << "]], "
                  << "\"preset\": " << jsonQuoted (preset.name) << ", "
                  << "\"output\": " << jsonQuoted (preset.name.replaceCharacter (' ', '-') + "-" + juce::String (key) + ".wav") << "}\n";
        }
    }

    return lines;
}
