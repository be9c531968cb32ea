/*
 * Tests the text interface for parameters: applySetting takes one id=value assignment,
 * readParameterValue and valueText turn a list item's name into its number and back, and
 * describeParameters builds the help lines. Each case starts from a fresh processor, or compares
 * the saved state before and after, so no case can change another's result. A refused assignment
 * must throw UserError with exactly the listed message and leave the bytes from
 * getStateInformation unchanged.
 */
#include "ParameterIDs.h"
#include "ParameterSettings.h"
#include "PluginProcessor.h"
#include "UserError.h"

#include <gtest/gtest.h>

namespace
{
// Gives the value in the parameter's own units, not the 0-to-1 form a host sees; the id must name
// a parameter, since the result is dereferenced directly.
float rawValue (BrulkBassAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}
} // namespace

TEST (ParameterSettings, TakesValuesInTheParametersOwnUnits)
{
    struct Case { const char* assignment; const char* id; float expected; };
    // Names are matched without regard to case or surrounding spaces, numbers may stand for list
    // items and switches, and a whole number may carry a decimal point. The expected -12.3 for '
    // osc1_fine = -12.34 ' shows the stored value is snapped to the parameter's steps: the
    // tolerance there is about 0.00012, far less than 0.04.
    const Case cases[] = {
        { "osc1_waveform=Square",            "osc1_waveform", 3.0f },
        { "osc2_waveform=pulse",             "osc2_waveform", 4.0f },
        { "osc1_waveform=1",                 "osc1_waveform", 1.0f },
        { "sub1_waveform=TRIANGLE",          "sub1_waveform", 1.0f },
        { "lfo_waveform=square",             "lfo_waveform", 3.0f },
        { "voice_mode=Mono",                 "voice_mode", 1.0f },
        { "lfo_destination=filter",          "lfo_destination", 3.0f },
        { "lfo_destination_2= Osc 2 Pitch ", "lfo_destination_2", 5.0f },
        { "lfo_destination=4",               "lfo_destination", 4.0f },
        { "legato=on",                       "legato", 1.0f },
        { "legato=YES",                      "legato", 1.0f },
        { "sub_lock=no",                     "sub_lock", 0.0f },
        { "sub_lock=0",                      "sub_lock", 0.0f },
        { "sub_lock=1.0",                    "sub_lock", 1.0f },
        { "voice_count=16",                  "voice_count", 16.0f },
        { "voice_count=4.0",                 "voice_count", 4.0f },
        { "osc1_octave=-2",                  "osc1_octave", -2.0f },
        { "filter_cutoff=400",               "filter_cutoff", 400.0f },
        { "filter_cutoff=20000",             "filter_cutoff", 20000.0f },
        { "amp_attack=0.001",                "amp_attack", 0.001f },
        { "lfo_rate=3.5",                    "lfo_rate", 3.5f },
        { " osc1_fine = -12.34 ",            "osc1_fine", -12.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.assignment);
        // A new processor for each case, so every assignment starts from the defaults.
        BrulkBassAudioProcessor processor;
        applySetting (processor, c.assignment);
        // The tolerance scales with the value: for 20000 it is 0.2 plus 1e-6, for 0.001 about
        // 1.01e-6, enough for float rounding but not for a wrong value.
        EXPECT_NEAR (rawValue (processor, c.id), c.expected, std::abs (c.expected) * 1.0e-5f + 1.0e-6f);
    }
}

// Every item of every parameter that picks from a list reads by the name the editor shows, and
// gives that name back.
TEST (ParameterSettings, NamesEveryItemOfEveryListBothWays)
{
    using namespace ParamChoices;
    // The sub oscillators take only the first subWaveformCount oscillator shapes and the LFO only
    // the first lfoWaveformCount, so their name lists are prefixes of the same array.
    const juce::StringArray oscillatorShapes (oscillatorWaveforms, countOf (oscillatorWaveforms));
    const juce::StringArray fourShapes (oscillatorWaveforms, subWaveformCount);

    const std::pair<const char*, juce::StringArray> lists[] = {
        { ParamID::osc1Waveform, oscillatorShapes },
        { ParamID::osc2Waveform, oscillatorShapes },
        { ParamID::sub1Waveform, fourShapes },
        { ParamID::sub2Waveform, fourShapes },
        { ParamID::lfoWaveform, juce::StringArray (oscillatorWaveforms, lfoWaveformCount) },
        { ParamID::voiceMode, juce::StringArray (voiceModes, countOf (voiceModes)) },
        { ParamID::lfoDestination, juce::StringArray (lfoDestinations, countOf (lfoDestinations)) },
        { ParamID::lfoDestination2, juce::StringArray (lfoDestinations, countOf (lfoDestinations)) },
    };

    BrulkBassAudioProcessor processor;

    for (const auto& [id, names] : lists)
    {
        SCOPED_TRACE (id);
        const auto& range = findParameter (processor, id).getNormalisableRange();
        // A list parameter's range runs over whole steps, so items 0 to 4 give 4 - 0 + 1 = 5
        // numbers; a name list of any other length fails here.
        EXPECT_EQ (range.end - range.start + 1.0f, (float) names.size()) << "a name for every number";

        for (int index = 0; index < names.size(); ++index)
        {
            // The name is lower-cased to show reading ignores case, while valueText must give it
            // back exactly as listed, and the item's number written as text must read to the same
            // index.
            const auto read = readParameterValue (processor, id, names[index].toLowerCase());
            EXPECT_EQ (read.value, (float) index) << names[index];
            EXPECT_EQ (valueText (*read.parameter, read.value), names[index]);
            EXPECT_EQ (readParameterValue (processor, id, juce::String (index)).value, (float) index);
        }
    }
}

