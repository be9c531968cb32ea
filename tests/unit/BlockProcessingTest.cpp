#include "ParameterTable.h"
#include "PlayedSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using E = PlayedSynth;

TEST (BlockProcessing, SplittingABlockAnywhereGivesTheSameSamples)
{
    // The same notes in one 2048-sample block and in blocks cut at awkward places.
    PlayedSynth whole;
    whole.set ("lfo_amount", 0.5f);
    whole.set ("lfo_destination", 3);
    whole.set ("brulk_amount", 0.6f);
    const auto reference = whole.block (2048, { E::on (40, 0), E::on (52, 700), E::off (40, 1500) });

    const std::vector<std::vector<int>> cuts = { { 1, 2047 }, { 700, 1348 }, { 511, 1, 1, 1535 }, { 1500, 548 } };

    for (const auto& lengths : cuts)
    {
        PlayedSynth split;
        split.set ("lfo_amount", 0.5f);
        split.set ("lfo_destination", 3);
        split.set ("brulk_amount", 0.6f);

        std::vector<float> out;
        int start = 0;

        for (auto length : lengths)
        {
            juce::AudioBuffer<float> buffer (2, length);
            juce::MidiBuffer midi;

            for (const auto& [at, message] : { std::pair { 0, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 9) },
                                               std::pair { 700, juce::MidiMessage::noteOn (1, 52, (juce::uint8) 9) },
                                               std::pair { 1500, juce::MidiMessage::noteOff (1, 40) } })
                if (at >= start && at < start + length)
                    midi.addEvent (message, at - start);

            split.processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
            start += length;
        }

        EXPECT_EQ (out, reference) << lengths.size() << " blocks";
    }
}

TEST (BlockProcessing, EventsApplyAtTheirClampedPositions)
{
    // A note-on at 0 sounds from the first sample; one at or past the end is first heard in the
    // next block; a negative position acts as 0.
    struct Case { int position; bool soundsInFirstBlock; };

    for (const auto& c : { Case { 0, true }, Case { -20, true }, Case { 256, false }, Case { 900, false } })
    {
        SCOPED_TRACE (c.position);
        PlayedSynth synth;
        const auto first = synth.block (256, { E::on (57, c.position) });
        EXPECT_EQ (first[0] != 0.0f, c.soundsInFirstBlock);
        EXPECT_EQ (peak (first, 0, 256) > 0.0f, c.soundsInFirstBlock);
        EXPECT_EQ (synth.activeVoices(), 1);

        // The same note placed at sample 0 of the block where it is first heard.
        PlayedSynth reference;
        auto expected = reference.block (512, { E::on (57, 0) });
        expected.erase (expected.begin(), expected.begin() + 256);

        if (! c.soundsInFirstBlock)
        {
            PlayedSynth late;
            late.block (256);
            expected = late.block (256, { E::on (57, 0) });
        }

        EXPECT_EQ (synth.block (256), expected);
    }
}

TEST (BlockProcessing, EventsAtOnePositionApplyInBufferOrder)
{
    // An off and an on at the same position: the voice is released, then a new note starts at once.
    PlayedSynth synth;
    synth.block (64, { E::on (60, 0) });
    synth.block (64, { E::off (60, 10), E::on (60, 10) });

    ASSERT_EQ (synth.activeVoices(), 2);
    EXPECT_TRUE (synth.engine.state.voices[0].released);
    EXPECT_FALSE (synth.engine.state.voices[1].released);

    // Events given out of order are applied one after the other, nothing rendered between them.
    PlayedSynth reversed;
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 5), 30);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 5), 30);
    reversed.processor.processBlock (buffer, midi);
    EXPECT_EQ (reversed.engine.state.voices[0].note, 62);
    EXPECT_EQ (reversed.engine.state.voices[1].note, 64);
    EXPECT_EQ (buffer.getSample (0, 29), 0.0f);
}

