#pragma once

#include "ParameterIDs.h"
#include "engine/EngineSettings.h"

#include <array>
#include <atomic>

namespace juce { class AudioProcessorValueTreeState; }

// The engine's settings read from the parameters, once per block: one atomic read of each
// parameter's raw value, converted to the engine's units. This is the one way parameters reach
// the engine.
class ParameterSnapshot
{
public:
    // Finds every parameter's raw value in the tree.
    void bind (juce::AudioProcessorValueTreeState& parameters);

    // Whether the raw values have been looked for.
    bool isBound() const noexcept { return bound; }

    // Every parameter read into the settings. A parameter the tree lacks, or whose value is not a
    // finite number, leaves its setting as the last snapshot had it: one bad value must neither make
    // a conversion undefined nor leave NaN in the filter, the LFO or an envelope for good.
    const EngineSettings& take() noexcept;

private:
    std::array<std::atomic<float>*, parameterCount> rawValues {};
    bool bound = false;
    EngineSettings settings;
};

// Nearest whole number with halves away from zero, limited to [lowest, highest] (NaN gives lowest).
int discreteValue (float value, int lowest, int highest) noexcept;
