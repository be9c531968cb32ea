#pragma once

#include "ParameterIDs.h"
#include "engine/EngineState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

// The instrument's synthesis: notes in, samples out. Its state (engine/EngineState.h) is what the
// sound depends on; how a render gets through it lives in the units of engine/: the values a chunk
// shares (ChunkValues), the voices side by side (VoiceGroups, OscillatorKernels), the shapes
// (Waveshaping), the note handling (NoteHandling) and the filter (LadderLowPass). Nothing is
// allocated once the engine has been prepared.
class SynthEngine
{
public:
    using RawValue = std::atomic<float>*;

    static constexpr double defaultSampleRate = 44100.0;

    // No device runs outside these rates. Beyond the highest, the lengths in samples that the
    // framework converts to int would overflow; below the lowest, phase steps would not be finite.
    static constexpr double lowestSampleRate = 1.0;
    static constexpr double highestSampleRate = 1.0e9;

    SynthEngine();
    ~SynthEngine();

    SynthEngine (const SynthEngine&) = delete;
    SynthEngine& operator= (const SynthEngine&) = delete;

    // Stores the rate (not a positive finite number means 44.1 kHz; one outside the range above is
    // limited to it), derives every ramp length from it, prepares the filter and resets. Parameter
    // pointers are bound separately.
    void prepare (double newSampleRate);

    // Silences everything: voices, filter state, noise, drift and LFO phases.
    void reset() noexcept;

    // Starts a note on the voice the mode and the voice limit (1 to 16) choose.
    void noteOn (int note, int voiceLimit, bool mono) noexcept;

    // Releases every held voice playing the note.
    void noteOff (int note) noexcept;

    // Replaces samples startSample .. startSample + numSamples - 1 of the first two channels.
    void renderSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    // The discrete settings read afresh at every MIDI event and render call.
    int voiceLimit() const noexcept;
    bool monoMode() const noexcept;
    bool legatoOn() const noexcept;

    // Nearest whole number with halves away from zero, limited to [lowest, highest] (NaN gives lowest).
    static int discreteValue (float value, int lowest, int highest) noexcept;

    EngineState state;

    RawValue osc1WaveformParam = nullptr;
    RawValue osc1OctaveParam = nullptr;
    RawValue osc1SemitoneParam = nullptr;
    RawValue osc1FineParam = nullptr;
    RawValue osc1PulseWidthParam = nullptr;
    RawValue osc1LevelParam = nullptr;
    RawValue osc2WaveformParam = nullptr;
    RawValue osc2OctaveParam = nullptr;
    RawValue osc2SemitoneParam = nullptr;
    RawValue osc2FineParam = nullptr;
    RawValue osc2PulseWidthParam = nullptr;
    RawValue osc2LevelParam = nullptr;
    RawValue sub1LevelParam = nullptr;
    RawValue sub2LevelParam = nullptr;
    RawValue masterLevelParam = nullptr;
    RawValue sub1WaveformParam = nullptr;
    RawValue sub2WaveformParam = nullptr;
    RawValue filterCutoffParam = nullptr;
    RawValue filterResonanceParam = nullptr;
    RawValue filterDriveParam = nullptr;
    RawValue filterKeyTrackParam = nullptr;
    RawValue ampAttackParam = nullptr;
    RawValue ampDecayParam = nullptr;
    RawValue ampSustainParam = nullptr;
    RawValue ampReleaseParam = nullptr;
    RawValue glideTimeParam = nullptr;
    RawValue voiceCountParam = nullptr;
    RawValue voiceModeParam = nullptr;
    RawValue legatoParam = nullptr;
    RawValue noiseLevelParam = nullptr;
    RawValue noiseToneParam = nullptr;
    RawValue brulkAmountParam = nullptr;
    RawValue subLockParam = nullptr;
    RawValue subGrindParam = nullptr;
    RawValue lfoRateParam = nullptr;
    RawValue lfoWaveformParam = nullptr;
    RawValue lfoAmountParam = nullptr;
    RawValue lfoDestinationParam = nullptr;
    RawValue lfoDestination2Param = nullptr;

    // Which raw parameter value each pointer field reads, in the order they are fetched.
    struct ParameterBinding
    {
        const char* identifier;
        RawValue SynthEngine::*field;
    };
    using ParameterBindings = ParameterBinding[parameterCount];
    static const ParameterBindings& parameterBindings;

private:
    struct Renderer;

    void renderChunk (int polyphony, const LfoRouting& routing, float* first, float* second, int length) noexcept;
    bool staysSilent (int polyphony, const LfoRouting& routing) const noexcept;
    void renderSilence (float* first, float* second, int length) noexcept;
    void renderOutput (const LfoRouting& routing, float* first, float* second, int length) noexcept;
    FilterSettings filterSettingsAt (const LfoRouting& routing, int i) noexcept;
    FilterSettings filterSettingsFor (float cutoff, float keyTrack, float lfoOctaves, float resonance, float drive, float amount) noexcept;
    float applyFilterSettings (const FilterSettings& settings) noexcept;

    std::unique_ptr<Renderer> renderer;
};