TEST (BlockProcessing, EmptyBlocksAndEmptyCallsAdvanceNothing)
{
    PlayedSynth synth;
    synth.set ("noise_level", 0.5f);
    synth.block (100, { E::on (50, 0) });
    const auto noise = synth.engine.state.noise.state;
    const auto lfo = synth.engine.state.lfo.phase;
    const auto drift = synth.engine.state.drift.phases;

    // A block of length 0 renders nothing but still takes its events and clears the MIDI.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 100), 0);
    synth.processor.processBlock (empty, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (synth.activeVoices(), 2);

    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    synth.engine.renderSamples (buffer, 0, 0);
    synth.engine.renderSamples (buffer, 4, -3);

    EXPECT_EQ (synth.engine.state.noise.state, noise);
    EXPECT_EQ (synth.engine.state.lfo.phase, lfo);
    EXPECT_EQ (synth.engine.state.drift.phases, drift);
    EXPECT_EQ (buffer.getMagnitude (0, 16), 0.0f);
}

TEST (BlockProcessing, WritesTheSameSignalToTheFirstTwoChannelsOnly)
{
    for (int channels : { 1, 2, 4 })
    {
        SCOPED_TRACE (channels);
        PlayedSynth synth (48000.0, channels);
        PlayedSynth stereo;
        const auto reference = stereo.block (256, { E::on (45, 3) });
        const auto out = synth.block (256, { E::on (45, 3) });

        EXPECT_EQ (out, reference);

        for (int ch = 1; ch < channels; ++ch)
        {
            const auto* samples = synth.lastBuffer.getReadPointer (ch);
            const std::vector<float> channel (samples, samples + 256);
            EXPECT_EQ (channel == reference, ch == 1) << ch;
            EXPECT_EQ (synth.lastBuffer.getMagnitude (ch, 0, 256) == 0.0f, ch > 1) << ch;
        }
    }
}

TEST (BlockProcessing, RampsFollowTheApproximatelyEqualRule)
{
    PlayedSynth synth;
    auto& level = synth.engine.state.ramps[Ramp::osc1Level];

    // Moving osc1_level once ramps it linearly over 20 ms (960 samples), across blocks.
    synth.set ("osc1_level", 0.2f);
    synth.block (400);
    EXPECT_NEAR (level.getCurrentValue(), 0.8f - 0.6f * 400.0f / 960.0f, 1.0e-4f);

    // The same value again, or one within rounding of it, does not restart the ramp.
    synth.set ("osc1_level", 0.2f);
    synth.processor.parameters.getRawParameterValue ("osc1_level")->store (0.2f + 1.0e-8f);
    synth.block (400);
    EXPECT_NEAR (level.getCurrentValue(), 0.8f - 0.6f * 800.0f / 960.0f, 1.0e-4f);
    synth.block (160);
    EXPECT_FALSE (level.isSmoothing());
    EXPECT_EQ (level.getCurrentValue(), level.getTargetValue());

    // A value apart by more than rounding restarts the ramp from where it stands.
    synth.processor.parameters.getRawParameterValue ("osc1_level")->store (0.2f + 1.0e-6f);
    synth.block (1);
    EXPECT_TRUE (level.isSmoothing());

    // The defaults arrive as the framework delivers them: only osc2's fine tune differs from
    // the engine's initial ramp values, and it alone ramps in the first block.
    PlayedSynth fresh;
    fresh.block (1);

    for (const auto* ramp : { &fresh.engine.state.ramps[Ramp::osc1FineRatio], &fresh.engine.state.ramps[Ramp::osc1PulseWidth], &fresh.engine.state.ramps[Ramp::osc1Level],
                              &fresh.engine.state.ramps[Ramp::masterLevel], &fresh.engine.state.ramps[Ramp::noiseTone], &fresh.engine.state.ramps[Ramp::filterCutoff],
                              &fresh.engine.state.ramps[Ramp::filterDrive], &fresh.engine.state.ramps[Ramp::brulkAmount], &fresh.engine.state.ramps[Ramp::subGrind] })
        EXPECT_FALSE (ramp->isSmoothing());

    EXPECT_TRUE (fresh.engine.state.ramps[Ramp::osc2FineRatio].isSmoothing());
    EXPECT_EQ (fresh.engine.state.ramps[Ramp::osc2FineRatio].getTargetValue(), std::pow (2.0f, -7.0f / 1200.0f));
}

TEST (BlockProcessing, ConvertsTheDiscreteSettings)
{
    struct Case { float value; int lowest, highest, expected; };
    const Case cases[] = {
        { 2.5f, 0, 4, 3 }, { -2.5f, -5, 5, -3 }, { 2.49f, 0, 4, 2 }, { 7.0f, 0, 4, 4 },
        { -1.0f, 0, 3, 0 }, { 17.0f, 1, 16, 16 }, { std::nanf (""), 1, 16, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (discreteValue (c.value, c.lowest, c.highest), c.expected) << c.value;

    PlayedSynth synth;
    synth.set ("osc1_waveform", 4);
    synth.set ("sub2_waveform", 3);
    synth.set ("osc2_octave", -2);
    synth.set ("osc1_semitone", 7);
    synth.set ("sub_lock", 0);
    synth.set ("lfo_destination_2", 5);
    synth.set ("lfo_rate", 3.5f);
    synth.block (8);

    EXPECT_EQ (synth.engine.state.settings.osc1Waveform, 4);
    EXPECT_EQ (synth.engine.state.settings.sub2Waveform, 3);
    EXPECT_EQ (synth.engine.state.settings.osc2Octave, -2);
    EXPECT_EQ (synth.engine.state.settings.osc1Semitone, 7);
    EXPECT_FALSE (synth.engine.state.settings.subLock);
    EXPECT_EQ (synth.engine.state.settings.lfo.destination2, 5);
    EXPECT_EQ (synth.engine.state.settings.lfo.rate, synth.processor.parameters.getRawParameterValue ("lfo_rate")->load());
    EXPECT_NEAR (synth.engine.state.settings.lfo.rate, 3.5f, 1.0e-5f);
    EXPECT_EQ (synth.engine.state.ramps[Ramp::osc1PulseWidth].getTargetValue(), 0.5f);
}

TEST (BlockProcessing, AValueThatIsNotAFiniteNumberCannotSilenceOrPoisonTheInstrument)
{
    const auto allFinite = [] (const std::vector<float>& samples)
    {
        return std::all_of (samples.begin(), samples.end(), [] (float x) { return std::isfinite (x); });
    };

    for (const auto& parameter : parameterTable)
    {
        const auto* id = parameter.id;
        SCOPED_TRACE (id);

        // The LFO routed to pitch and cutoff, so that its settings reach the sound.
        PlayedSynth synth;
        synth.set ("lfo_amount", 0.5f);
        synth.set ("lfo_destination", 4);
        synth.set ("lfo_destination_2", 3);
        synth.play (2048, { E::on (45) });

        // A host hands over a normalised NaN; a continuous parameter's raw value follows it (the
        // framework rounds the discrete kinds to some whole value).
        auto* p = synth.processor.parameters.getParameter (id);

        if (dynamic_cast<juce::AudioParameterFloat*> (p) == nullptr)
            continue;

        p->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE (std::isnan (synth.processor.parameters.getRawParameterValue (id)->load()));

        EXPECT_TRUE (allFinite (synth.play (4096, { E::on (52), E::off (45, 100) })));

        p->setValueNotifyingHost (p->getDefaultValue());
        const auto after = synth.play (4096, { E::on (57) });
        EXPECT_TRUE (allFinite (after));
        EXPECT_GT (*std::max_element (after.begin(), after.end()), 0.0f);
    }
}
