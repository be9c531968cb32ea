/*
 * Derives the filter's cutoff and drive from its settings. Octaves from key tracking and the LFO
 * become a power-of-two factor on the cutoff setting, and the product is clamped to 20 Hz to 20
 * kHz.
 */
#include "FilterSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float minimumCutoff = 20.0f, maximumCutoff = 20000.0f;
} // namespace

float cutoffOctaves (int note, float keyTrack, float lfoOctaves) noexcept
{
    return (float) (note - middleC) / 12.0f * keyTrack + lfoOctaves;
}

float octavesFactor (float octaves) noexcept
{
    return std::pow (2.0f, octaves);
}

float limitCutoff (float hertz) noexcept
{
    return std::clamp (hertz, minimumCutoff, maximumCutoff);
}

float filterCutoffFor (float cutoffSetting, int note, float keyTrack, float lfoOctaves) noexcept
{
    return limitCutoff (cutoffSetting * octavesFactor (cutoffOctaves (note, keyTrack, lfoOctaves)));
}

float filterDriveFor (float driveSetting, float amount) noexcept
{
    const auto x = driveSetting + 0.35f * amount;
    // A drive setting of 0.5 with amount 1 gives x = 0.85 and a drive of 2.7. Any x below 0 gives
    // 1, and any x above 1 gives 3.
    return x < 0.0f ? 1.0f : 1.0f + 2.0f * std::min (x, 1.0f);
}
