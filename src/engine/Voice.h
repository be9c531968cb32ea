#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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
