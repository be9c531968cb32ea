#pragma once

#include "engine/EngineSettings.h"
#include "engine/EngineState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// The instrument's synthesis: settings and notes in, samples out. Its state (engine/EngineState.h)
// is what the sound depends on; how a render gets through it lives in the units of engine/: the
// values a chunk shares (ChunkValues), the voices side by side (VoiceGroups, OscillatorKernels),
// the shapes (Waveshaping), the note handling (NoteHandling) and the filter (LadderLowPass).
// Nothing is allocated once the engine has been prepared.
class SynthEngine
{
public:
    // No device runs outside these rates. Beyond the highest, the lengths in samples that the
    // framework converts to int would overflow; below the lowest, phase steps would not be finite.
    static constexpr double lowestSampleRate = 1.0;
    static constexpr double highestSampleRate = 1.0e9;

    SynthEngine();
    ~SynthEngine();

    SynthEngine (const SynthEngine&) = delete;
    SynthEngine& operator= (const SynthEngine&) = delete;

    // Stores the rate (not a positive finite number means 44.1 kHz; one outside the range above is
    // limited to it), derives every ramp length from it, prepares the filter and resets.
    void prepare (double newSampleRate);

    // Silences everything: voices, filter state, noise, drift and LFO phases. Settings and ramps
    // stay as they are.
    void reset() noexcept;

    // The settings of a parameter snapshot: the ramps head for their new targets (a ramp under way
    // goes on when its target did not really change), everything else takes effect at once.
    void apply (const EngineSettings& settings) noexcept;

    // Starts a note on the voice the voicing of the settings chooses.
    void noteOn (int note) noexcept;

    // Releases every held voice playing the note.
    void noteOff (int note) noexcept;

    // Replaces samples startSample .. startSample + numSamples - 1 of the first two channels.
    void renderSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    EngineState state;

private:
    struct Renderer;

    int renderChunk (int polyphony, const LfoRouting& routing, float* first, float* second, int remaining) noexcept;
    bool staysSilent (int polyphony, const LfoRouting& routing) const noexcept;
    void renderSilence (float* first, float* second, int length) noexcept;
    void renderOutput (const LfoRouting& routing, float* first, float* second, int length) noexcept;
    FilterSettings filterSettingsAt (const LfoRouting& routing, int i) noexcept;
    FilterSettings filterSettingsFor (float cutoff, float keyTrack, float lfoOctaves, float resonance, float drive, float amount) noexcept;
    float applyFilterSettings (const FilterSettings& settings) noexcept;

    std::unique_ptr<Renderer> renderer;
};
