/*
 * Holds the expected parameter list for the tests, and two helpers that turn a row's numbers into
 * the normalised 0 to 1 positions a host sees. Each row gives an ID, a display name, a kind, and
 * the range, step, skew and default in plain units. normalisedDefault builds the range the row
 * describes in order to map its default; legalNormalised snaps a position to the nearest whole
 * step for the discrete kinds.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Real is the only kind that legalNormalised leaves continuous; choice, integer and toggle snap to
// whole steps.
enum class Kind { choice, integer, real, toggle };

struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    // An interval of 0 means a continuous range; a skew of 1 means a linear mapping, and a skew
    // below 1 gives more of the travel to the low end.
    float minimum, maximum, interval, skew, defaultValue;
};

// The instrument's parameter table, in host order; the tests compare the plug-in against it.
inline const ExpectedParameter parameterTable[] = {
    { "osc1_waveform",     "Osc 1 Waveform",    Kind::choice,  0, 4, 1, 1, 2 },
    { "osc1_octave",       "Osc 1 Octave",      Kind::integer, -2, 2, 1, 1, 0 },
    { "osc1_semitone",     "Osc 1 Semitone",    Kind::integer, -12, 12, 1, 1, 0 },
    { "osc1_fine",         "Osc 1 Fine",        Kind::real,    -100, 100, 0.1f, 1, 0 },
    { "osc1_pulse_width",  "Osc 1 Pulse Width", Kind::real,    0, 100, 0.1f, 1, 50 },
    { "osc1_level",        "Osc 1 Level",       Kind::real,    0, 1, 0.001f, 1, 0.8f },
    { "osc2_waveform",     "Osc 2 Waveform",    Kind::choice,  0, 4, 1, 1, 2 },
    { "osc2_octave",       "Osc 2 Octave",      Kind::integer, -2, 2, 1, 1, 0 },
    { "osc2_semitone",     "Osc 2 Semitone",    Kind::integer, -12, 12, 1, 1, 0 },
    { "osc2_fine",         "Osc 2 Fine",        Kind::real,    -100, 100, 0.1f, 1, -7 },
    { "osc2_pulse_width",  "Osc 2 Pulse Width", Kind::real,    0, 100, 0.1f, 1, 50 },
    { "osc2_level",        "Osc 2 Level",       Kind::real,    0, 1, 0.001f, 1, 0.6f },
    { "sub1_level",        "Sub 1 Level",       Kind::real,    0, 1, 0.001f, 1, 0.4f },
    { "sub2_level",        "Sub 2 Level",       Kind::real,    0, 1, 0.001f, 1, 0.25f },
    { "master_level",      "Master Level",      Kind::real,    0, 1, 0.001f, 1, 0.7f },
    { "noise_level",       "Noise Level",       Kind::real,    0, 1, 0.001f, 1, 0 },
    { "noise_tone",        "Noise Tone",        Kind::real,    0, 1, 0.001f, 1, 0.35f },
    { "filter_cutoff",     "Filter Cutoff",     Kind::real,    20, 20000, 0, 0.35f, 6000 },
    { "filter_resonance",  "Filter Resonance",  Kind::real,    0, 1, 0.001f, 1, 0.15f },
    { "filter_drive",      "Filter Drive",      Kind::real,    0, 1, 0.001f, 1, 0.1f },
    { "filter_key_track",  "Filter Key Track",  Kind::real,    0, 1, 0.001f, 1, 0 },
    { "sub1_waveform",     "Sub 1 Waveform",    Kind::integer, 0, 3, 1, 1, 0 },
    { "sub2_waveform",     "Sub 2 Waveform",    Kind::integer, 0, 3, 1, 1, 0 },
    { "amp_attack",        "Amp Attack",        Kind::real,    0.001f, 5, 0, 0.3f, 0.01f },
    { "amp_decay",         "Amp Decay",         Kind::real,    0.001f, 5, 0, 0.3f, 0.25f },
    { "amp_sustain",       "Amp Sustain",       Kind::real,    0, 1, 0.001f, 1, 0.7f },
    { "amp_release",       "Amp Release",       Kind::real,    0.001f, 10, 0, 0.3f, 0.5f },
    { "glide_time",        "Glide Time",        Kind::real,    0.001f, 5, 0, 0.3f, 0.001f },
    { "voice_count",       "Voice Count",       Kind::integer, 1, 16, 1, 1, 8 },
    { "voice_mode",        "Voice Mode",        Kind::integer, 0, 1, 1, 1, 0 },
    { "legato",            "Legato",            Kind::toggle,  0, 1, 1, 1, 0 },
    { "lfo_rate",          "LFO Rate",          Kind::real,    0.1f, 20, 0, 0.4f, 1 },
    { "lfo_waveform",      "LFO Waveform",      Kind::integer, 0, 3, 1, 1, 0 },
    { "lfo_amount",        "LFO Amount",        Kind::real,    0, 1, 0.001f, 1, 0 },
    { "lfo_destination",   "LFO Destination",   Kind::integer, 0, 5, 1, 1, 0 },
    { "lfo_destination_2", "LFO Destination 2", Kind::integer, 0, 5, 1, 1, 0 },
    { "brulk_amount",      "Brulk",             Kind::real,    0, 1, 0.001f, 1, 0 },
    { "sub_lock",          "Sub Lock",          Kind::toggle,  0, 1, 1, 1, 1 },
    { "sub_grind",         "Sub Grind",         Kind::real,    0, 1, 0.001f, 1, 0 },
};

inline float normalisedDefault (const ExpectedParameter& p)
{
    return juce::NormalisableRange<float> (p.minimum, p.maximum, p.interval, p.skew).convertTo0to1 (p.defaultValue);
}

// The normalised position of the legal value nearest the given one (whole values for discrete kinds).
inline float legalNormalised (const ExpectedParameter& p, float position)
{
    // Real positions come back unchanged, even when a real row has a non-zero interval.
    if (p.kind == Kind::real)
        return position;

    // The step count is the width of the range, which holds because every discrete row has an
    // interval of 1 and a skew of 1.
    const float steps = p.maximum - p.minimum;
    // For voice_count (1 to 16, so 15 steps), a position of 0.5 gives round(7.5) = 8, and 8/15 ≈
    // 0.533.
    return std::round (position * steps) / steps;
}
