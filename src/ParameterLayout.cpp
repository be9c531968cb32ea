#include "ParameterLayout.h"

namespace
{
// Identifiers are stored in saved states and hosts derive parameter ids from them: never change one.
constexpr int parameterVersionHint = 1;

juce::ParameterID idOf (const char* identifier)
{
    return { identifier, parameterVersionHint };
}

struct FloatSpec
{
    const char* identifier;
    const char* name;
    float minimum, maximum, interval, skew, defaultValue;
};

struct IntSpec
{
    const char* identifier;
    const char* name;
    int minimum, maximum, defaultValue;
};

const juce::StringArray oscillatorWaveforms { "Sine", "Triangle", "Saw", "Square", "Pulse" };
constexpr int sawIndex = 2;

class LayoutBuilder
{
public:
    void add (const FloatSpec& s)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            idOf (s.identifier), s.name,
            juce::NormalisableRange<float> (s.minimum, s.maximum, s.interval, s.skew, false),
            s.defaultValue));
    }

    void add (const IntSpec& s)
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (idOf (s.identifier), s.name,
                                                               s.minimum, s.maximum, s.defaultValue));
    }

    void addWaveform (const char* identifier, const char* name)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (idOf (identifier), name,
                                                                  oscillatorWaveforms, sawIndex));
    }

    void addSwitch (const char* identifier, const char* name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (idOf (identifier), name, defaultValue));
    }

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    LayoutBuilder b;

    b.addWaveform ("osc1_waveform", "Osc 1 Waveform");
    b.add (IntSpec   { "osc1_octave",       "Osc 1 Octave",      -2, 2, 0 });
    b.add (IntSpec   { "osc1_semitone",     "Osc 1 Semitone",    -12, 12, 0 });
    b.add (FloatSpec { "osc1_fine",         "Osc 1 Fine",        -100.0f, 100.0f, 0.1f, 1.0f, 0.0f });
    b.add (FloatSpec { "osc1_pulse_width",  "Osc 1 Pulse Width", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f });
    b.add (FloatSpec { "osc1_level",        "Osc 1 Level",       0.0f, 1.0f, 0.001f, 1.0f, 0.8f });

    b.addWaveform ("osc2_waveform", "Osc 2 Waveform");
    b.add (IntSpec   { "osc2_octave",       "Osc 2 Octave",      -2, 2, 0 });
    b.add (IntSpec   { "osc2_semitone",     "Osc 2 Semitone",    -12, 12, 0 });
    b.add (FloatSpec { "osc2_fine",         "Osc 2 Fine",        -100.0f, 100.0f, 0.1f, 1.0f, -7.0f });
    b.add (FloatSpec { "osc2_pulse_width",  "Osc 2 Pulse Width", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f });
    b.add (FloatSpec { "osc2_level",        "Osc 2 Level",       0.0f, 1.0f, 0.001f, 1.0f, 0.6f });

    b.add (FloatSpec { "sub1_level",        "Sub 1 Level",       0.0f, 1.0f, 0.001f, 1.0f, 0.4f });
    b.add (FloatSpec { "sub2_level",        "Sub 2 Level",       0.0f, 1.0f, 0.001f, 1.0f, 0.25f });
    b.add (FloatSpec { "master_level",      "Master Level",      0.0f, 1.0f, 0.001f, 1.0f, 0.7f });
    b.add (FloatSpec { "noise_level",       "Noise Level",       0.0f, 1.0f, 0.001f, 1.0f, 0.0f });
    b.add (FloatSpec { "noise_tone",        "Noise Tone",        0.0f, 1.0f, 0.001f, 1.0f, 0.35f });

    b.add (FloatSpec { "filter_cutoff",     "Filter Cutoff",     20.0f, 20000.0f, 0.0f, 0.35f, 6000.0f });
    b.add (FloatSpec { "filter_resonance",  "Filter Resonance",  0.0f, 1.0f, 0.001f, 1.0f, 0.15f });
    b.add (FloatSpec { "filter_drive",      "Filter Drive",      0.0f, 1.0f, 0.001f, 1.0f, 0.1f });
    b.add (FloatSpec { "filter_key_track",  "Filter Key Track",  0.0f, 1.0f, 0.001f, 1.0f, 0.0f });

    b.add (IntSpec   { "sub1_waveform",     "Sub 1 Waveform",    0, 3, 0 });
    b.add (IntSpec   { "sub2_waveform",     "Sub 2 Waveform",    0, 3, 0 });

    b.add (FloatSpec { "amp_attack",        "Amp Attack",        0.001f, 5.0f, 0.0f, 0.3f, 0.01f });
    b.add (FloatSpec { "amp_decay",         "Amp Decay",         0.001f, 5.0f, 0.0f, 0.3f, 0.25f });
    b.add (FloatSpec { "amp_sustain",       "Amp Sustain",       0.0f, 1.0f, 0.001f, 1.0f, 0.7f });
    b.add (FloatSpec { "amp_release",       "Amp Release",       0.001f, 10.0f, 0.0f, 0.3f, 0.5f });
    b.add (FloatSpec { "glide_time",        "Glide Time",        0.001f, 5.0f, 0.0f, 0.3f, 0.001f });

    b.add (IntSpec   { "voice_count",       "Voice Count",       1, 16, 8 });
    b.add (IntSpec   { "voice_mode",        "Voice Mode",        0, 1, 0 });
    b.addSwitch ("legato", "Legato", false);

    b.add (FloatSpec { "lfo_rate",          "LFO Rate",          0.1f, 20.0f, 0.0f, 0.4f, 1.0f });
    b.add (IntSpec   { "lfo_waveform",      "LFO Waveform",      0, 3, 0 });
    b.add (FloatSpec { "lfo_amount",        "LFO Amount",        0.0f, 1.0f, 0.001f, 1.0f, 0.0f });
    b.add (IntSpec   { "lfo_destination",   "LFO Destination",   0, 5, 0 });
    b.add (IntSpec   { "lfo_destination_2", "LFO Destination 2", 0, 5, 0 });

    b.add (FloatSpec { "brulk_amount",      "Brulk",             0.0f, 1.0f, 0.001f, 1.0f, 0.0f });
    b.addSwitch ("sub_lock", "Sub Lock", true);
    b.add (FloatSpec { "sub_grind",         "Sub Grind",         0.0f, 1.0f, 0.001f, 1.0f, 0.0f });

    return std::move (b.layout);
}
