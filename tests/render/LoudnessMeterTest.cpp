#include "LoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double rate = 48000.0;

struct Stretch
{
    double seconds;
    double frequency;
    double peakDecibels; // minus infinity: silence
};

// Feeds stereo sines (the same in both channels) stretch after stretch, in awkward block sizes.
LoudnessMeter measure (std::initializer_list<Stretch> stretches, double sampleRate = rate, double phase = 0.0)
{
    LoudnessMeter meter (sampleRate, 2);
    juce::AudioBuffer<float> block (2, 999);
    juce::int64 position = 0;

    for (const auto& stretch : stretches)
    {
        const auto gain = std::isfinite (stretch.peakDecibels) ? std::pow (10.0, stretch.peakDecibels / 20.0) : 0.0;
        auto remaining = (juce::int64) std::llround (stretch.seconds * sampleRate);

        while (remaining > 0)
        {
            const auto count = (int) std::min<juce::int64> (remaining, block.getNumSamples());

            for (int i = 0; i < count; ++i)
            {
                const auto t = (double) (position + i) / sampleRate;
                const auto value = (float) (gain * std::sin (juce::MathConstants<double>::twoPi * stretch.frequency * t + phase));
                block.setSample (0, i, value);
                block.setSample (1, i, value);
            }

            meter.add (block, count);
            position += count;
            remaining -= count;
        }
    }

    return meter;
}

constexpr double silence = -std::numeric_limits<double>::infinity();
} // namespace

// The reference signals of the broadcasters' meter checks: a 1 kHz stereo sine at -23 dBFS reads
// -23 LUFS, at any rate; quiet stretches around it are gated out, absolutely or relatively.
TEST (LoudnessMeter, ReadsTheReferenceSignals)
{
    struct Case
    {
        const char* what;
        LoudnessMeter meter;
        double expected;
    };

    const Case cases[] = {
        { "tone", measure ({ { 5.0, 1000.0, -23.0 } }), -23.0 },
        { "tone at 44.1 kHz", measure ({ { 5.0, 1000.0, -23.0 } }, 44100.0), -23.0 },
        { "tone at 96 kHz", measure ({ { 5.0, 1000.0, -23.0 } }, 96000.0), -23.0 },
        { "quieter tone", measure ({ { 5.0, 1000.0, -33.0 } }), -33.0 },
        { "silence either side is left out", measure ({ { 5.0, 1000.0, silence }, { 20.0, 1000.0, -23.0 }, { 5.0, 1000.0, silence } }), -23.0 },
        { "quiet tone either side, below the relative gate", measure ({ { 5.0, 1000.0, -36.0 }, { 20.0, 1000.0, -23.0 }, { 5.0, 1000.0, -36.0 } }), -23.0 },
        { "a quieter stretch above the relative gate counts", measure ({ { 5.0, 1000.0, -26.0 }, { 5.0, 1000.0, -20.0 } }), -22.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto loudness = c.meter.integratedLoudness();
        ASSERT_TRUE (loudness.has_value());
        EXPECT_NEAR (*loudness, c.expected, 0.1);
    }
}

TEST (LoudnessMeter, WeighsLowFrequenciesLess)
{
    // The high-pass of the weighting: a 30 Hz tone reads well below a 1 kHz tone of the same level.
    const auto low = measure ({ { 5.0, 30.0, -23.0 } }).integratedLoudness();
    ASSERT_TRUE (low.has_value());
    EXPECT_LT (*low, -23.0 - 1.0);
}

TEST (LoudnessMeter, SilenceAndShortRendersHaveNoLoudness)
{
    EXPECT_FALSE (measure ({ { 5.0, 1000.0, silence } }).integratedLoudness().has_value());
    EXPECT_FALSE (measure ({ { 0.35, 1000.0, -10.0 } }).integratedLoudness().has_value()) << "shorter than one block";
    EXPECT_FALSE (measure ({ { 5.0, 1000.0, -80.0 } }).integratedLoudness().has_value()) << "below the absolute gate";
    EXPECT_EQ (measure ({ { 5.0, 1000.0, silence } }).truePeakDecibels(), silence);
}

// A sine at a quarter of the sample rate whose samples all fall 45 degrees off its crests: every
// sample reads -3 dB below the wave's true peak, which the oversampling finds.
TEST (LoudnessMeter, FindsThePeakBetweenTheSamples)
{
    const auto meter = measure ({ { 1.0, rate / 4.0, -6.0 } }, rate, juce::MathConstants<double>::pi / 4.0);

    EXPECT_NEAR (meter.samplePeakDecibels(), -6.0 - 3.01, 0.01);
    EXPECT_NEAR (meter.truePeakDecibels(), -6.0, 0.2);

    const auto onTheCrests = measure ({ { 1.0, 1000.0, -1.0 } });
    EXPECT_NEAR (onTheCrests.samplePeakDecibels(), -1.0, 0.01);
    EXPECT_NEAR (onTheCrests.truePeakDecibels(), -1.0, 0.05);
}
