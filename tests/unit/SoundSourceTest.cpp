/*
 * Tests the synth's sound sources through PlayedSynth, which sets parameters by id and renders
 * played note events, and through the waveValue function. Pitch tests solo one sine source and
 * measure its frequency after the first 4800 samples. The other tests check which parameter
 * changes reach held notes, waveform values at chosen phases, pulse-width clamping, bit-exact
 * agreement of the fast sine with std::sin narrowed to float, and the noise generator's first
 * sample and tone filter.
 */
#include "PlayedSynth.h"
#include "engine/Waveshaping.h"

#include <gtest/gtest.h>

#include <random>

using E = PlayedSynth;

namespace
{
// Only the chosen source sounds: a sine through a quiet, open filter.
void soloSine (PlayedSynth& synth, const char* level)
{
    // All four sources are silenced first, so only the one raised below is heard.
    for (const auto* id : { "osc1_level", "osc2_level", "sub1_level", "sub2_level" })
        synth.set (id, 0.0f);

    synth.set ("osc1_waveform", 0);
    synth.set ("osc2_waveform", 0);
    synth.set (level, 0.2f);
    // A cutoff of 20000 keeps the filter open, so the sine reaches the output unchanged.
    synth.set ("filter_cutoff", 20000.0f);
}

// The pitch heard after the attack and the ramps have settled.
double heardFrequency (const std::vector<float>& out)
{
    // 4800 samples are 0.1 s at 48 kHz, the part skipped before measuring.
    return measuredFrequency (std::vector<float> (out.begin() + 4800, out.end()), 48000.0);
}
} // namespace

TEST (SoundSources, NotesSoundAtTheirPitch)
{
    struct Case { const char* source; int note; double hertz; };
    // The expectations show the defaults: osc2 and sub2 sound 7 cents flat, and sub1 and sub2
    // sound an octave below their note, so note 81 (880 Hz) on sub2 is heard near 440 Hz.
    const Case cases[] = {
        { "osc1_level", 69, 440.0 },
        { "osc1_level", 60, 261.6256 },
        { "osc2_level", 57, 220.0 * std::pow (2.0, -7.0 / 1200.0) },
        { "sub1_level", 69, 220.0 },
        { "sub2_level", 81, 440.0 * std::pow (2.0, -7.0 / 1200.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.source) + " " + std::to_string (c.note));
        PlayedSynth synth;
        soloSine (synth, c.source);
        // The pitch must match to within a thousandth of a hertz.
        EXPECT_NEAR (heardFrequency (synth.play (48000, { E::on (c.note) })), c.hertz, 0.001);
    }
}

TEST (SoundSources, FineTuneMovesHeldNotesButOctaveWaitsForTheNextNote)
{
    PlayedSynth synth;
    soloSine (synth, "osc1_level");
    synth.set ("amp_release", 0.001f);
    // The note is held while the tuning changes below.
    synth.play (4800, { E::on (69) });

    synth.set ("osc1_fine", 100.0f);
    synth.set ("osc1_octave", 1);
    synth.set ("osc1_semitone", 2);
    // Only the 100-cent fine tune reaches the held note: 440 Hz times 2^(1/12), one semitone up.
    // Octave and semitone are ignored until the next note.
    EXPECT_NEAR (heardFrequency (synth.play (48000)), 440.0 * std::pow (2.0, 1.0 / 12.0), 0.001);

    // A new note takes all three changes: one octave, 2 semitones and 100 cents, which is 880 Hz
    // times 2^(3/12).
    EXPECT_NEAR (heardFrequency (synth.play (48000, { E::off (69), E::on (69) })),
                 880.0 * std::pow (2.0, 3.0 / 12.0), 0.001);
}

