#pragma once

#include "EngineState.h"
#include "Waveshaping.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

// One value per sample of a chunk. A steady track holds one value throughout, so work that
// depends only on it can be done once per chunk; it keeps that value at its first index only.
template <typename Value>
struct Track
{
    const Value& operator[] (int i) const noexcept { return values[steady ? 0 : (size_t) i]; }

    void fill (Value value) noexcept
    {
        values[0] = value;
        steady = true;
    }

    // The values read through a pointer and a stride of their own: a loop that stores samples
    // keeps them in registers, where it could not tell its stores from the track's.
    struct Reader
    {
        const Value& operator[] (int i) const noexcept { return values[(size_t) i * stride]; }

        const Value* values;
        size_t stride;
    };

    Reader reader() const noexcept { return { values.data(), steady ? 0u : 1u }; }

    std::array<Value, chunkLength> values {};
    bool steady = false;
};

// A value computed from one input, kept while the input keeps the same bits. Skipping the work is
// then exact: the same input gives the same output.
template <typename Input, typename Output>
struct Cached
{
    using Bits = std::conditional_t<sizeof (Input) == 8, uint64_t, uint32_t>;

    template <typename Compute>
    Output operator() (Input newInput, Compute&& compute) noexcept
    {
        Bits newBits;
        std::memcpy (&newBits, &newInput, sizeof (newBits));

        if (! valid || newBits != inputBits)
        {
            valid = true;
            inputBits = newBits;
            output = compute (newInput);
        }

        return output;
    }

    bool valid = false;
    Bits inputBits {};
    Output output {};
};

// What the voices and the output stage read, per sample of one chunk, and the values derived from
// steady inputs, kept from chunk to chunk: the LFO's, the drift's and the noise's steps, the
// shapers' offsets, the cutoff's octave factor and the drive's compensation.
class ChunkValues
{
public:
    // Every value a chunk in which voices sound reads; the ramps, the LFO and the drift move on
    // through it.
    void fill (EngineState& state, const LfoRouting& routing, int length) noexcept;

    // The ramps' values through the chunk, each ramp moved on through it.
    void takeRamps (ParameterRamps& ramps, int length) noexcept;

    // The noise tone filter's coefficient at each sample, from the tone ramp's values.
    void fillNoiseCoefficients (double sampleRate, int length) noexcept;

    // The LFO's phase and the drift's phases moved on through a chunk in which nothing hears them,
    // the drift at the character amount's (steady) value.
    void advanceLfo (EngineState& state, int length) noexcept;
    void advanceDrift (EngineState& state, float amount, int length) noexcept;

    // The factor that moves the cutoff by octaves, and the level that compensates a drive.
    float cutoffFactor (float octaves) noexcept;
    float driveCompensation (float drive) noexcept;

    // Values kept for an old rate must be computed afresh.
    void forget() noexcept { caches = {}; }

    const Track<float>& ramp (Ramp r) const noexcept { return ramps[(size_t) r]; }

    std::array<Track<float>, rampCount> ramps;
    Track<float> lfoOutput, clampedAmount, clampedGrind, driftSine1, driftSine2, width1, width2, noiseCoefficient;
    Track<double> drift1, drift2, lfoPitch1, lfoPitch2;
    Track<Shaper> voiceShaper, mixShaper;

    // Every factor of the oscillators' frequencies other than the voices' own glides is steady.
    bool pitchSteady = false;

private:
    double lfoStep (const EngineState& state) noexcept;
    Drift::Pair driftSteps (const EngineState& state, float amount) noexcept;
    void fillLfo (EngineState& state, const LfoRouting& routing, int length) noexcept;
    void fillCharacter (int length) noexcept;
    void fillDrift (EngineState& state, int length) noexcept;
    void fillPulseWidths (const LfoRouting& routing, int length) noexcept;
    void fillLfoPitch (Track<double>& pitch, int count, int length) noexcept;

    struct Caches
    {
        Cached<float, float> voiceShaperTanh, mixShaperTanh, noiseCoefficient, cutoffFactor, driveCompensation;
        Cached<float, float> drift1Step, drift2Step;
        Cached<float, double> lfoStep;
    };

    Caches caches;
};
