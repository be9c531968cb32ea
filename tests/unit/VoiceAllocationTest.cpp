#include "PlayedSynth.h"

#include <gtest/gtest.h>

using E = PlayedSynth;

namespace
{
std::vector<int> notesOf (const SynthEngine& engine, int count)
{
    std::vector<int> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back (engine.state.voices[(size_t) i].active ? engine.state.voices[(size_t) i].note : -1);
    return notes;
}

double glideValue (const Voice& voice) { return voice.osc1Frequency.getCurrentValue(); }
double frequencyOf (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// The glide length as the engine derives it from the value the parameter holds.
int glideSamples (PlayedSynth& synth)
{
    return (int) std::floor ((double) synth.processor.parameters.getRawParameterValue ("glide_time")->load() * 48000.0);
}
} // namespace

TEST (VoiceAllocation, PolyTakesIdleThenReleasingThenOldest)
{
    PlayedSynth synth;
    synth.set ("voice_count", 4);
    synth.block (16, { E::on (60), E::on (62), E::on (64), E::on (65) });
    EXPECT_EQ (notesOf (synth.engine, 4), (std::vector<int> { 60, 62, 64, 65 }));

    // All busy: the oldest held note is stolen at once; releasing its key later does nothing.
    synth.block (16, { E::on (67) });
    EXPECT_EQ (notesOf (synth.engine, 4), (std::vector<int> { 67, 62, 64, 65 }));
    synth.block (16, { E::off (60) });
    EXPECT_FALSE (synth.engine.state.voices[0].released);

    // Releasing voices are reused before the oldest held one, lowest index first whatever their age.
    synth.block (16, { E::off (65), E::off (62) });
    synth.block (16, { E::on (70) });
    EXPECT_EQ (notesOf (synth.engine, 4), (std::vector<int> { 67, 70, 64, 65 }));
    EXPECT_FALSE (synth.engine.state.voices[1].released);
    synth.block (16, { E::on (71), E::on (72) });
    EXPECT_EQ (notesOf (synth.engine, 4), (std::vector<int> { 67, 70, 72, 71 }));

    // The same key twice sounds twice; one note-off, on any channel, releases both.
    PlayedSynth twice;
    twice.block (16, { E::on (50), E::on (50) });
    EXPECT_EQ (twice.activeVoices(), 2);
    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (9, 50, (juce::uint8) 0), 0);
    twice.processor.processBlock (buffer, midi);
    EXPECT_TRUE (twice.engine.state.voices[0].released && twice.engine.state.voices[1].released);
}

TEST (VoiceAllocation, VelocityAndChannelPlayNoPart)
{
    const auto render = [] (juce::uint8 velocity, int channel)
    {
        PlayedSynth synth;
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (channel, 52, velocity), 7);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 127), 8);
        midi.addEvent (juce::MidiMessage::pitchWheel (channel, 0), 9);
        synth.processor.processBlock (buffer, midi);
        return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    };

    const auto reference = render (127, 1);
    EXPECT_GT (peak (reference, 0, 512), 0.0f);
    EXPECT_EQ (render (1, 1), reference);
    EXPECT_EQ (render (64, 16), reference);
}

TEST (VoiceAllocation, VoicesBeyondALoweredCountFallSilentAtOnce)
{
    PlayedSynth synth;
    synth.block (16, { E::on (40), E::on (42), E::on (44), E::on (46), E::on (48), E::on (50) });
    EXPECT_EQ (synth.activeVoices(), 6);

    synth.set ("voice_count", 2);
    synth.block (1);
    EXPECT_EQ (notesOf (synth.engine, 8), (std::vector<int> { 40, 42, -1, -1, -1, -1, -1, -1 }));
    EXPECT_EQ (synth.engine.state.voices[4].note, -1);

    // Mono renders voice 0 alone, whatever the count says.
    synth.set ("voice_count", 16);
    synth.set ("voice_mode", 1);
    synth.block (1);
    EXPECT_EQ (synth.activeVoices(), 1);
}

