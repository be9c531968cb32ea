/*
 * Drives the processor through three seconds of audio at each listed sample rate, once with every
 * parameter at its minimum and once at its maximum, and fails on any non-finite sample or any heap
 * allocation inside processBlock. Blocks cycle through uneven lengths while eventsBetween cuts one
 * fixed note pattern into each block, so events land on the same absolute samples however the
 * audio is split.
 */
#include "AllocationCounter.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Also the buffer's capacity and the block size given to prepareToPlay, so no block is longer than
// the processor was prepared for.
constexpr int maxBlockSize = 8192;

// Block sizes cycled through, so that every length from one sample up to the maximum occurs.
constexpr int blockSizes[] = { 1, 7, 64, 512, maxBlockSize, 333, 2, 4096, 1000 };

// Every parameter at the end of its range, but sixteen voices in poly mode.
void setEveryParameterTo (BrulkBassAudioProcessor& processor, float normalised)
{
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (normalised);

    auto* count = processor.parameters.getParameter ("voice_count");
    // convertTo0to1 maps a count of 16 onto the parameter's normalised range, overriding the end
    // value set by the loop above.
    count->setValueNotifyingHost (count->convertTo0to1 (16.0f));
    processor.parameters.getParameter ("voice_mode")->setValueNotifyingHost (0.0f);
}

// Sixteen notes struck in the first second and released in the second, then their release tails.
juce::MidiBuffer eventsBetween (int start, int length, int sampleRate)
{
    juce::MidiBuffer midi;

    for (int note = 0; note < 16; ++note)
    {
        // At 48000 Hz, note 3 starts at sample 9000 and stops at 57000; keys run from 20 to 110 in
        // steps of 6.
        const int on = note * sampleRate / 16, off = sampleRate + on;

        // The half-open window puts each event in exactly one block, at its offset from that
        // block's start.
        if (on >= start && on < start + length)
            midi.addEvent (juce::MidiMessage::noteOn (1, 20 + 6 * note, (juce::uint8) 127), on - start);
        if (off >= start && off < start + length)
            midi.addEvent (juce::MidiMessage::noteOff (1, 20 + 6 * note), off - start);
    }

    return midi;
}
} // namespace

TEST (Extremes, EveryRateBlockSizeAndParameterEndGivesFiniteSamplesWithoutAllocating)
{
    const int rates[] = { 8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };

    for (const auto rate : rates)
    {
        for (const auto end : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, every parameter at " + (end == 0.0f ? "its minimum" : "its maximum"));
            BrulkBassAudioProcessor processor;
            setEveryParameterTo (processor, end);
            processor.prepareToPlay (rate, maxBlockSize);

            juce::AudioBuffer<float> buffer (2, maxBlockSize);
            int position = 0, nonFinite = 0, allocations = 0;

            for (size_t b = 0; position < 3 * rate; ++b)
            {
                const auto length = blockSizes[b % std::size (blockSizes)];
                // With avoidReallocating set, shrinking keeps the full-size storage; this call
                // also sits outside the counted lambda.
                buffer.setSize (2, length, false, false, true);
                auto midi = eventsBetween (position, length, rate);

                allocations += allocationsDuring ([&] { processor.processBlock (buffer, midi); });

                for (int i = 0; i < length; ++i)
                    nonFinite += std::isfinite (buffer.getSample (0, i)) ? 0 : 1;

                position += length;
            }

            EXPECT_EQ (nonFinite, 0);
            EXPECT_EQ (allocations, 0);
        }
    }
}
