/*
 * Runs seven scripted performances, each on a fresh PlayedSynth, and reduces every sample they
 * produce to one 64-bit hash that must equal a pinned value. Each script sets parameters between
 * blocks and appends every rendered block to one vector, so the hash covers the whole sequence in
 * order. The test also checks that each script is audible, and on a mismatch it prints the hash it
 * got.
 */
#include "PlayedSynth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// Pins every bit of the output of a few renders that between them use every feature, so that
// rearranging the per-sample code for speed cannot change a single sample. The values hold for the
// math library of this build platform (glibc on x86-64); they change only with the sound.

namespace
{
using Script = std::function<void (PlayedSynth&, std::vector<float>&)>;

// A 64-bit FNV-1a hash over the raw bits of each sample, so 0.0 and -0.0 hash differently; an
// empty vector yields the starting offset unchanged.
uint64_t checksum (const std::vector<float>& samples)
{
    uint64_t hash = 14695981039346656037ull;

    for (auto sample : samples)
    {
        uint32_t bits;
        std::memcpy (&bits, &sample, sizeof (bits));

        // The shifts take the bytes low byte first whatever the memory layout, so the hash does
        // not depend on byte order.
        for (int byte = 0; byte < 4; ++byte)
        {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }

    return hash;
}

// Concatenates, so later blocks follow earlier ones in the hashed stream.
void append (std::vector<float>& out, const std::vector<float>& more)
{
    out.insert (out.end(), more.begin(), more.end());
}

using E = PlayedSynth;

// Holds many notes at once across blocks, then lowers voice_count to 4 while notes still sound and
// raises it back to 16 before the long play calls.
void chords (PlayedSynth& s, std::vector<float>& out)
{
    append (out, s.block (512, { E::on (45, 0), E::on (52, 100), E::on (57, 100), E::on (60, 300) }));
    append (out, s.block (512, { E::on (64, 10), E::on (67, 20), E::on (69, 30), E::on (72, 40), E::on (76, 50) }));
    // An event at 299 in a block of 300 lands on the block's last sample.
    append (out, s.block (300, { E::off (52, 0), E::off (60, 299) }));
    append (out, s.block (512, { E::on (40, 5), E::on (41, 6) }));
    s.set ("voice_count", 4);
    append (out, s.block (512, { E::off (45, 100), E::off (64, 200), E::off (40, 511) }));
    s.set ("voice_count", 16);
    append (out, s.play (6000, { E::on (30, 0), E::on (90, 1) }));
    append (out, s.play (4000, { E::off (30, 0), E::off (90, 0), E::off (41, 3), E::off (67, 4) }));
}

// Each loop pass changes eight parameters before 1500 samples, so ramps start from the previous
// pass's values; for example, shape 2 gives pulse width 50, fine 0, level 0.4, master 0.8, cutoff
// 6200 and resonance 0.4, while osc2 takes waveform 2.
void waveformsAndRamps (PlayedSynth& s, std::vector<float>& out)
{
    s.set ("osc2_pulse_width", 20.0f);
    s.set ("sub1_waveform", 1);
    s.set ("sub2_waveform", 3);
    append (out, s.block (256, { E::on (36, 0), E::on (48, 128) }));

    for (int shape = 0; shape < 5; ++shape)
    {
        s.set ("osc1_waveform", (float) shape);
        // osc2 walks the waveforms in reverse, so the two oscillators differ in every pass except
        // shape 2.
        s.set ("osc2_waveform", (float) (4 - shape));
        s.set ("osc1_pulse_width", 100.0f * (float) shape / 4.0f);
        s.set ("osc1_fine", -50.0f + 25.0f * (float) shape);
        s.set ("osc1_level", 0.2f * (float) shape);
        s.set ("master_level", 1.0f - 0.1f * (float) shape);
        s.set ("filter_cutoff", 200.0f + 3000.0f * (float) shape);
        s.set ("filter_resonance", 0.2f * (float) shape);
        append (out, s.play (1500));
    }

    s.set ("osc1_octave", 1);
    s.set ("osc2_semitone", -5);
    s.set ("amp_release", 0.05f);
    append (out, s.play (3000, { E::on (43, 17), E::off (36, 200), E::off (48, 201) }));
}

void lfoDestinations (PlayedSynth& s, std::vector<float>& out)
{
    s.set ("lfo_rate", 13.0f);
    s.set ("lfo_amount", 0.6f);
    s.set ("osc1_waveform", 4);
    s.set ("osc2_waveform", 4);
    append (out, s.block (64, { E::on (50, 0), E::on (57, 0) }));

    // The second slot is three destinations on, so the slot pairs 0/3, 1/4 and 2/5 each come up
    // twice, with the LFO waveform cycling 0 to 3 and sub_lock alternating.
    for (int destination = 0; destination < 6; ++destination)
    {
        s.set ("lfo_destination", (float) destination);
        s.set ("lfo_destination_2", (float) ((destination + 3) % 6));
        s.set ("lfo_waveform", (float) (destination % 4));
        s.set ("sub_lock", destination % 2 == 0 ? 1.0f : 0.0f);
        append (out, s.play (2000));
    }

    // Both slots name the same destination, which the reference's slotsOn counts as two.
    s.set ("lfo_destination", 4);
    s.set ("lfo_destination_2", 4);
    append (out, s.play (2000));
}

// Mono with glide first, then legato on, a longer glide, back to poly, and legato off, each change
// taking effect from the next call on.
void monoAndLegato (PlayedSynth& s, std::vector<float>& out)
{
    s.set ("voice_mode", 1);
    s.set ("glide_time", 0.05f);
    append (out, s.play (3000, { E::on (40, 0) }));
    append (out, s.play (3000, { E::on (47, 10) }));
    s.set ("legato", 1);
    append (out, s.play (3000, { E::on (52, 100), E::off (47, 2000) }));
    s.set ("glide_time", 0.2f);
    append (out, s.play (3000, { E::off (52, 0), E::on (35, 600) }));
    s.set ("voice_mode", 0);
    append (out, s.play (3000, { E::on (42, 50), E::on (49, 700) }));
    s.set ("legato", 0);
    append (out, s.play (2000, { E::on (54, 0), E::off (35, 5), E::off (42, 6) }));
}

// Three stages: full character with grind and dark noise, then bright noise with a low cutoff and
// detuned osc2, then character and noise off while the notes are released.
void characterAndNoise (PlayedSynth& s, std::vector<float>& out)
{
    s.set ("brulk_amount", 1.0f);
    s.set ("sub_grind", 0.8f);
    s.set ("sub_lock", 0);
    s.set ("lfo_destination", 4);
    s.set ("lfo_destination_2", 5);
    s.set ("lfo_amount", 0.3f);
    s.set ("lfo_waveform", 1);
    s.set ("noise_level", 0.5f);
    s.set ("noise_tone", 0.0f);
    s.set ("filter_key_track", 0.7f);
    s.set ("filter_drive", 0.9f);
    s.set ("filter_resonance", 0.85f);
    s.set ("osc1_waveform", 0);
    s.set ("osc2_waveform", 0);
    append (out, s.play (4000, { E::on (33, 0), E::on (45, 1000) }));

    s.set ("noise_tone", 1.0f);
    s.set ("brulk_amount", 0.4f);
    s.set ("sub_grind", 0.0f);
    s.set ("filter_cutoff", 150.0f);
    s.set ("osc2_fine", 60.0f);
    append (out, s.play (4000, { E::on (57, 2000) }));

    s.set ("brulk_amount", 0.0f);
    s.set ("noise_level", 0.0f);
    append (out, s.play (4000, { E::off (33, 0), E::off (45, 0), E::off (57, 0) }));
}

// Long blocks with events at odd positions: notes that end mid-block (short releases, a release of
// 0, steals), glides under way across many samples, and every shape on the sub-oscillators.
void longBlocksAndFreedVoices (PlayedSynth& s, std::vector<float>& out)
{
    // Envelopes of a few milliseconds, so voices released inside a block finish there too.
    s.set ("amp_attack", 0.002f);
    s.set ("amp_decay", 0.01f);
    s.set ("amp_sustain", 0.6f);
    s.set ("amp_release", 0.003f);
    s.set ("glide_time", 0.03f);
    s.set ("legato", 1);
    // Only three voices, so at most three of this block's notes sound together.
    s.set ("voice_count", 3);
    append (out, s.block (1500, { E::on (40, 0), E::on (47, 77), E::off (40, 200), E::on (52, 333), E::on (55, 334),
                                  E::off (47, 700), E::on (59, 701), E::off (52, 1021), E::off (55, 1022) }));

    for (int shape = 0; shape < 4; ++shape)
    {
        s.set ("sub1_waveform", (float) shape);
        s.set ("sub2_waveform", (float) (3 - shape));
        s.set ("osc2_waveform", (float) shape);
        // Even passes use a release of 0, odd ones 0.004.
        s.set ("amp_release", shape % 2 == 0 ? 0.0f : 0.004f);
        // Block lengths 2000, 2037, 2074 and 2111, with the first note's off at 257 + 63 × shape,
        // for example 446 when shape is 3.
        append (out, s.block (2000 + 37 * shape, { E::on (36 + shape, 5), E::on (43 + shape, 130 + shape),
                                                   E::off (36 + shape, 257 + 63 * shape), E::on (50, 900),
                                                   E::off (43 + shape, 1111), E::off (59, 1500) }));
    }

    s.set ("voice_mode", 1);
    append (out, s.block (3000, { E::on (30, 10), E::on (42, 640), E::off (42, 1900), E::off (30, 2400) }));
}

// Everything that moves at once: the amount, fine tunes, widths, tone and cutoff ramping while the
// LFO (on pitch with the sub-oscillators free, on width and on cutoff) and glides run.
void everythingMoving (PlayedSynth& s, std::vector<float>& out)
{
    s.set ("sub_lock", 0);
    s.set ("lfo_waveform", 3);
    s.set ("lfo_rate", 7.0f);
    s.set ("lfo_amount", 0.4f);
    s.set ("lfo_destination", 4);
    s.set ("lfo_destination_2", 2);
    s.set ("osc2_waveform", 4);
    s.set ("glide_time", 0.1f);
    s.set ("legato", 1);
    s.set ("noise_level", 0.2f);
    append (out, s.block (700, { E::on (45, 3), E::on (52, 300) }));

    // Every pass moves all of these at once; at step 3, for example: amount 1.0, fine 30, width
    // 85, tone 0.9, cutoff 4800, key track and grind 0.9.
    for (int step = 0; step < 4; ++step)
    {
        s.set ("brulk_amount", 0.25f * (float) (step + 1));
        s.set ("osc1_fine", -30.0f + 20.0f * (float) step);
        s.set ("osc2_pulse_width", 10.0f + 25.0f * (float) step);
        s.set ("noise_tone", 0.3f * (float) step);
        s.set ("filter_cutoff", 300.0f + 1500.0f * (float) step);
        s.set ("filter_key_track", 0.3f * (float) step);
        s.set ("sub_grind", 0.3f * (float) step);
        s.set ("lfo_destination", step % 2 == 0 ? 5.0f : 3.0f);
        append (out, s.block (1300, { E::on (57 + step, 400), E::off (45 + step, 1000) }));
    }
}

// One scripted render, its label for failure messages and the hash its samples must give.
struct Case
{
    const char* name;
    Script script;
    uint64_t expected;
};
} // namespace

TEST (RenderChecksum, EveryFeatureRendersTheSameSamples)
{
    // The expected values are tied to the sound and to this platform's math library.
    const Case cases[] = {
        { "chords, stealing and voice counts", chords,                    0x3f3e13a9b95fb22bull },
        { "waveforms and parameter ramps",     waveformsAndRamps,         0x7353c05b29dcaf55ull },
        { "LFO on every destination",          lfoDestinations,           0x7f104505f185cfc1ull },
        { "mono, legato and glide",            monoAndLegato,             0x1968e90e633b273cull },
        { "character stage and noise",         characterAndNoise,         0x94fa1eed03f480f1ull },
        { "long blocks and freed voices",      longBlocksAndFreedVoices,  0x35e2ef524dc7381eull },
        { "everything moving",                 everythingMoving,          0x6b0c453afed4b907ull },
    };

    for (const auto& c : cases)
    {
        // A fresh synth per case, so no case depends on the ones before it.
        PlayedSynth synth;
        std::vector<float> out;
        c.script (synth, out);

        // The script must reach a peak above 0.01, so a pinned hash cannot quietly stand for
        // near-silence.
        EXPECT_GT (peak (out, 0, out.size()), 0.01f) << c.name;
        // On failure this prints the hash actually produced, in hex.
        EXPECT_EQ (checksum (out), c.expected) << c.name << ": 0x" << std::hex << checksum (out);
    }
}
