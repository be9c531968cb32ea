#pragma once

#include <array>

// Two very slow sines that detune the main oscillators and wobble their pulse widths in proportion
// to the character amount. Their phases run every sample, whatever the amount.
struct Drift
{
    using Pair = std::array<float, 2>;

    Pair phases { 0.0f, 0.37f };

    // How far each phase moves per sample at a (clamped) character amount.
    static Pair stepsAt (float amount, float sampleRate) noexcept;

    // A phase one sample on, wrapped into [0, 1) as x - floor (x); inside that range already, x itself.
    static float nextPhase (float phase, float step) noexcept;

    void next (const Pair& steps) noexcept;
    void advance (const Pair& steps, int samples) noexcept;

    // sin (2 pi phase) of each phase, in single precision.
    Pair sines() const noexcept;

    // The pitch factors of the main oscillators at an amount, from the sines: up to 0.006 and
    // 0.0075 octave, scaled by the amount squared.
    static std::array<double, 2> pitchFactors (float amount, const Pair& sines) noexcept;
};
