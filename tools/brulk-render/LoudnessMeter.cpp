#include "LoudnessMeter.h"

#include <cmath>
#include <numeric>

namespace
{
constexpr double absoluteGate = -70.0; // LUFS
constexpr double relativeGate = -10.0; // LU below the loudness of the blocks above the absolute gate
constexpr int segmentsPerBlock = 4;    // 400 ms blocks, a new one every 100 ms
constexpr double segmentSeconds = 0.1;

// The loudness of a mean square summed over the channels; the offset makes a full-scale 997 Hz
// sine in one channel read -3.01 LUFS once the K-weighting's gain there is counted.
double loudnessOf (double power)
{
    return -0.691 + 10.0 * std::log10 (power);
}

// The K-weighting: a shelf of about +4 dB above 1.5 kHz (the head's effect), then a high-pass
// at about 38 Hz, both derived for the sample rate from their analogue prototypes.
std::pair<std::array<double, 3>, std::array<double, 2>> shelfCoefficients (double sampleRate)
{
    const double frequency = 1681.974450955533, gainDecibels = 3.999843853973347, q = 0.7071752369554196;
    const auto k = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
    const auto vh = std::pow (10.0, gainDecibels / 20.0);
    const auto vb = std::pow (vh, 0.4996667741545416);
    const auto a0 = 1.0 + k / q + k * k;
    return { { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0 },
             { 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 } };
}

std::pair<std::array<double, 3>, std::array<double, 2>> highPassCoefficients (double sampleRate)
{
    const double frequency = 38.13547087602444, q = 0.5003270373238773;
    const auto k = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
    const auto a0 = 1.0 + k / q + k * k;
    return { { 1.0, -2.0, 1.0 }, { 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 } };
}

// Four-times oversampling: each phase a windowed sinc over this many input samples.
constexpr int oversampling = 4;
constexpr int tapsPerPhase = 16;

std::vector<std::vector<float>> designOversamplingPhases()
{
    std::vector<std::vector<float>> phases;
    constexpr double halfSpan = tapsPerPhase / 2 + 0.5;

    for (int phase = 0; phase < oversampling; ++phase)
    {
        std::vector<double> taps;

        // Tap k weighs the sample k places before the newest one; the interpolated point lies half
        // the filter's length back, plus the phase's fraction of a sample.
        for (int k = 0; k < tapsPerPhase; ++k)
        {
            const double distance = (double) (tapsPerPhase - 1 - k) - tapsPerPhase / 2 + (double) phase / oversampling;
            const double x = juce::MathConstants<double>::pi * distance;
            const double sinc = std::abs (distance) < 1.0e-12 ? 1.0 : std::sin (x) / x;
            const double window = 0.5 * (1.0 + std::cos (juce::MathConstants<double>::pi * distance / halfSpan));
            taps.push_back (sinc * window);
        }

        // Each phase passes a constant unchanged.
        const auto sum = std::accumulate (taps.begin(), taps.end(), 0.0);
        std::vector<float> normalised;
        for (auto tap : taps)
            normalised.push_back ((float) (tap / sum));

        phases.push_back (std::move (normalised));
    }

    return phases;
}

double decibelsOf (float magnitude)
{
    return magnitude > 0.0f ? 20.0 * std::log10 ((double) magnitude) : -std::numeric_limits<double>::infinity();
}
} // namespace

double LoudnessMeter::Biquad::process (double x) noexcept
{
    const auto y = b[0] * x + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

LoudnessMeter::LoudnessMeter (double sampleRate, int numChannels)
    : segmentLength (juce::roundToInt (segmentSeconds * sampleRate)),
      oversamplingPhases (designOversamplingPhases())
{
    const auto [shelfB, shelfA] = shelfCoefficients (sampleRate);
    const auto [highPassB, highPassA] = highPassCoefficients (sampleRate);

    for (int i = 0; i < numChannels; ++i)
        channels.push_back ({ { shelfB, shelfA }, { highPassB, highPassA }, std::vector<float> (tapsPerPhase, 0.0f) });
}

void LoudnessMeter::add (const juce::AudioBuffer<float>& audio, int numSamples)
{
    jassert (audio.getNumChannels() == (int) channels.size());

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t c = 0; c < channels.size(); ++c)
        {
            auto& channel = channels[c];
            const auto sample = audio.getSample ((int) c, i);

            const auto weighted = channel.highPass.process (channel.shelf.process ((double) sample));
            channel.segmentSum += weighted * weighted;

            samplePeak = std::max (samplePeak, std::abs (sample));
            std::rotate (channel.history.begin(), channel.history.begin() + 1, channel.history.end());
            channel.history.back() = sample;
            truePeak = std::max (truePeak, oversampledPeak (channel.history));
        }

        if (++segmentFill == segmentLength)
            finishSegment();
    }
}

void LoudnessMeter::finishSegment()
{
    double power = 0;

    for (auto& channel : channels)
    {
        power += channel.segmentSum / segmentLength;
        channel.segmentSum = 0;
    }

    segmentPowers.push_back (power);
    segmentFill = 0;
}

float LoudnessMeter::oversampledPeak (const std::vector<float>& history) const
{
    float peak = 0;

    for (const auto& taps : oversamplingPhases)
        peak = std::max (peak, std::abs (std::inner_product (taps.begin(), taps.end(), history.begin(), 0.0f)));

    return peak;
}

std::optional<double> LoudnessMeter::integratedLoudness() const
{
    std::vector<double> blockPowers;

    for (size_t last = segmentsPerBlock; last <= segmentPowers.size(); ++last)
        blockPowers.push_back (std::accumulate (segmentPowers.begin() + (std::ptrdiff_t) (last - segmentsPerBlock),
                                                segmentPowers.begin() + (std::ptrdiff_t) last, 0.0)
                               / segmentsPerBlock);

    // The mean power of the blocks louder than the gate, if any is.
    const auto gatedMean = [&blockPowers] (double gate) -> std::optional<double>
    {
        double sum = 0;
        int count = 0;

        for (auto power : blockPowers)
        {
            if (power > 0 && loudnessOf (power) > gate)
            {
                sum += power;
                ++count;
            }
        }

        if (count == 0)
            return {};

        return sum / count;
    };

    const auto aboveAbsolute = gatedMean (absoluteGate);

    if (! aboveAbsolute)
        return {};

    // The relative gate is below the absolute one's mean, so at least the loudest block passes it.
    return loudnessOf (*gatedMean (std::max (absoluteGate, loudnessOf (*aboveAbsolute) + relativeGate)));
}

double LoudnessMeter::truePeakDecibels() const
{
    return decibelsOf (std::max (truePeak, samplePeak));
}

double LoudnessMeter::samplePeakDecibels() const
{
    return decibelsOf (samplePeak);
}
