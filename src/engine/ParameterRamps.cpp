#include "ParameterRamps.h"

namespace
{
constexpr double rampSeconds = 0.02;
} // namespace

void ParameterRamps::prepare (double sampleRate) noexcept
{
    for (auto& ramp : values)
        ramp.reset (sampleRate, rampSeconds);
}

void ParameterRamps::advance (int samples) noexcept
{
    for (auto& ramp : values)
        advanceRamp (ramp, samples);
}
