#include "engine/LadderLowPass.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <vector>

// The ladder filter alone, nanoseconds per sample at 48 kHz in 512-sample blocks: ours, and beside
// it the framework's ladder filter that it gives the same samples as. A bass saw goes through a
// resonant, driven setting, which holds (settings: 0) or whose cutoff moves at every sample, as an
// LFO on the cutoff moves it (settings: 1).
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

enum Settings { held, moving };

std::vector<float> sawBlock()
{
    std::vector<float> saw (blockSize);

    for (size_t i = 0; i < saw.size(); ++i)
        saw[i] = (float) (std::fmod ((double) i * 55.0 / sampleRate, 1.0) - 0.5);

    return saw;
}

// A cutoff that moves at every sample: an octave either side of 800 Hz through a block.
std::vector<float> movingCutoff()
{
    std::vector<float> cutoff (blockSize);

    for (size_t i = 0; i < cutoff.size(); ++i)
        cutoff[i] = (float) (800.0 * std::pow (2.0, std::sin (6.283185307179586 * (double) i / blockSize)));

    return cutoff;
}

// Nanoseconds per sample, per second of the process's processor time.
template <typename ProcessBlock>
void timeBlocks (benchmark::State& state, ProcessBlock&& processBlock)
{
    const auto start = std::clock();

    for (auto _ : state)
        processBlock();

    const auto seconds = (double) (std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["ns_per_sample"] = seconds * 1.0e9 / ((double) state.iterations() * blockSize);
}

// Either filter through blocks, set alike: in one call per block while its settings hold, one
// sample at a time while its cutoff moves.
template <typename Filter, typename ProcessBlock, typename ProcessSample>
void timeFilter (benchmark::State& state, Filter& filter, ProcessBlock&& processBlock, ProcessSample&& processSample)
{
    filter.setCutoffFrequencyHz (800.0f);
    filter.setResonance (0.6f);
    filter.setDrive (1.6f);

    const auto input = sawBlock();
    const auto cutoff = movingCutoff();
    std::vector<float> output (blockSize);

    timeBlocks (state, [&]
    {
        if (state.range (0) == held)
        {
            processBlock (input, output);
        }
        else
        {
            for (size_t i = 0; i < output.size(); ++i)
            {
                filter.setCutoffFrequencyHz (cutoff[i]);
                output[i] = processSample (input[i]);
            }
        }

        benchmark::DoNotOptimize (output.data());
    });
}

void ladderLowPass (benchmark::State& state)
{
    LadderLowPass filter;
    filter.prepare (sampleRate);

    const auto processBlock = [&filter] (const std::vector<float>& input, std::vector<float>& output)
    {
        filter.process (input.data(), output.data(), blockSize);
    };

    timeFilter (state, filter, processBlock, [&filter] (float sample) { return filter.processSample (sample); });
}

void frameworkLadderFilter (benchmark::State& state)
{
    juce::dsp::LadderFilter<float> filter;
    filter.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    filter.setMode (juce::dsp::LadderFilterMode::LPF24);

    const auto process = [&filter] (float* samples, size_t length)
    {
        juce::dsp::AudioBlock<float> block (&samples, 1, length);
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    };

    const auto processBlock = [&process] (const std::vector<float>& input, std::vector<float>& output)
    {
        output = input;
        process (output.data(), output.size());
    };

    timeFilter (state, filter, processBlock, [&process] (float sample) { process (&sample, 1); return sample; });
}
} // namespace

BENCHMARK (ladderLowPass)->ArgName ("settings")->Arg (held)->Arg (moving)->Unit (benchmark::kMicrosecond);
BENCHMARK (frameworkLadderFilter)->ArgName ("settings")->Arg (held)->Arg (moving)->Unit (benchmark::kMicrosecond);
