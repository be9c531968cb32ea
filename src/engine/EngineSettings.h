#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>

inline constexpr int maxVoices = 16;

// Waveform indices shared by the oscillators, the sub-oscillators and the LFO.
enum Waveform { sine, triangle, saw, square, pulse };

// What each LFO destination index moves; 0 is "none".
enum LfoDestination { noDestination, pulseWidth1Destination, pulseWidth2Destination,
                      cutoffDestination, pitch1Destination, pitch2Destination };

// The continuous settings that reach the sound through linear ramps of 20 ms, in the order in
// which a render takes their values.
enum class Ramp
{
    osc1FineRatio, osc2FineRatio, osc1PulseWidth, osc2PulseWidth, osc1Level, osc2Level, sub1Level, sub2Level,
    masterLevel, noiseLevel, noiseTone, filterCutoff, filterResonance, filterDrive, filterKeyTrack,
    brulkAmount, subGrind
};

inline constexpr int rampCount = (int) Ramp::subGrind + 1;

struct LfoSettings
{
    float rate = 1.0f;
    int32_t waveform = sine;
    float amount = 0.0f;
    int32_t destination = noDestination;
    int32_t destination2 = noDestination;
};

// How notes take voices: up to the limit (1 to 16 voices) in poly mode, voice 0 alone in mono mode; with
// legato, a note played while another sounds glides to its pitch (in mono mode, without a new
// attack).
struct Voicing
{
    int limit = 8;
    bool mono = false;
    bool legato = false;

    // How many voices may sound.
    int polyphony() const noexcept { return mono ? 1 : std::clamp (limit, 1, maxVoices); }
};

// Everything the parameters set, in the engine's own units, as one snapshot gives it: the engine
// takes a snapshot between blocks. The defaults are the engine's settings before any snapshot.
struct EngineSettings
{
    int32_t osc1Waveform = saw;
    int32_t osc2Waveform = saw;
    int32_t sub1Waveform = sine;
    int32_t sub2Waveform = sine;
    int32_t osc1Octave = 0;
    int32_t osc1Semitone = 0;
    int32_t osc2Octave = 0;
    int32_t osc2Semitone = 0;
    bool subLock = true;

    // What each ramp heads for, in its own unit: a frequency ratio, a fraction of the cycle, a
    // level, hertz.
    std::array<float, rampCount> rampTargets { 1.0f, 1.0f, 0.5f, 0.5f, 0.8f, 0.6f, 0.4f, 0.25f, 0.7f, 0.0f,
                                               0.35f, 6000.0f, 0.15f, 0.1f, 0.0f, 0.0f, 0.0f };

    // Every voice's amplitude envelope.
    juce::ADSR::Parameters envelope;

    // How long a glide takes from one note's pitch to the next.
    double glideSeconds = 0.001;

    Voicing voicing;
    LfoSettings lfo;

    float& rampTarget (Ramp ramp) noexcept { return rampTargets[(size_t) ramp]; }
    float rampTarget (Ramp ramp) const noexcept { return rampTargets[(size_t) ramp]; }
};