TEST (SoundSources, WaveformShapes)
{
    struct Case { int waveform; double phase, pulseWidth; float value; };
    const Case cases[] = {
        { sine,     0.25,  0.5, 1.0f },    { sine,     0.0,  0.5, 0.0f },
        { sine,     0.75,  0.5, -1.0f },   { triangle, 0.0,  0.5, 1.0f },
        { triangle, 0.5,   0.5, -1.0f },   { triangle, 0.25, 0.5, 0.0f },
        { saw,      0.0,   0.5, -1.0f },   { saw,      0.75, 0.5, 0.5f },
        { square,   0.499, 0.5, 1.0f },    { square,   0.5,  0.5, -1.0f },
        { pulse,    0.199, 0.2, 1.0f },    { pulse,    0.2,  0.2, -1.0f },
        { 5,                     0.3,   0.5, 0.0f },    { -1,                    0.3,  0.5, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (waveValue (c.waveform, c.phase, c.pulseWidth), c.value, 1.0e-7f)
            << c.waveform << " at " << c.phase;
}

TEST (SoundSources, PulseWidthIsClampedAndHalfWidthIsASquare)
{
    const auto render = [] (float waveform, float width)
    {
        PlayedSynth synth;
        synth.set ("osc1_waveform", waveform);
        synth.set ("osc1_pulse_width", width);
        // The first block is rendered before the notes so the measured blocks start from the same
        // state.
        synth.play (1000);
        return synth.play (6000, { E::on (45, 0), E::on (52, 0) });
    };

    // Widths above 95 give the same result as 95, and widths below 5 the same as 5. The 90 versus
    // 95 check shows the clamp starts no lower than 95.
    EXPECT_EQ (render (4, 100.0f), render (4, 95.0f));
    EXPECT_EQ (render (4, 0.0f), render (4, 5.0f));
    EXPECT_NE (render (4, 90.0f), render (4, 95.0f));
    // Waveform 4 at width 50 renders the same samples as waveform 3.
    EXPECT_EQ (render (4, 50.0f), render (3, 50.0f));
}

TEST (SoundSources, TheSineIsTheLibrarySineNarrowed)
{
    // The oscillator sine is evaluated fast; it must give exactly the narrowed library value.
    const auto library = [] (double phase) { return (float) std::sin (6.283185307179586 * phase); };
    int mismatches = 0;

    const auto check = [&] (double phase)
    {
        const auto fast = waveValue (sine, phase, 0.5);
        const auto expected = library (phase);

        // memcmp compares bits, so even a sign difference at zero counts as a mismatch. Only the
        // first nine mismatches are reported, to keep the output short.
        if (std::memcmp (&fast, &expected, sizeof (float)) != 0 && ++mismatches < 10)
            ADD_FAILURE() << "phase " << phase << ": " << fast << " instead of " << expected;
    };

    // The quadrant points and their neighbours, one double step to either side.
    for (double point : { 0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875 })
    {
        auto phase = point;
        // Walks 1000 neighbouring doubles up from each eighth of the cycle, then 1000 down,
        // stopping at 0.
        for (int i = 0; i < 1000; ++i, phase = std::nextafter (phase, 1.0))
            check (phase);
        phase = point;
        for (int i = 0; i < 1000 && phase > 0.0; ++i, phase = std::nextafter (phase, 0.0))
            check (phase);
    }

    // The largest double below 1, the last phase an oscillator can reach.
    const auto lastBelowOne = std::nextafter (1.0, 0.0);
    check (lastBelowOne);

    // A sweep as an oscillator runs it, and random phases.
    for (double phase = 0.0, step = 1.0 / 4194303.0; phase < 1.0; phase += step)
        check (phase);

    // A fixed seed makes the random phases the same on every run.
    std::mt19937_64 random (1234);
    std::uniform_real_distribution<double> anywhere (0.0, 1.0);

    for (int i = 0; i < 8000000; ++i)
        check (anywhere (random));

    {
        // Repeats the check with denormals flushed to zero, a mode the audio thread may run in.
        juce::ScopedNoDenormals flushToZero;
        for (int i = 0; i < 1000000; ++i)
            check (anywhere (random));
    }

    EXPECT_EQ (mismatches, 0);
}

TEST (SoundSources, NoiseRunsWithoutNotesAndFollowsItsTone)
{
    // The first white sample after a reset, and the tone filter's coefficient at both ends.
    struct Case { float tone; double coefficient; };

    // A tone of -0.5 gives the same coefficient as 0, so tones below range are clamped.
    for (const auto& c : { Case { 0.0f, 0.03499 }, Case { 1.0f, 0.81908 }, Case { -0.5f, 0.03499 } })
    {
        SCOPED_TRACE (c.tone);
        PlayedSynth synth (44100.0);
        auto& engine = synth.engine;
        // Setting both the current and target values skips the ramp's smoothing.
        engine.state.ramps[Ramp::noiseTone].setCurrentAndTargetValue (c.tone);

        juce::AudioBuffer<float> buffer (2, 1);
        engine.renderSamples (buffer, 0, 1);
        EXPECT_EQ (engine.state.noise.state, 2274908837u);

        // Maps the 32-bit noise state onto the range -1 to 1.
        const auto white = 2.0f * (float) engine.state.noise.state / 4294967296.0f - 1.0f;
        EXPECT_NEAR (white, 0.0593370f, 1.0e-6f);
        // For the first sample, the filtered value divided by the white one is the tone filter's
        // coefficient.
        EXPECT_NEAR (engine.state.noise.filtered / white, c.coefficient, 1.0e-5);
    }

    PlayedSynth synth;
    // With no notes and no noise level, the output is exactly silent.
    EXPECT_EQ (peak (synth.play (4800), 0, 4800), 0.0f);
    synth.set ("noise_level", 0.5f);
    // Noise sounds with no note held. The RMS is taken from sample 960 onward.
    EXPECT_GT (rms (synth.play (4800), 960, 4800), 0.005);
}
