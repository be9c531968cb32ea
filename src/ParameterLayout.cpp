/*
 * Builds the host's parameter list from one table of rows, each a variant of four kinds:
 * continuous float, whole number, oscillator waveform choice and on/off switch.
 * createParameterLayout walks the table in order, and std::visit picks the makeParameter overload
 * for each row's kind, so the host lists parameters in exactly the table's order. A static
 * assertion ties the table's length to parameterCount, so an identifier without a row, or a row
 * too many, fails to compile. Every parameter carries the same version hint.
 */
#include "ParameterLayout.h"

#include <iterator>
#include <variant>

namespace
{
// Every parameter came with the first version of the instrument.
constexpr int parameterVersionHint = 1;

// Every parameter, of whatever kind, gets its id here, so each one is paired with the shared
// version hint.
juce::ParameterID idOf (const char* identifier)
{
    return { identifier, parameterVersionHint };
}

// A continuous parameter: the ends of its range, its step (0 lets it take any value), its skew and
// its default. A skew of 1 is linear, and below 1 it gives more of the control's travel to the low
// end: Filter Cutoff, 20 to 20000 with skew 0.35, sits at 20 + 19980 × 0.5^(1/0.35), about 2780,
// halfway along.
struct FloatRow
{
    const char* identifier;
    const char* name;
    float minimum, maximum, interval, skew, defaultValue;
};

// A whole-number parameter with an inclusive minimum and maximum, and its default.
struct IntRow
{
    const char* identifier;
    const char* name;
    int minimum, maximum, defaultValue;
};

// An oscillator's waveform: one of the oscillator shapes, Saw to begin with.
struct WaveformRow
{
    const char* identifier;
    const char* name;
};

// An on/off parameter and whether it starts on.
struct SwitchRow
{
    const char* identifier;
    const char* name;
    bool defaultValue;
};

using ParameterRow = std::variant<FloatRow, IntRow, WaveformRow, SwitchRow>;

// The position of "Saw" in oscillatorWaveforms (Sine 0, Triangle 1, Saw 2), which is the default
// of every WaveformRow. Reordering that list must move this index with it.
constexpr int sawIndex = 2;

// The highest index of a list of items, the top of its parameter's range.
constexpr int lastOf (int itemCount) { return itemCount - 1; }

using namespace ParamChoices;

// In the order the host lists them.
const ParameterRow parameterRows[] = {
    WaveformRow { ParamID::osc1Waveform,    "Osc 1 Waveform" },
    IntRow      { ParamID::osc1Octave,      "Osc 1 Octave",      -2, 2, 0 },
    IntRow      { ParamID::osc1Semitone,    "Osc 1 Semitone",    -12, 12, 0 },
    FloatRow    { ParamID::osc1Fine,        "Osc 1 Fine",        -100.0f, 100.0f, 0.1f, 1.0f, 0.0f },
    FloatRow    { ParamID::osc1PulseWidth,  "Osc 1 Pulse Width", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f },
    FloatRow    { ParamID::osc1Level,       "Osc 1 Level",       0.0f, 1.0f, 0.001f, 1.0f, 0.8f },

    WaveformRow { ParamID::osc2Waveform,    "Osc 2 Waveform" },
    IntRow      { ParamID::osc2Octave,      "Osc 2 Octave",      -2, 2, 0 },
    IntRow      { ParamID::osc2Semitone,    "Osc 2 Semitone",    -12, 12, 0 },
    FloatRow    { ParamID::osc2Fine,        "Osc 2 Fine",        -100.0f, 100.0f, 0.1f, 1.0f, -7.0f },
    FloatRow    { ParamID::osc2PulseWidth,  "Osc 2 Pulse Width", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f },
    FloatRow    { ParamID::osc2Level,       "Osc 2 Level",       0.0f, 1.0f, 0.001f, 1.0f, 0.6f },

    FloatRow    { ParamID::sub1Level,       "Sub 1 Level",       0.0f, 1.0f, 0.001f, 1.0f, 0.4f },
    FloatRow    { ParamID::sub2Level,       "Sub 2 Level",       0.0f, 1.0f, 0.001f, 1.0f, 0.25f },
    FloatRow    { ParamID::masterLevel,     "Master Level",      0.0f, 1.0f, 0.001f, 1.0f, 0.7f },
    FloatRow    { ParamID::noiseLevel,      "Noise Level",       0.0f, 1.0f, 0.001f, 1.0f, 0.0f },
    FloatRow    { ParamID::noiseTone,       "Noise Tone",        0.0f, 1.0f, 0.001f, 1.0f, 0.35f },

    FloatRow    { ParamID::filterCutoff,    "Filter Cutoff",     20.0f, 20000.0f, 0.0f, 0.35f, 6000.0f },
    FloatRow    { ParamID::filterResonance, "Filter Resonance",  0.0f, 1.0f, 0.001f, 1.0f, 0.15f },
    FloatRow    { ParamID::filterDrive,     "Filter Drive",      0.0f, 1.0f, 0.001f, 1.0f, 0.1f },
    FloatRow    { ParamID::filterKeyTrack,  "Filter Key Track",  0.0f, 1.0f, 0.001f, 1.0f, 0.0f },

    IntRow      { ParamID::sub1Waveform,    "Sub 1 Waveform",    0, lastOf (subWaveformCount), 0 },
    IntRow      { ParamID::sub2Waveform,    "Sub 2 Waveform",    0, lastOf (subWaveformCount), 0 },

    FloatRow    { ParamID::ampAttack,       "Amp Attack",        0.001f, 5.0f, 0.0f, 0.3f, 0.01f },
    FloatRow    { ParamID::ampDecay,        "Amp Decay",         0.001f, 5.0f, 0.0f, 0.3f, 0.25f },
    FloatRow    { ParamID::ampSustain,      "Amp Sustain",       0.0f, 1.0f, 0.001f, 1.0f, 0.7f },
    FloatRow    { ParamID::ampRelease,      "Amp Release",       0.001f, 10.0f, 0.0f, 0.3f, 0.5f },
    FloatRow    { ParamID::glideTime,       "Glide Time",        0.001f, 5.0f, 0.0f, 0.3f, 0.001f },

    IntRow      { ParamID::voiceCount,      "Voice Count",       1, 16, 8 },
    IntRow      { ParamID::voiceMode,       "Voice Mode",        0, lastOf (countOf (voiceModes)), 0 },
    SwitchRow   { ParamID::legato,          "Legato",            false },

    FloatRow    { ParamID::lfoRate,         "LFO Rate",          0.1f, 20.0f, 0.0f, 0.4f, 1.0f },
    IntRow      { ParamID::lfoWaveform,     "LFO Waveform",      0, lastOf (lfoWaveformCount), 0 },
    FloatRow    { ParamID::lfoAmount,       "LFO Amount",        0.0f, 1.0f, 0.001f, 1.0f, 0.0f },
    IntRow      { ParamID::lfoDestination,  "LFO Destination",   0, lastOf (countOf (lfoDestinations)), 0 },
    IntRow      { ParamID::lfoDestination2, "LFO Destination 2", 0, lastOf (countOf (lfoDestinations)), 0 },

    FloatRow    { ParamID::brulkAmount,     "Brulk",             0.0f, 1.0f, 0.001f, 1.0f, 0.0f },
    SwitchRow   { ParamID::subLock,         "Sub Lock",          true },
    FloatRow    { ParamID::subGrind,        "Sub Grind",         0.0f, 1.0f, 0.001f, 1.0f, 0.0f },
};

// The table is sized by its rows, so this catches a row left out or added beyond the 39
// identifiers.
static_assert (std::size (parameterRows) == parameterCount, "one row per parameter identifier");

// The final false leaves the range's symmetric skew off, so the skew bends the range from its
// minimum rather than from its centre.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const FloatRow& s)
{
    return std::make_unique<juce::AudioParameterFloat> (
        idOf (s.identifier), s.name,
        juce::NormalisableRange<float> (s.minimum, s.maximum, s.interval, s.skew, false),
        s.defaultValue);
}

// Both ends are included: Voice Count, 1 to 16, offers sixteen values.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const IntRow& s)
{
    return std::make_unique<juce::AudioParameterInt> (idOf (s.identifier), s.name, s.minimum, s.maximum, s.defaultValue);
}

// The items are the same list the editor's selectors show, so a stored index i always means
// oscillatorWaveforms[i]. Each waveform row starts at Saw, whatever its name.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const WaveformRow& s)
{
    const juce::StringArray items (oscillatorWaveforms, countOf (oscillatorWaveforms));
    return std::make_unique<juce::AudioParameterChoice> (idOf (s.identifier), s.name, items, sawIndex);
}

// The switch's default comes from its row: Sub Lock starts on, Legato off.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const SwitchRow& s)
{
    return std::make_unique<juce::AudioParameterBool> (idOf (s.identifier), s.name, s.defaultValue);
}
} // namespace

// Every makeParameter overload returns the same pointer type, which std::visit needs. The layout
// takes each parameter as the loop creates it, in table order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : parameterRows)
        layout.add (std::visit ([] (const auto& s) { return makeParameter (s); }, row));

    return layout;
}
