#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>

// One note's worth of sound: its oscillators' phases, glide ramps and amplitude envelope.
struct Voice
{
    bool active = false;
    bool released = false;
    int32_t note = -1;
    int32_t order = 0;

    double osc1Phase = 0.0;
    double osc2Phase = 0.0;
    double sub1Phase = 0.0;
    double sub2Phase = 0.0;

    double osc1NoteFrequency = 0.0;
    double osc2NoteFrequency = 0.0;
    juce::SmoothedValue<double> osc1Frequency { 0.0 };
    juce::SmoothedValue<double> osc2Frequency { 0.0 };

    juce::ADSR envelope;

    // Silences the voice; ramp lengths and envelope settings are kept.
    void clear() noexcept;
};

// Everything the instrument's sound depends on, held inline so that nothing is allocated
// once the engine has been prepared. The processor writes the fields directly.
struct SynthEngine
{
    using RawValue = std::atomic<float>*;

    static constexpr int maxVoices = 16;
    static constexpr double defaultSampleRate = 44100.0;
    static constexpr double parameterRampSeconds = 0.02;
    static constexpr double defaultGlideSeconds = 0.001;
    static constexpr uint32_t noiseSeed = 0x12345678u;
    static constexpr int middleC = 60;

    double sampleRate = defaultSampleRate;
    int32_t noteCounter = 0;
    int32_t lastNote = middleC;
    double lastOsc1Frequency = 0.0;
    double lastOsc2Frequency = 0.0;
    uint32_t noiseState = noiseSeed;
    float noiseFiltered = 0.0f;
    std::array<float, 2> driftPhase { 0.0f, 0.37f };

    int32_t osc1Waveform = 2;
    int32_t osc2Waveform = 2;
    int32_t sub1Waveform = 0;
    int32_t sub2Waveform = 0;
    int32_t osc1Octave = 0;
    int32_t osc1Semitone = 0;
    int32_t osc2Octave = 0;
    int32_t osc2Semitone = 0;

    juce::SmoothedValue<float> osc1FineRatio { 1.0f };
    juce::SmoothedValue<float> osc2FineRatio { 1.0f };
    juce::SmoothedValue<float> osc1PulseWidth { 0.5f };
    juce::SmoothedValue<float> osc2PulseWidth { 0.5f };
    juce::SmoothedValue<float> osc1Level { 0.8f };
    juce::SmoothedValue<float> osc2Level { 0.6f };
    juce::SmoothedValue<float> sub1Level { 0.4f };
    juce::SmoothedValue<float> sub2Level { 0.25f };
    juce::SmoothedValue<float> masterLevel { 0.7f };
    juce::SmoothedValue<float> noiseLevel { 0.0f };
    juce::SmoothedValue<float> noiseTone { 0.35f };
    juce::SmoothedValue<float> filterCutoff { 6000.0f };
    juce::SmoothedValue<float> filterResonance { 0.15f };
    juce::SmoothedValue<float> filterDrive { 0.1f };
    juce::SmoothedValue<float> filterKeyTrack { 0.0f };
    juce::SmoothedValue<float> brulkAmount { 0.0f };
    juce::SmoothedValue<float> subGrind { 0.0f };

    bool subLock = true;
    juce::dsp::LadderFilter<float> filter;
    std::array<Voice, maxVoices> voices;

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

    double lfoPhase = 0.0;
    int32_t lfoWaveform = 0;
    float lfoRate = 1.0f;
    float lfoAmount = 0.0f;
    int32_t lfoDestination = 0;
    int32_t lfoDestination2 = 0;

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
    static const std::array<ParameterBinding, 39> parameterBindings;

    // Stores the rate (non-positive or NaN means 44.1 kHz), derives every ramp length from it,
    // prepares the filter and resets. Parameter pointers are bound separately.
    void prepare (double newSampleRate);

    // Silences everything: voices, filter state, noise, drift and LFO phases.
    void reset() noexcept;

private:
    std::array<juce::SmoothedValue<float>*, 17> parameterRamps() noexcept;
};
