#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>
#include <vector>

// The loudness of a whole render as broadcasters measure it (ITU-R BS.1770, EBU R128): the
// K-weighted mean square of every channel over 400 ms blocks that overlap by 300 ms, the blocks
// below -70 LUFS and those more than 10 LU below the mean of the rest left out. Also the true
// peak, found between the samples by four-times oversampling, as converters reconstruct it.
class LoudnessMeter
{
public:
    LoudnessMeter (double sampleRate, int numChannels);

    // Takes the next samples of every channel; the audio must have the meter's channel count.
    void add (const juce::AudioBuffer<float>& audio, int numSamples);

    // LUFS; nothing when no block is above the absolute gate (silence, or a render shorter
    // than one block).
    std::optional<double> integratedLoudness() const;

    // dBTP (decibels relative to full scale, between the samples too); minus infinity for silence.
    double truePeakDecibels() const;

    // The largest sample magnitude, dBFS.
    double samplePeakDecibels() const;

private:
    // One second-order section in direct form I, in double precision.
    struct Biquad
    {
        std::array<double, 3> b;
        std::array<double, 2> a;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        double process (double x) noexcept;
    };

    struct Channel
    {
        Biquad shelf, highPass;
        std::vector<float> history; // the latest samples, newest last, for the oversampling filter
        double segmentSum = 0;
    };

    void finishSegment();
    float oversampledPeak (const std::vector<float>& history) const;

    std::vector<Channel> channels;
    int segmentLength; // 100 ms: a block is four segments
    int segmentFill = 0;
    std::vector<double> segmentPowers; // per segment, summed over the channels
    std::vector<std::vector<float>> oversamplingPhases;
    float samplePeak = 0, truePeak = 0;
};
