#pragma once

#include "EngineSettings.h"
#include "OscillatorKernels.h"
#include "Tanh.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The instrument's shapes, one value at a time: the waveforms of a phase, the character stage's
// shaper and the sub grind.

// Stands for a waveform index outside the table: the oscillator runs but gives 0.
inline constexpr int silentShape = -1;

inline float clampUnit (float x) noexcept { return std::clamp (x, 0.0f, 1.0f); }

// Every shape is evaluated from the double-precision phase and narrowed once.
template <int Shape>
inline float shapeOf (double phase, double pulseWidth) noexcept
{
    if constexpr (Shape == sine)
        return sineOfPhase (phase);
    else if constexpr (Shape == triangle)
        return (float) (4.0 * std::abs (phase - 0.5) - 1.0);
    else if constexpr (Shape == saw)
        return (float) (2.0 * phase - 1.0);
    else if constexpr (Shape == square)
        return phase < 0.5 ? 1.0f : -1.0f;
    else if constexpr (Shape == pulse)
        return phase < pulseWidth ? 1.0f : -1.0f;
    else
        return 0.0f;
}

// Runs an action with the waveform as a compile-time constant, so that the action's loops are
// written for one shape.
template <typename Action>
inline auto withShape (int waveform, Action&& action) noexcept
{
    switch (waveform)
    {
        case sine:     return action (std::integral_constant<int, sine>());
        case triangle: return action (std::integral_constant<int, triangle>());
        case saw:      return action (std::integral_constant<int, saw>());
        case square:   return action (std::integral_constant<int, square>());
        case pulse:    return action (std::integral_constant<int, pulse>());
        default:       return action (std::integral_constant<int, silentShape>());
    }
}

// The value of a waveform at a phase in [0, 1); pulseWidth only matters to the pulse.
inline float waveValue (int waveform, double phase, double pulseWidth) noexcept
{
    return withShape (waveform, [&] (auto shape) { return shapeOf<decltype (shape)::value> (phase, pulseWidth); });
}

// The character stage's shaper S (x, a) for one amount, its coefficients formed once: a dry part
// that falls as the amount rises, and a tanh saturation driven up to 3.4 times with an offset whose
// own tanh is taken away, so that S (0, a) = 0. At amounts up to 0.0001 it leaves x as it is.
struct Shaper
{
    Shaper() = default;

    // tanhOfOffset is tanh (0.08 a), which callers may have at hand.
    Shaper (float amount, float tanhOfOffset) noexcept
        : active (amount > activeAbove),
          dry (1.0f - 0.35f * amount),
          wet (0.7f * amount),
          gain (1.0f + 2.4f * amount),
          offset (0.08f * amount),
          offsetTanh (tanhOfOffset)
    {
    }

    float operator() (float x) const noexcept { return mix (x, tanhOf (drive (x))); }

    // The two halves of S, for callers that take the tanh of many drives at once.
    float drive (float x) const noexcept { return x * gain + offset; }
    float mix (float x, float tanhOfDrive) const noexcept { return active ? x * dry + wet * (tanhOfDrive - offsetTanh) : x; }

    static constexpr float activeAbove = 0.0001f;

    bool active = false;
    float dry = 1.0f, wet = 0.0f, gain = 1.0f, offset = 0.0f, offsetTanh = 0.0f;
};

// S (x, a), its coefficients formed for this one value.
float characterShape (float x, float amount) noexcept;

// The tanh (0.08 a) of an amount's shaper: 0 where the shaper leaves its input as it is.
float shaperOffsetTanh (float amount) noexcept;

// The sub grind on a voice's sub mix: up to 0.0001 none, above it a tanh saturation of the mix. In
// two halves as the shaper's, around the tanh of its drive.
inline float subGrindDrive (float subMix, float grind) noexcept { return (1.0f + 3.0f * grind) * subMix; }

inline float subGrindMix (float subMix, float grind, float tanhOfDrive) noexcept
{
    if (! (grind > Shaper::activeAbove))
        return subMix;

    return subMix * (1.0f - 0.22f * grind) + 0.45f * grind * (tanhOfDrive - 0.35f * subMix);
}

inline float subGrindShape (float subMix, float grind) noexcept
{
    return subGrindMix (subMix, grind, tanhOf (subGrindDrive (subMix, grind)));
}
