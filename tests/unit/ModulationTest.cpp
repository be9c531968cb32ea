/*
 * Checks LFO modulation of oscillator pitch, pulse width and filter cutoff, and the waveshaping
 * and filter mapping functions, by playing a PlayedSynth and reading either its output or its
 * engine state. tracePitch turns the phase advance of oscillator 1 and its sub over one-sample
 * blocks into pitch factors, which are matched against lfoShape at the expected LFO phase. Other
 * tests compare whole renders sample for sample, so a setting that should have no effect must
 * leave the output identical, and equality checks are paired with a render that must differ.
 */
#include "PlayedSynth.h"
#include "engine/Waveshaping.h"

#include <gtest/gtest.h>

using E = PlayedSynth;

namespace
{
// Per sample, the LFO's pitch factors on oscillator 1 and sub-oscillator 1 of a held note, read
// from how far their phases move in each one-sample block.
struct PitchTrace
{
    // Factors relative to the unmodulated frequency, one entry per traced sample; 1.0 means no
    // swing.
    std::vector<double> osc, sub;
};

PitchTrace tracePitch (PlayedSynth& synth, int samples)
{
    PitchTrace trace;
    const auto& voice = synth.engine.state.voices[0];
    // The unmodulated frequency of oscillator 1 is the note frequency times the fine-ratio ramp's
    // current value. The voice is a reference into the engine state, so the reads in the loop see
    // each block's update.
    const auto base = voice.osc1NoteFrequency * (double) synth.engine.state.ramps[Ramp::osc1FineRatio].getCurrentValue();

    // Phases are in cycles on [0, 1); a step that wraps is unwrapped, so 0.98 to 0.01 counts as
    // 0.03. One sample must advance less than a full cycle.
    const auto moved = [] (double from, double to) { return to >= from ? to - from : to + 1.0 - from; };

    for (int i = 0; i < samples; ++i)
    {
        const auto osc = voice.osc1Phase, sub = voice.sub1Phase;
        synth.block (1);
        // The phase step times 48000 samples per second over the base frequency gives the factor,
        // so 48000 must match the synth's rate. The sub is measured against half the base
        // frequency.
        trace.osc.push_back (moved (osc, voice.osc1Phase) * 48000.0 / base);
        trace.sub.push_back (moved (sub, voice.sub1Phase) * 48000.0 / (0.5 * base));
    }

    return trace;
}

// The LFO shape at a phase in cycles.
double lfoShape (int waveform, double p)
{
    // Triangle gives 1 at p 0 and 1 and -1 at 0.5, the ramp runs from -1 to 1, and the square is
    // +1 for the first half. Any other index gives a sine, 6.283... being 2π.
    switch (waveform)
    {
        case 1:  return 4.0 * std::abs (p - 0.5) - 1.0;
        case 2:  return 2.0 * p - 1.0;
        case 3:  return p < 0.5 ? 1.0 : -1.0;
        default: return std::sin (6.283185307179586 * p);
    }
}
} // namespace

TEST (Modulation, LfoShapesSwingThePitchOfOscillatorOne)
{
    // slots 2 routes both destination slots to pitch, doubling the swing; with one slot the second
    // slot goes to destination 2.
    struct Case { int waveform; float amount; int slots; bool subLock; };
    const Case cases[] = {
        { 0, 0.5f, 1, true }, { 1, 0.25f, 1, false }, { 2, 1.0f, 1, true }, { 3, 0.5f, 2, false }, { 0, 0.5f, 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.waveform);
        PlayedSynth synth;
        synth.set ("lfo_rate", 13.7f);
        synth.set ("lfo_waveform", (float) c.waveform);
        synth.set ("lfo_amount", c.amount);
        synth.set ("lfo_destination", 4);
        synth.set ("lfo_destination_2", c.slots == 2 ? 4.0f : 2.0f);
        synth.set ("sub_lock", c.subLock ? 1.0f : 0.0f);
        synth.block (1, { E::on (45) });

        // The rate is read back from the engine rather than taken as 13.7, so the check uses the
        // value the engine actually runs at.
        const auto rate = (double) synth.engine.state.settings.lfo.rate;
        const auto trace = tracePitch (synth, 3600);

        for (size_t i = 0; i < trace.osc.size(); ++i)
        {
            // The expected phase for traced sample i is i + 2 samples of LFO motion, counting the
            // one-sample note-on block ahead of the trace. Full amount swings two octaves per
            // slot: amount 0.5 with one slot at shape value 1 gives 2^1, one octave up.
            const auto phase = std::fmod ((double) (i + 2) * rate / 48000.0, 1.0);
            const auto swing = std::pow (2.0, 2.0 * c.amount * c.slots * lfoShape (c.waveform, phase));
            ASSERT_NEAR (trace.osc[i], swing, 1.0e-4) << i;
            // With the lock on, the sub keeps factor 1.0; unlocked, it follows oscillator 1.
            ASSERT_NEAR (trace.sub[i], c.subLock ? 1.0 : swing, 1.0e-4) << i;
        }
    }
}

