#pragma once

#include "EngineSettings.h"
#include "ExactlyEqual.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

// The ramps of the settings that reach the sound gradually.
struct ParameterRamps
{
    using Value = juce::SmoothedValue<float>;

    // Each ramp stands at its default setting.
    ParameterRamps() noexcept;

    Value& operator[] (Ramp ramp) noexcept { return values[(size_t) ramp]; }
    const Value& operator[] (Ramp ramp) const noexcept { return values[(size_t) ramp]; }

    // Every ramp takes 20 ms at this rate and stands at its target.
    void prepare (double sampleRate) noexcept;

    // Each ramp heads for its target, by the rule of setRampTarget below.
    void setTargets (const std::array<float, rampCount>& targets) noexcept;

    std::array<Value, rampCount> values;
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
