#pragma once

#include <cstdint>

// Waveform indices shared by the oscillators, the sub-oscillators and the LFO.
enum Waveform { sine, triangle, saw, square, pulse };

// What each LFO destination index moves; 0 is "none".
enum LfoDestination { noDestination, pulseWidth1Destination, pulseWidth2Destination,
                      cutoffDestination, pitch1Destination, pitch2Destination };

struct LfoSettings
{
    float rate = 1.0f;
    int32_t waveform = sine;
    float amount = 0.0f;
    int32_t destination = noDestination;
    int32_t destination2 = noDestination;
};

// How notes take voices: up to the limit (1 to 16) in poly mode, voice 0 alone in mono mode; with
// legato, a note played while another sounds glides to its pitch (in mono mode, without a new
// attack).
struct Voicing
{
    int limit = 8;
    bool mono = false;
    bool legato = false;

    // How many voices may sound.
    int polyphony() const noexcept { return mono ? 1 : limit; }
};

// The settings that take effect at once, as the last parameter snapshot gave them.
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
    LfoSettings lfo;
};
