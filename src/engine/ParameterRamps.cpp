/*
 * Keeps the ramps: defaults at construction, a 20 ms length set per sample rate by prepare, then
 * new targets through setRampTarget, which ignores ones equal up to rounding.
 */
#include "ParameterRamps.h"

namespace
{
constexpr double rampSeconds = 0.02;
} // namespace

ParameterRamps::ParameterRamps() noexcept
{
    const EngineSettings defaults;

    for (size_t r = 0; r < values.size(); ++r)
        values[r].setCurrentAndTargetValue (defaults.rampTargets[r]);
}

void ParameterRamps::prepare (double sampleRate) noexcept
{
    // reset also snaps each ramp to its target, so any ramp under way ends here.
    for (auto& ramp : values)
        ramp.reset (sampleRate, rampSeconds);
}

void ParameterRamps::setTargets (const std::array<float, rampCount>& targets) noexcept
{
    for (size_t r = 0; r < values.size(); ++r)
        setRampTarget (values[r], targets[r]);
}