TEST (ParameterSettings, RefusesWhatAParameterCannotTakeAndChangesNothing)
{
    struct Case { const char* assignment; const char* message; };
    // A misspelt id, even one differing only in case, gets the nearest known id as a suggestion; a
    // value beyond the range, a fraction for a whole-number parameter, a hex number or an unknown
    // name each gets its own message.
    const Case cases[] = {
        { "filter_cutof=400", "unknown parameter 'filter_cutof' (did you mean 'filter_cutoff'?)" },
        { "Osc1_Waveform=Saw", "unknown parameter 'Osc1_Waveform' (did you mean 'osc1_waveform'?)" },
        { "lfo_destination_3=1", "unknown parameter 'lfo_destination_3' (did you mean 'lfo_destination_2'?)" },
        { "drift=0.5", "unknown parameter 'drift': the instrument has no parameter of that name or one like it" },
        { "filter_cutoff=30000", "filter_cutoff=30000 is outside its range 20 to 20000" },
        { "filter_cutoff=19.9", "filter_cutoff=19.9 is outside its range 20 to 20000" },
        { "voice_count=0", "voice_count=0 is outside its range 1 to 16" },
        { "osc1_waveform=5", "osc1_waveform=5 is outside its range 0 to 4" },
        { "sub1_waveform=Pulse", "sub1_waveform takes 0 Sine, 1 Triangle, 2 Saw, 3 Square (a name or its number), got 'Pulse'" },
        { "voice_count=2.5", "voice_count takes whole numbers from 1 to 16 voices, got '2.5'" },
        { "filter_cutoff=loud", "filter_cutoff takes numbers from 20 to 20000 Hz, got 'loud'" },
        { "filter_cutoff=0x190", "filter_cutoff takes numbers from 20 to 20000 Hz, got '0x190'" },
        { "osc1_waveform=Squar", "osc1_waveform takes 0 Sine, 1 Triangle, 2 Saw, 3 Square, 4 Pulse (a name or its number),"
                                 " got 'Squar' (did you mean 'Square'?)" },
        { "lfo_destination=Cutoff", "lfo_destination takes 0 Off, 1 Osc 1 PW, 2 Osc 2 PW, 3 Filter, 4 Osc 1 Pitch,"
                                    " 5 Osc 2 Pitch (a name or its number), got 'Cutoff'" },
        { "legato=maybe", "legato takes on or off (yes or no, 1 or 0), got 'maybe'" },
        { "legato=0.5", "legato takes on or off (yes or no, 1 or 0), got '0.5'" },
        { "filter_cutoff", "--set takes id=value, got 'filter_cutoff'" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.assignment);
        BrulkBassAudioProcessor processor;
        juce::MemoryBlock before, after;
        // The state is saved before the attempt, so comparing the bytes afterwards shows a refused
        // assignment left every parameter as it was.
        processor.getStateInformation (before);

        try
        {
            applySetting (processor, c.assignment);
            // Reached only when applySetting returns normally; an exception other than UserError
            // leaves the test body and fails the test.
            ADD_FAILURE() << "accepted";
        }
        catch (const UserError& error)
        {
            EXPECT_STREQ (error.what(), c.message);
        }

        processor.getStateInformation (after);
        EXPECT_EQ (after, before);
    }
}

// The help's lines: each parameter's values with their unit, or its names, and its default.
TEST (ParameterSettings, DescribesEveryParameterWithItsUnitOrNames)
{
    BrulkBassAudioProcessor processor;
    // One line per parameter: the id padded to 20 characters, then its values with their unit or
    // its numbered names, then its default.
    const auto lines = describeParameters (processor);

    ASSERT_EQ (lines.size(), (int) parameterCount);

    for (const auto* expected : { "filter_cutoff       numbers from 20 to 20000 Hz; default 6000",
                                  "amp_release         numbers from 0.001 to 10 seconds; default 0.5",
                                  "osc2_fine           numbers from -100 to 100 cents; default -7",
                                  "osc1_pulse_width    numbers from 0 to 100 %; default 50",
                                  "master_level        numbers from 0 to 1 (1 is 100 % on the panel); default 0.7",
                                  "voice_count         whole numbers from 1 to 16 voices; default 8",
                                  "osc1_octave         whole numbers from -2 to 2 octaves; default 0",
                                  "osc1_waveform       0 Sine, 1 Triangle, 2 Saw, 3 Square, 4 Pulse (a name or its number); default Saw",
                                  "voice_mode          0 Poly, 1 Mono (a name or its number); default Poly",
                                  "sub_lock            on or off (yes or no, 1 or 0); default on" })
        EXPECT_TRUE (lines.contains (expected)) << expected;

    for (const auto& line : lines)
        EXPECT_FALSE (line.contains (" ;")) << "no unit: " << line;
}
