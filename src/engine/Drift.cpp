/*
 * Steps two slow phases and turns them into sines and pitch factors. stepsAt gives the per-sample
 * steps; next applies them for one sample, and advance applies them over many samples through
 * phaseAfter.
 */
#include "Drift.h"

#include "OscillatorKernels.h"

#include <cmath>

Drift::Pair Drift::stepsAt (float amount, float sampleRate) noexcept
{
    // At amount 1 the phases run at 0.30 Hz and 0.20 Hz, which are periods of about 3.3 s and 5 s
    // at any rate.
    return { (0.19f + 0.11f * amount) / sampleRate, (0.13f + 0.07f * amount) / sampleRate };
}

float Drift::nextPhase (float phase, float step) noexcept
{
    const auto x = phase + step;
    return x > 0.0f && x < 1.0f ? x : x - std::floor (x);
}

void Drift::next (const Pair& steps) noexcept
{
    for (size_t k = 0; k < phases.size(); ++k)
        phases[k] = nextPhase (phases[k], steps[k]);
}

void Drift::advance (const Pair& steps, int samples) noexcept
{
    for (size_t k = 0; k < phases.size(); ++k)
        phases[k] = phaseAfter (phases[k], steps[k], samples, nextPhase);
}

Drift::Pair Drift::sines() const noexcept
{
    return { std::sin (twoPiFloat * phases[0]), std::sin (twoPiFloat * phases[1]) };
}

std::array<double, 2> Drift::pitchFactors (float amount, const Pair& sines) noexcept
{
    return { std::pow (2.0, (double) (amount * (amount * sines[0]) * 0.006f)),
             std::pow (2.0, (double) (amount * (amount * sines[1]) * 0.0075f)) };
}
