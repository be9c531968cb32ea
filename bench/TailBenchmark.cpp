#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

// The cost of a block while sixteen released notes and a resonant filter die away, at several points
// of the tail. Flush-to-zero keeps it level: once the notes have ended, the decaying filter state costs
// what silence costs, it never runs into denormal arithmetic.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void renderReleaseTail (benchmark::State& state)
{
    const auto secondsAfterRelease = (int) state.range (0);

    BrulkBassAudioProcessor processor;
    const auto set = [&processor] (const char* id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };

    set ("voice_count", 16.0f);
    set ("amp_release", 10.0f);
    set ("filter_resonance", 0.9f);
    set ("filter_cutoff", 400.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < 16; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 28 + 3 * i, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);

    for (int i = 0; i < 16; ++i)
        midi.addEvent (juce::MidiMessage::noteOff (1, 28 + 3 * i), 0);

    for (int block = 0; block < (int) (secondsAfterRelease * sampleRate / blockSize); ++block)
        processor.processBlock (buffer, midi);

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[blockSize - 1]);
    }

    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                          benchmark::Counter::kIs1000);
}
} // namespace

// Each run times one second of the tail from its starting point.
BENCHMARK (renderReleaseTail)
    ->ArgName ("seconds")
    ->Arg (0)->Arg (5)->Arg (10)->Arg (20)->Arg (40)->Arg (80)
    ->Iterations ((int) (sampleRate / blockSize))
    ->Repetitions (5)
    ->ReportAggregatesOnly (true)
    ->Unit (benchmark::kMicrosecond);
