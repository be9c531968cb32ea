#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

// How long the host's thread spends saving the state and restoring it: the instrument's own block,
// and one of more than 1 MB (a state padded with parameters this version does not know).
namespace
{
juce::MemoryBlock stateBlock (int unknownChildren)
{
    BrulkBassAudioProcessor processor;

    for (int i = 0; i < unknownChildren; ++i)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", "from_elsewhere_" + juce::String (i), nullptr);
        child.setProperty ("value", 1.0, nullptr);
        processor.parameters.state.appendChild (child, nullptr);
    }

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restoreState (benchmark::State& state)
{
    const auto block = stateBlock ((int) state.range (0));
    BrulkBassAudioProcessor processor;

    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());

    state.counters["bytes"] = (double) block.getSize();
}

void saveState (benchmark::State& state)
{
    BrulkBassAudioProcessor processor;
    juce::MemoryBlock block;

    for (auto _ : state)
    {
        processor.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }

    state.counters["bytes"] = (double) block.getSize();
}
} // namespace

BENCHMARK (restoreState)->ArgName ("unknown_children")->Arg (0)->Arg (30000)->Unit (benchmark::kMillisecond);
BENCHMARK (saveState)->Unit (benchmark::kMicrosecond);
