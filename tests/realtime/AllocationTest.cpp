/*
 * Checks that processBlock makes no heap allocation on the calling thread. First it shows the
 * counter does see a vector's allocation, so a count of zero cannot come from a counter that never
 * counts. It then runs blocks with every feature on and parameters changing while notes sound.
 */
#include "AllocationCounter.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

TEST (RealTime, TheCounterSeesAllocations)
{
    EXPECT_GT (allocationsDuring ([] { std::vector<int> v (100); v[3] = 1; }), 0);
}

TEST (RealTime, ProcessingBlocksAllocatesNothing)
{
    BrulkBassAudioProcessor processor;
    // Only the processBlock calls below are counted; preparing and the parameter changes happen
    // outside the count.
    processor.prepareToPlay (48000.0, 512);

    const auto set = [&] (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // convertTo0to1 turns a value in the parameter's own units into the 0-to-1 form that
        // setValueNotifyingHost takes.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    // Every feature on, and changed while notes sound, in poly and mono.
    const std::vector<std::pair<const char*, float>> patches[] = {
        { { "brulk_amount", 1.0f }, { "sub_grind", 0.7f }, { "sub_lock", 0.0f }, { "noise_level", 0.4f },
          { "lfo_amount", 0.5f }, { "lfo_destination", 4.0f }, { "lfo_destination_2", 3.0f }, { "osc1_waveform", 0.0f } },
        { { "osc2_waveform", 4.0f }, { "lfo_destination", 1.0f }, { "lfo_destination_2", 5.0f }, { "lfo_waveform", 2.0f },
          { "filter_key_track", 0.8f }, { "filter_cutoff", 300.0f }, { "osc1_fine", 30.0f }, { "voice_count", 16.0f } },
        { { "voice_mode", 1.0f }, { "legato", 1.0f }, { "glide_time", 0.2f }, { "noise_tone", 0.9f }, { "amp_sustain", 0.0f } },
        { { "voice_mode", 0.0f }, { "voice_count", 3.0f }, { "lfo_waveform", 3.0f }, { "sub1_waveform", 2.0f } },
    };

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int note = 30;

    for (const auto& patch : patches)
    {
        for (const auto& [id, value] : patch)
            set (id, value);

        for (int block = 0; block < 20; ++block)
        {
            midi.clear();
            // The note-on moves through the block at samples 0, 7, 14 and so on; the last block
            // puts it at 19 * 7 = 133, inside the 512 samples.
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), block * 7 % 512);
            // Releases a note two below the one just started, and adds a 13-byte sysex message at
            // sample 400; both are handled inside the counted call.
            midi.addEvent (juce::MidiMessage::noteOff (1, note - 2), 300);
            const juce::uint8 sysex[] = { 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xf7 };
            midi.addEvent (sysex, (int) sizeof (sysex), 400);
            // Steps the note by 5 while keeping it within 30 to 89: from 30 the next is 30 + 35 %
            // 60 = 65, then 30 + 70 % 60 = 40.
            note = 30 + (note + 5) % 60;

            EXPECT_EQ (allocationsDuring ([&] { processor.processBlock (buffer, midi); }), 0) << note;
        }
    }

    // The buffer must hold sound after the last block, so the processing that allocated nothing
    // did produce audio.
    EXPECT_GT (buffer.getMagnitude (0, 512), 0.0f);
}
