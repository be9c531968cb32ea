#include "engine/OscillatorKernels.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <ctime>

// The instrument's cost at 48 kHz in 512-sample blocks, with notes held and with none sounding:
// nanoseconds per output sample, and how many times faster than real time it renders. The
// oscillators take the widest vector path this processor offers; a few runs limit them to the
// narrower paths, which processors without AVX2 (or without SSE2, as on ARM) take.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

enum Patch { light, heavy };

void setParameter (BrulkBassAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Renders blocks, the events in the first.
void renderBlocks (BrulkBassAudioProcessor& processor, juce::MidiBuffer& midi, int blocks)
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int block = 0; block < blocks; ++block)
        processor.processBlock (buffer, midi);
}

// Times one block per iteration: nanoseconds per output sample and the real-time factor, both per
// second of the process's processor time, so that other work on a shared machine counts less.
void timeBlocks (benchmark::State& state, BrulkBassAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto start = std::clock();

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[blockSize - 1]);
    }

    const auto seconds = (double) (std::clock() - start) / CLOCKS_PER_SEC;
    const auto samples = (double) state.iterations() * blockSize;
    state.counters["ns_per_sample"] = seconds * 1.0e9 / samples;
    state.counters["realtime_x"] = samples / sampleRate / seconds;
}

void renderHeldNotes (benchmark::State& state)
{
    const auto voices = (int) state.range (0);
    const auto patch = (Patch) state.range (1);
    limitVectorPath ((VectorPath) state.range (2));

    BrulkBassAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    if (voices > 8)
        setParameter (processor, "voice_count", 16.0f);

    // Every source on with sine waves, the whole character stage, both pitches modulated.
    if (patch == heavy)
    {
        for (const auto& [id, value] : { std::pair { "osc1_waveform", 0.0f }, { "osc2_waveform", 0.0f },
                                         { "noise_level", 0.3f }, { "brulk_amount", 1.0f }, { "sub_grind", 1.0f },
                                         { "sub_lock", 0.0f }, { "lfo_amount", 0.3f }, { "lfo_destination", 4.0f },
                                         { "lfo_destination_2", 5.0f } })
            setParameter (processor, id, value);
    }

    juce::MidiBuffer midi;

    for (int i = 0; i < voices; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 28 + 3 * i, (juce::uint8) 100), 0);

    // Past the attack and decay, and past every parameter ramp.
    renderBlocks (processor, midi, 60);
    timeBlocks (state, processor);
}

// No voice sounds: sixteen notes released long ago, their tails and the filter's ringing decayed
// (the default patch, noise off), what an instrument costs in a project while it is not playing.
void renderSilence (benchmark::State& state)
{
    BrulkBassAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    setParameter (processor, "voice_count", 16.0f);

    juce::MidiBuffer midi;

    for (int i = 0; i < 16; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 28 + 3 * i, (juce::uint8) 100), 0);

    renderBlocks (processor, midi, 60);

    for (int i = 0; i < 16; ++i)
        midi.addEvent (juce::MidiMessage::noteOff (1, 28 + 3 * i), 0);

    renderBlocks (processor, midi, (int) (5.0 * sampleRate / blockSize));
    timeBlocks (state, processor);
}
} // namespace

constexpr auto widest = (int64_t) VectorPath::avx512;

BENCHMARK (renderHeldNotes)
    ->ArgNames ({ "voices", "heavy", "vector_path" })
    ->ArgsProduct ({ { 1, 8, 16 }, { light, heavy }, { widest } })
    ->ArgsProduct ({ { 1, 8 }, { light }, { (int64_t) VectorPath::none, (int64_t) VectorPath::sse2, (int64_t) VectorPath::avx2 } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (renderSilence)->Unit (benchmark::kMicrosecond);

// The processor's parameter tree needs the framework's message manager.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
