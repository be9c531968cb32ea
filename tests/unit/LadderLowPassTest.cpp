#include "ExactlyEqual.h"
#include "engine/LadderLowPass.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

// Our ladder low-pass gives the samples of the framework's ladder filter as the instrument used it
// (one channel, 24 dB low-pass, fed one sample at a time), bit for bit: the same stages, saturation
// table and ramps, in the same order of operations.

namespace
{
// The framework's filter, one sample per call.
class FrameworkLadder
{
public:
    explicit FrameworkLadder (double rate)
    {
        filter.prepare ({ rate, 1, 1 });
        filter.setMode (juce::dsp::LadderFilterMode::LPF24);
    }

    float processSample (float input)
    {
        float* channels[] = { &input };
        juce::dsp::AudioBlock<float> block (channels, 1, 1);
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));
        return input;
    }

    juce::dsp::LadderFilter<float> filter;
};

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

// The signals a script feeds through: silence, values so small that they are denormal or round to
// them inside the filter, ordinary audio, and values far beyond any audio (infinities too).
enum class Signal { silence, denormal, audio, huge, count };

class Script
{
public:
    explicit Script (uint32_t seed) : random (seed) {}

    double rate()
    {
        const double rates[] = { 1.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 37411.5 };
        return rates[between (0, (int) std::size (rates) - 1)];
    }

    // Now and then a stretch short enough that a ramp restarts while it runs.
    int stretch (double rate) { return chance (0.3) ? between (1, 16) : between (1, std::max (2, (int) (rate * 0.08))); }

    Signal signal() { return (Signal) between (0, (int) Signal::count - 1); }

    float sample (Signal kind)
    {
        const auto sign = chance (0.5) ? 1.0f : -1.0f;

        switch (kind)
        {
            case Signal::silence:  return chance (0.9) ? 0.0f : -0.0f;
            case Signal::denormal: return sign * std::ldexp (uniform (1.0f, 2.0f), between (-149, -120));
            case Signal::huge:     return chance (0.05) ? sign * std::numeric_limits<float>::infinity()
                                                        : sign * std::ldexp (uniform (1.0f, 2.0f), between (4, 127));
            case Signal::audio:
            case Signal::count:    break;
        }

        return uniform (-1.5f, 1.5f);
    }

    // Settings as the instrument gives them: cutoff 20 Hz to 20 kHz, resonance 0 to 1, drive 1 to 3
    // (and beyond). The framework before version 8 restarts a ramp for any new target, the newer one
    // ignores a target within rounding of the last: only the older one is compared on such steps.
    template <typename Filter>
    void changeSettings (Filter& a, LadderLowPass& b)
    {
        if (chance (0.5))
        {
            cutoff = chance (0.2) && tinySteps ? std::nextafter (cutoff, 20000.0f) : 20.0f * std::pow (1000.0f, uniform (0.0f, 1.0f));
            a.setCutoffFrequencyHz (cutoff);
            b.setCutoffFrequencyHz (cutoff);
        }

        if (chance (0.5))
        {
            resonance = chance (0.2) && tinySteps ? std::nextafter (resonance, 1.0f) : chance (0.1) ? (float) between (0, 1) : uniform (0.0f, 1.0f);
            a.setResonance (resonance);
            b.setResonance (resonance);
        }

        if (chance (0.3))
        {
            const auto drive = chance (0.1) ? uniform (3.0f, 50.0f) : uniform (1.0f, 3.0f);
            a.setDrive (drive);
            b.setDrive (drive);
        }
    }

    bool chance (double probability) { return std::bernoulli_distribution (probability) (random); }
    int between (int lowest, int highest) { return std::uniform_int_distribution<int> (lowest, highest) (random); }
    float uniform (float lowest, float highest) { return std::uniform_real_distribution<float> (lowest, highest) (random); }

private:
    std::mt19937 random;
    float cutoff = 1000.0f, resonance = 0.5f;
    const bool tinySteps = JUCE_MAJOR_VERSION < 8;
};

struct Comparison
{
    long samples = 0, differences = 0, firstDifference = -1, audible = 0;
};

// Plays one seed's script through both filters: stretches of a signal, settings moved before
// each, sometimes anew at every sample of the stretch (as an LFO on the cutoff does), ours sometimes
// fed a whole stretch at once.
Comparison compare (uint32_t seed)
{
    Script script (seed);
    const auto rate = script.rate();
    FrameworkLadder framework (rate);
    LadderLowPass ours;
    ours.prepare (rate);
    Comparison result;

    for (int stretchIndex = 0; stretchIndex < 60; ++stretchIndex)
    {
        script.changeSettings (framework.filter, ours);
        const auto length = script.stretch (rate);
        const auto signal = script.signal();
        const auto everySample = script.chance (0.2);
        const auto whole = ! everySample && script.chance (0.5);

        std::vector<float> input ((size_t) length), expected ((size_t) length), actual ((size_t) length);

        for (int i = 0; i < length; ++i)
        {
            input[(size_t) i] = script.sample (signal);

            if (everySample)
                script.changeSettings (framework.filter, ours);

            expected[(size_t) i] = framework.processSample (input[(size_t) i]);

            if (! whole)
                actual[(size_t) i] = ours.processSample (input[(size_t) i]);
        }

        if (whole)
            ours.process (input.data(), actual.data(), length);

        for (size_t i = 0; i < (size_t) length; ++i, ++result.samples)
        {
            if (! sameBits (expected[i], actual[i]))
            {
                result.firstDifference = result.firstDifference < 0 ? result.samples : result.firstDifference;
                ++result.differences;
            }

            result.audible += std::abs (expected[i]) > 1.0e-3f ? 1 : 0;
        }

        if (script.chance (0.03))
        {
            framework.filter.reset();
            ours.reset();
        }
    }

    return result;
}
} // namespace

