#include "ParameterSettings.h"
#include "PluginProcessor.h"
#include "UserError.h"

#include <gtest/gtest.h>

namespace
{
float rawValue (BrulkBassAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}
} // namespace

TEST (ParameterSettings, TakesValuesInTheParametersOwnUnits)
{
    struct Case { const char* assignment; const char* id; float expected; };
    const Case cases[] = {
        { "osc1_waveform=Square",   "osc1_waveform", 3.0f },
        { "osc2_waveform=pulse",    "osc2_waveform", 4.0f },
        { "osc1_waveform=1",        "osc1_waveform", 1.0f },
        { "legato=on",              "legato", 1.0f },
        { "sub_lock=off",           "sub_lock", 0.0f },
        { "sub_lock=0",             "sub_lock", 0.0f },
        { "voice_count=16",         "voice_count", 16.0f },
        { "osc1_octave=-2",         "osc1_octave", -2.0f },
        { "filter_cutoff=400",      "filter_cutoff", 400.0f },
        { "filter_cutoff=20000",    "filter_cutoff", 20000.0f },
        { "amp_attack=0.001",       "amp_attack", 0.001f },
        { "lfo_rate=3.5",           "lfo_rate", 3.5f },
        { " osc1_fine = -12.34 ",   "osc1_fine", -12.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.assignment);
        BrulkBassAudioProcessor processor;
        applySetting (processor, c.assignment);
        EXPECT_NEAR (rawValue (processor, c.id), c.expected, std::abs (c.expected) * 1.0e-5f + 1.0e-6f);
    }
}

TEST (ParameterSettings, RefusesWhatAParameterCannotTakeAndChangesNothing)
{
    struct Case { const char* assignment; const char* message; };
    const Case cases[] = {
        { "filter_cutof=400", "unknown parameter 'filter_cutof' (did you mean 'filter_cutoff'?)" },
        { "Osc1_Waveform=Saw", "unknown parameter 'Osc1_Waveform' (did you mean 'osc1_waveform'?)" },
        { "lfo_destination_3=1", "unknown parameter 'lfo_destination_3' (did you mean 'lfo_destination_2'?)" },
        { "filter_cutoff=30000", "filter_cutoff=30000 is outside its range 20 to 20000" },
        { "filter_cutoff=19.9", "filter_cutoff=19.9 is outside its range 20 to 20000" },
        { "voice_count=0", "voice_count=0 is outside its range 1 to 16" },
        { "osc1_waveform=5", "osc1_waveform=5 is outside its range 0 to 4" },
        { "voice_count=2.5", "voice_count takes whole numbers from 1 to 16, got '2.5'" },
        { "filter_cutoff=loud", "filter_cutoff takes numbers from 20 to 20000, got 'loud'" },
        { "osc1_waveform=Squar", "osc1_waveform takes one of Sine, Triangle, Saw, Square, Pulse (or 0 to 4), got 'Squar'" },
        { "legato=maybe", "legato takes on or off (1 or 0), got 'maybe'" },
        { "filter_cutoff", "--set takes id=value, got 'filter_cutoff'" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.assignment);
        BrulkBassAudioProcessor processor;
        juce::MemoryBlock before, after;
        processor.getStateInformation (before);

        try
        {
            applySetting (processor, c.assignment);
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
