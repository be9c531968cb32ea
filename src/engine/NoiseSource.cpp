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

void NoiseSource::advance (float coefficient, int samples) noexcept
{
    Run run (*this);

    for (int i = 0; i < samples; ++i)
        run.next (coefficient);
}

void NoiseSource::advance (const float* coefficients, int samples) noexcept
{
    Run run (*this);

    for (int i = 0; i < samples; ++i)
        run.next (coefficients[i]);
}