TEST (VoiceAllocation, MonoAndLegatoRules)
{
    PlayedSynth synth;
    synth.set ("voice_mode", 1);
    synth.set ("legato", 1);
    synth.set ("glide_time", 0.1f);
    const auto& voice = synth.engine.state.voices[0];

    // The first note starts at its pitch; holding C and pressing E glides without a new attack.
    synth.block (600, { E::on (60) });
    EXPECT_EQ (glideValue (voice), frequencyOf (60));
    const auto phaseBefore = voice.osc1Phase;
    synth.block (1, { E::on (64) });
    EXPECT_NE (voice.osc1Phase, 0.0);
    EXPECT_NE (voice.osc1Phase, phaseBefore);
    EXPECT_GT (glideValue (voice), frequencyOf (60));
    EXPECT_LT (glideValue (voice), frequencyOf (64));
    EXPECT_EQ (voice.note, 64);

    // Releasing E releases the voice although C is held; releasing C then does nothing.
    synth.block (16, { E::off (64) });
    EXPECT_TRUE (voice.released);
    synth.block (16, { E::off (60) });

    // A note after the release is not legato: envelope and phases restart, the pitch slides from E.
    synth.block (1, { E::on (67) });
    EXPECT_FALSE (voice.released);
    EXPECT_GT (glideValue (voice), frequencyOf (64));
    EXPECT_LT (glideValue (voice), frequencyOf (67));
    EXPECT_NEAR (voice.osc1Phase, glideValue (voice) / 48000.0, 1.0e-12);

    // A mono note-on silences every other voice.
    PlayedSynth mixed;
    mixed.block (16, { E::on (40), E::on (45), E::on (50) });
    mixed.set ("voice_mode", 1);
    mixed.block (16, { E::on (55, 4) });
    EXPECT_EQ (mixed.activeVoices(), 1);
    EXPECT_EQ (mixed.engine.state.voices[0].note, 55);
}

TEST (VoiceAllocation, ANoteGlidesByModeLegatoAndTheOtherVoices)
{
    struct Case
    {
        const char* name;
        int mode;
        bool legato, secondWhileFirstSounds;
        bool glides;
    };
    const Case cases[] = {
        { "poly, legato off",                  0, false, true,  false },
        { "poly, legato on, another sounding", 0, true,  true,  true },
        { "poly, legato on, all idle",         0, true,  false, false },
        { "mono, legato off",                  1, false, true,  true },
        { "mono, after a release",             1, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayedSynth synth;
        synth.set ("voice_mode", (float) c.mode);
        synth.set ("legato", c.legato ? 1.0f : 0.0f);
        synth.set ("glide_time", 0.01f);
        synth.set ("amp_release", 0.001f);

        synth.block (200, { E::on (48) });
        if (! c.secondWhileFirstSounds)
            synth.block (400, { E::off (48) });

        synth.block (1, { E::on (60) });
        const auto& voice = synth.engine.state.voices[c.mode == 1 ? 0 : (size_t) (synth.activeVoices() - 1)];
        ASSERT_EQ (voice.note, 60);

        // A glide of 0.01 s takes about 480 samples from the previous note's pitch.
        const auto steps = glideSamples (synth);
        ASSERT_NEAR (steps, 480, 1);
        const auto step = (frequencyOf (60) - frequencyOf (48)) / steps;
        EXPECT_NEAR (glideValue (voice), c.glides ? frequencyOf (48) + step : frequencyOf (60), 1.0e-9);
        synth.block (steps - 2);
        EXPECT_EQ (voice.osc1Frequency.isSmoothing(), c.glides);
        synth.block (1);
        EXPECT_NEAR (glideValue (voice), frequencyOf (60), 1.0e-9);
    }
}

TEST (VoiceAllocation, AGlideUnderWayKeepsItsLength)
{
    PlayedSynth synth;
    synth.set ("voice_mode", 1);
    synth.set ("glide_time", 0.5f);
    const auto steps = glideSamples (synth);
    ASSERT_NEAR (steps, 24000, 1);
    synth.block (64, { E::on (36) });
    synth.block (512, { E::on (48, 500) });

    // Changing glide_time mid-glide changes nothing: the slide ends 0.5 s after it started.
    synth.set ("glide_time", 0.01f);
    const auto& ramp = synth.engine.state.voices[0].osc1Frequency;
    synth.play (steps - 12 - 1);
    EXPECT_TRUE (ramp.isSmoothing());
    synth.block (1);
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getCurrentValue(), frequencyOf (48));

    // The next glide takes the new length.
    const auto shorter = glideSamples (synth);
    synth.block (1, { E::on (60) });
    synth.block (shorter - 2);
    EXPECT_TRUE (ramp.isSmoothing());
    synth.block (1);
    EXPECT_FALSE (ramp.isSmoothing());
}

TEST (VoiceAllocation, OldestNoteStaysOldestWhenTheCounterWouldOverflow)
{
    PlayedSynth synth;
    synth.set ("voice_count", 3);
    synth.engine.state.notes.counter = std::numeric_limits<int32_t>::max() - 1;

    synth.block (8, { E::on (50), E::on (52), E::on (54), E::on (56) });
    EXPECT_EQ (notesOf (synth.engine, 3), (std::vector<int> { 56, 52, 54 }));

    for (int note = 60; note < 70; ++note)
        synth.block (8, { E::on (note) });

    // Each new note keeps stealing the oldest, in the order the notes came.
    EXPECT_EQ (notesOf (synth.engine, 3), (std::vector<int> { 68, 69, 67 }));
    EXPECT_GE (synth.engine.state.notes.counter, 0);
    EXPECT_LT (synth.engine.state.notes.counter, 100);
}
