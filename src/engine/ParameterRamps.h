#pragma once

#include "ExactlyEqual.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

// The continuous settings that reach the sound through linear ramps of 20 ms, in the order in
// which a render takes their values.
enum class Ramp
{
    osc1FineRatio, osc2FineRatio, osc1PulseWidth, osc2PulseWidth, osc1Level, osc2Level, sub1Level, sub2Level,
    masterLevel, noiseLevel, noiseTone, filterCutoff, filterResonance, filterDrive, filterKeyTrack,
    brulkAmount, subGrind
};

inline constexpr int rampCount = (int) Ramp::subGrind + 1;

struct ParameterRamps
{
    using Value = juce::SmoothedValue<float>;

    Value& operator[] (Ramp ramp) noexcept { return values[(size_t) ramp]; }
    const Value& operator[] (Ramp ramp) const noexcept { return values[(size_t) ramp]; }

    // Every ramp takes 20 ms at this rate and stands at its target.
    void prepare (double sampleRate) noexcept;

    // Every ramp as many samples on as taking that many values would move it.
    void advance (int samples) noexcept;

    // Each ramp's value before any setting arrives (the unit is the ramp's own: a frequency ratio,
    // a fraction of the cycle, a level, hertz).
    std::array<Value, rampCount> values { Value (1.0f), Value (1.0f), Value (0.5f), Value (0.5f), Value (0.8f),
                                          Value (0.6f), Value (0.4f), Value (0.25f), Value (0.7f), Value (0.0f),
                                          Value (0.35f), Value (6000.0f), Value (0.15f), Value (0.1f), Value (0.0f),
                                          Value (0.0f), Value (0.0f) };
};

// A ramp ignores a target equal to its present one up to rounding, so a ramp under way is not
// restarted by a value that did not really change; with no ramp length the value jumps.
template <typename Value>
bool approximatelyEqual (Value a, Value b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return exactlyEqual (a, b);

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<Value>::min()
        || difference <= std::numeric_limits<Value>::epsilon() * std::max (std::abs (a), std::abs (b));
}

template <typename Value>
void setRampTarget (juce::SmoothedValue<Value>& ramp, Value newTarget) noexcept
{
    if (! approximatelyEqual (newTarget, ramp.getTargetValue()))
        ramp.setTargetValue (newTarget);
}

// A ramp as many samples on as taking that many values would move it: step by step while it
// moves, at its target once it has arrived.
template <typename Value>
void advanceRamp (juce::SmoothedValue<Value>& ramp, int samples) noexcept
{
    for (int i = 0; i < samples && ramp.isSmoothing(); ++i)
        ramp.getNextValue();
}
