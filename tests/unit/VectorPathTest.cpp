#include "engine/OscillatorKernels.h"
#include "PlayedSynth.h"

#include <gtest/gtest.h>

#include <cstring>

// The oscillators' vector paths (four lanes, two lanes, none) must give the same bits as each
// other, whichever of them this processor offers: every path renders the same played passage.

namespace
{
using E = PlayedSynth;

std::vector<float> playedPassage()
{
    PlayedSynth s;
    s.set ("voice_count", 16);
    s.set ("glide_time", 0.02f);
    s.set ("legato", 1);
    s.set ("sub_lock", 0);
    s.set ("lfo_destination", 4);
    s.set ("lfo_destination_2", 1);
    s.set ("lfo_amount", 0.4f);
    s.set ("lfo_rate", 9.0f);

    std::vector<float> out;
    const auto append = [&out] (const std::vector<float>& more) { out.insert (out.end(), more.begin(), more.end()); };

    // Block lengths that leave every possible remainder after groups of two and four.
    const int lengths[] = { 1, 2, 3, 5, 7, 130, 257, 511, 1024, 333 };

    for (int shape = 0; shape < 5; ++shape)
    {
        s.set ("osc1_waveform", (float) shape);
        s.set ("osc2_waveform", (float) ((shape + 2) % 5));
        s.set ("sub1_waveform", (float) (shape % 4));
        s.set ("sub2_waveform", (float) ((shape + 1) % 4));
        s.set ("brulk_amount", 0.2f * (float) shape);

        for (int i = 0; i < 10; ++i)
            append (s.block (lengths[i], { E::on (24 + 7 * i + shape, 0), E::off (24 + 7 * i + shape - 14, lengths[i] - 1) }));
    }

    return out;
}
} // namespace

TEST (VectorPaths, EveryPathRendersTheSameSamples)
{
    limitVectorPath (VectorPath::avx512);
    const auto widest = playedPassage();

    for (const auto narrower : { VectorPath::avx2, VectorPath::sse2, VectorPath::none })
    {
        limitVectorPath (narrower);
        const auto samples = playedPassage();

        ASSERT_EQ (samples.size(), widest.size());
        EXPECT_EQ (std::memcmp (samples.data(), widest.data(), samples.size() * sizeof (float)), 0)
            << "vector path " << (int) narrower;
    }

    limitVectorPath (VectorPath::avx512);
    EXPECT_GT (peak (widest, 0, widest.size()), 0.01f);
}