TEST (LadderLowPass, GivesTheFrameworksFilterSamplesBitForBit)
{
    long audible = 0, samples = 0;

    // With flush-to-zero, as the instrument renders, and without.
    for (const auto flushToZero : { true, false })
    {
        std::optional<juce::ScopedNoDenormals> noDenormals;

        if (flushToZero)
            noDenormals.emplace();

        for (uint32_t seed = 1; seed <= 40; ++seed)
        {
            const auto result = compare (seed);
            EXPECT_EQ (result.differences, 0) << "seed " << seed << ", flush to zero " << flushToZero
                                              << ", first difference at sample " << result.firstDifference;
            audible += result.audible;
            samples += result.samples;
        }
    }

    // The scripts are heard, not only silence.
    EXPECT_GT (audible, samples / 10);
}

// Unlike the engine's own ramps, the filter's ramps restart whenever a setting differs at all, as a
// slowly swept cutoff needs, whichever rule the framework's ramps follow. Resonance steps of one
// float apart move the ramp's target (the resonance mapped onto 0.1 to 1) by nothing or by about
// a rounding error.
TEST (LadderLowPass, RampsRestartOnAnyChange)
{
    LadderLowPass filter;
    filter.prepare (48000.0);
    const auto target = [] (float resonance) { return 0.1f + resonance * (1.0f - 0.1f); };
    int restarts = 0;

    for (auto resonance = 0.5f; resonance < 0.50001f; resonance = std::nextafter (resonance, 1.0f))
    {
        const auto previous = resonance;
        filter.setResonance (previous);
        filter.advance (48000);
        ASSERT_FALSE (filter.settingsMove());

        const auto next = std::nextafter (resonance, 1.0f);
        filter.setResonance (next);
        EXPECT_EQ (filter.settingsMove(), ! exactlyEqual (target (next), target (previous))) << next;
        restarts += filter.settingsMove() ? 1 : 0;
    }

    EXPECT_GT (restarts, 50);

    // Cutoffs one float apart restart the cutoff's ramp now and then (when their coefficients
    // differ); the same cutoff again never does.
    int cutoffRestarts = 0;

    for (auto cutoff = 1000.0f; cutoff < 1000.01f; cutoff = std::nextafter (cutoff, 2000.0f))
    {
        filter.setCutoffFrequencyHz (cutoff);
        filter.advance (48000);
        filter.setCutoffFrequencyHz (cutoff);
        ASSERT_FALSE (filter.settingsMove());

        filter.setCutoffFrequencyHz (std::nextafter (cutoff, 2000.0f));
        cutoffRestarts += filter.settingsMove() ? 1 : 0;
    }

    EXPECT_GT (cutoffRestarts, 10);
}

// Silence in, silence out: a filter whose state is all +0 keeps it and gives +0 for input +0,
// whatever its settings, and advancing it steps its ramps exactly as processing that silence does.
TEST (LadderLowPass, AdvancingThroughSilenceEqualsProcessingIt)
{
    Script script (7);

    for (int round = 0; round < 20; ++round)
    {
        const auto rate = script.rate();
        LadderLowPass processed, advanced;
        processed.prepare (rate);
        advanced.prepare (rate);
        script.changeSettings (processed, advanced);
        processed.advance (1 << 20);
        advanced.advance (1 << 20);

        // Ramps under way, then silence.
        script.changeSettings (processed, advanced);
        const auto silence = script.stretch (rate);

        for (int i = 0; i < silence; ++i)
            ASSERT_TRUE (sameBits (processed.processSample (0.0f), 0.0f));

        ASSERT_TRUE (processed.holdsSilence());
        advanced.advance (silence);
        EXPECT_EQ (advanced.settingsMove(), processed.settingsMove());

        for (int i = 0; i < 4000; ++i)
        {
            const auto input = script.sample (Signal::audio);
            ASSERT_TRUE (sameBits (processed.processSample (input), advanced.processSample (input))) << "round " << round << ", sample " << i;
        }

        EXPECT_FALSE (processed.holdsSilence());
        processed.reset();
        EXPECT_TRUE (processed.holdsSilence());
    }
}

// A NaN input has no defined place in the framework's table (its index is converted to an integer);
// ours reads the table's lower end, and the filter goes on with finite values.
TEST (LadderLowPass, ANaNInputStaysInsideTheTable)
{
    LadderLowPass filter;
    filter.prepare (48000.0);

    EXPECT_TRUE (std::isfinite (filter.processSample (std::numeric_limits<float>::quiet_NaN())));

    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (std::isfinite (filter.processSample (0.5f)));
}
