/*
 * Turns a tone setting into the noise filter's one-pole coefficient, 1 - exp(-2π·corner/rate),
 * with the corner at 250·48^tone Hz.
 */
#include "NoiseSource.h"

#include "OscillatorKernels.h"

#include <algorithm>
#include <cmath>

float NoiseSource::coefficientFor (float tone, double sampleRate) noexcept
{
    const auto exponent = tone >= 0.0f ? std::min (tone, 1.0f) : 0.0f;
    const auto pole = std::exp (250.0f * std::pow (48.0f, exponent) * -twoPiFloat / (float) sampleRate);
    return std::clamp (1.0f - pole, 0.0f, 1.0f);
}