TEST (Modulation, LfoRunsFreeAtItsRate)
{
    PlayedSynth synth;
    synth.play (48000);
    // After one second at the default rate the phase must sit on a whole cycle; adding 0.5 before
    // fmod accepts a phase just under 1 as well as one just above 0.
    EXPECT_NEAR (std::fmod (synth.engine.state.lfo.phase + 0.5, 1.0), 0.5, 1.0e-6);

    synth.set ("lfo_rate", 0.25f);
    synth.play (48000);
    // A quarter-hertz rate for one more second then lands a quarter cycle on.
    EXPECT_NEAR (synth.engine.state.lfo.phase, 0.25, 1.0e-6);
}

TEST (Modulation, AmountZeroLeavesEveryDestinationUntouched)
{
    const auto render = [] (int destination)
    {
        PlayedSynth synth;
        synth.set ("lfo_destination", (float) destination);
        // Destination 0 puts 0 in both slots as the reference. Each other case loads two slots, 1
        // with 5, 2 with 4 and 3 with 3, at the default amount, and its output must match the
        // reference exactly.
        synth.set ("lfo_destination_2", (float) (destination == 0 ? 0 : 6 - destination));
        synth.set ("lfo_waveform", 3);
        synth.set ("osc1_waveform", 4);
        synth.set ("osc2_waveform", 4);
        synth.set ("sub_lock", 0);
        return synth.play (4000, { E::on (40), E::on (47) });
    };

    const auto reference = render (0);

    for (int destination = 1; destination <= 5; ++destination)
        EXPECT_EQ (render (destination), reference) << destination;
}

TEST (Modulation, LfoOnAPulseWidthAddsItsSwingBeforeTheClamp)
{
    // A square LFO at amount 1 holds the width of oscillator 2 at 0.5 + 0.45 during its first
    // half cycle: the same sound as a width setting of 95 %.
    const auto render = [] (float lfoAmount, float width)
    {
        PlayedSynth synth;
        synth.set ("osc2_waveform", 4);
        synth.set ("osc2_pulse_width", width);
        synth.set ("lfo_rate", 0.1f);
        synth.set ("lfo_waveform", 3);
        synth.set ("lfo_destination", 2);
        // Runs 1920 samples before the amount is set. At 0.1 Hz the square's first half lasts five
        // seconds, so it holds through the whole render.
        synth.play (1920);
        synth.set ("lfo_amount", lfoAmount);
        return synth.play (4000, { E::on (40) });
    };

    EXPECT_EQ (render (1.0f, 50.0f), render (0.0f, 95.0f));
    // Shows the LFO does move the width, so the equality above means something.
    EXPECT_NE (render (1.0f, 50.0f), render (0.0f, 50.0f));
}

TEST (Modulation, CharacterStageValues)
{
    struct Case { float x, amount, shaped; };
    // -0.5 does not give the negative of 0.5's result, so the shaper is asymmetric.
    const Case shaper[] = { { 0.5f, 1.0f, 0.9304f }, { -0.5f, 1.0f, -1.0281f }, { 0.0f, 1.0f, 0.0f } };

    for (const auto& c : shaper)
        EXPECT_NEAR (characterShape (c.x, c.amount), c.shaped, 1.0e-4f) << c.x;

    EXPECT_NEAR (subGrindShape (0.5f, 1.0f), 0.7451f, 1.0e-4f);

    // At or below 0.0001 both stages are exact identities.
    for (float x : { 0.3f, -0.7f, 1.9f, -0.0f, 1.0e-30f })
        for (float amount : { 0.0f, 0.0001f, -0.5f })
        {
            // The identity is checked with exact equality, including -0.0, a tiny 1e-30, a value
            // beyond 1 and a negative amount.
            EXPECT_EQ (characterShape (x, amount), x);
            EXPECT_EQ (subGrindShape (x, amount), x);
        }
}

TEST (Modulation, FilterCutoffAndDriveMapping)
{
    struct CutoffCase { float setting; int note; float keyTrack, lfoOctaves, hertz; };
    const CutoffCase cutoffs[] = {
        { 1000.0f, 72, 1.0f, 0.0f, 2000.0f }, { 1000.0f, 48, 1.0f, 0.0f, 500.0f },
        { 6000.0f, 84, 0.5f, 0.0f, 12000.0f }, { 19000.0f, 60, 0.0f, 2.0f, 20000.0f },
        { 30.0f, 60, 0.0f, -2.0f, 20.0f }, { 1000.0f, 60, 0.0f, -2.0f, 250.0f },
    };

    // Rows trace the mapping. 1000 Hz at note 72 with full tracking is one octave above note 60,
    // giving 2000, and note 48 gives 500. Half tracking at note 84 gives one octave, 12000. The
    // LFO octaves add on top and results clamp to 20 to 20000, so 19000 up two octaves is 20000
    // and 30 down two is 20.
    for (const auto& c : cutoffs)
        EXPECT_FLOAT_EQ (filterCutoffFor (c.setting, c.note, c.keyTrack, c.lfoOctaves), c.hertz);

    struct DriveCase { float setting, amount, drive; };
    // Drive is 1 with zero setting and amount, 3 at full setting and 1.7 from the amount alone. It
    // stays 3 with both full and does not drop below 1 for a negative setting.
    for (const auto& c : { DriveCase { 0.0f, 0.0f, 1.0f }, DriveCase { 1.0f, 0.0f, 3.0f }, DriveCase { 0.0f, 1.0f, 1.7f },
                           DriveCase { 1.0f, 1.0f, 3.0f }, DriveCase { -0.5f, 0.0f, 1.0f } })
        EXPECT_FLOAT_EQ (filterDriveFor (c.setting, c.amount), c.drive);

    // Key tracking from the last note and the LFO reach the sound: a note an octave up with full
    // tracking, or a square LFO at amount 0.5 in its first half cycle, sounds like the doubled cutoff.
    const auto render = [] (float cutoff, float keyTrack, float lfoAmount)
    {
        PlayedSynth synth;
        synth.set ("filter_cutoff", cutoff);
        synth.set ("filter_key_track", keyTrack);
        // Destination 3 is the cutoff here. The square's first half must then raise it by one
        // octave at amount 0.5, doubling 1000 Hz.
        synth.set ("lfo_destination", 3);
        synth.set ("lfo_waveform", 3);
        synth.set ("lfo_rate", 0.1f);
        synth.set ("lfo_amount", lfoAmount);
        return synth.play (12000, { E::on (72) });
    };

    // Compared once the setting ramps and the filter's own ramps have settled.
    const auto difference = [] (const std::vector<float>& a, const std::vector<float>& b)
    {
        float largest = 0.0f;
        for (size_t i = 6000; i < a.size(); ++i)
            largest = std::max (largest, std::abs (a[i] - b[i]));
        return largest;
    };

    const auto doubled = render (2000.0f, 0.0f, 0.0f);
    EXPECT_LT (difference (render (1000.0f, 1.0f, 0.0f), doubled), 1.0e-4f);
    EXPECT_LT (difference (render (1000.0f, 0.0f, 0.5f), doubled), 1.0e-4f);
    // Without tracking or LFO the sound must differ clearly, so the two equalities above can fail.
    EXPECT_GT (difference (render (1000.0f, 0.0f, 0.0f), doubled), 1.0e-2f);
}
