/*
 * Converts the parameters' raw values into the engine's settings once per block. A table of
 * readings, one per identifier, pairs each identifier with a function that writes its converted
 * value into one field of EngineSettings. bind looks up each identifier's atomic raw value and
 * stores the pointer at the same index as its reading. take then walks the pointers and the
 * readings side by side, reading each atomic once. The settings persist between calls, so a value
 * take skips keeps the previous block's setting, and before bind every pointer is null and take
 * changes nothing.
 */
#include "ParameterSnapshot.h"

#include "ExactlyEqual.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
// Octave and semitone values are bounded by their parameters; this limit only keeps the
// conversion to an integer defined.
constexpr int discreteLimit = 1 << 20;
// Ranges follow the lists' lengths: five waveforms give indices 0 to 4, and six destinations give
// 0 to 5.
constexpr int waveformCount = ParamChoices::countOf (ParamChoices::oscillatorWaveforms);
constexpr int lfoDestinationCount = ParamChoices::countOf (ParamChoices::lfoDestinations);
using ParamChoices::subWaveformCount, ParamChoices::lfoWaveformCount;

// There are 1200 cents per octave, so Osc 2's default of -7 gives 2^(-7/1200), about 0.99597, and
// +100 gives about 1.0595.
float fineTuneRatio (float cents) { return std::pow (2.0f, cents / 1200.0f); }
// The pulse-width parameters run 0 to 100, so their default of 50 becomes 0.5.
float percentToFraction (float percent) { return percent * 0.01f; }

// A switch stored as a whole number: on when it rounds to 1.
bool isOne (float value) { return exactlyEqual (std::round (value), 1.0f); }

// Where each parameter's raw value goes, and how it is converted on the way.
struct Reading
{
    const char* identifier;
    // Each lambda in the table captures nothing, so it converts to this plain function pointer.
    void (*read) (EngineSettings&, float);
};

using S = EngineSettings;

// Sized by its rows: with a row too few or too many it fits neither the assertion nor the member.
const Reading readings[] = {
    { ParamID::osc1Waveform,    [] (S& s, float v) { s.osc1Waveform = discreteValue (v, 0, waveformCount - 1); } },
    { ParamID::osc1Octave,      [] (S& s, float v) { s.osc1Octave = discreteValue (v, -discreteLimit, discreteLimit); } },
    { ParamID::osc1Semitone,    [] (S& s, float v) { s.osc1Semitone = discreteValue (v, -discreteLimit, discreteLimit); } },
    { ParamID::osc1Fine,        [] (S& s, float v) { s.rampTarget (Ramp::osc1FineRatio) = fineTuneRatio (v); } },
    { ParamID::osc1PulseWidth,  [] (S& s, float v) { s.rampTarget (Ramp::osc1PulseWidth) = percentToFraction (v); } },
    { ParamID::osc1Level,       [] (S& s, float v) { s.rampTarget (Ramp::osc1Level) = v; } },
    { ParamID::osc2Waveform,    [] (S& s, float v) { s.osc2Waveform = discreteValue (v, 0, waveformCount - 1); } },
    { ParamID::osc2Octave,      [] (S& s, float v) { s.osc2Octave = discreteValue (v, -discreteLimit, discreteLimit); } },
    { ParamID::osc2Semitone,    [] (S& s, float v) { s.osc2Semitone = discreteValue (v, -discreteLimit, discreteLimit); } },
    { ParamID::osc2Fine,        [] (S& s, float v) { s.rampTarget (Ramp::osc2FineRatio) = fineTuneRatio (v); } },
    { ParamID::osc2PulseWidth,  [] (S& s, float v) { s.rampTarget (Ramp::osc2PulseWidth) = percentToFraction (v); } },
    { ParamID::osc2Level,       [] (S& s, float v) { s.rampTarget (Ramp::osc2Level) = v; } },
    { ParamID::sub1Level,       [] (S& s, float v) { s.rampTarget (Ramp::sub1Level) = v; } },
    { ParamID::sub2Level,       [] (S& s, float v) { s.rampTarget (Ramp::sub2Level) = v; } },
    { ParamID::masterLevel,     [] (S& s, float v) { s.rampTarget (Ramp::masterLevel) = v; } },
    { ParamID::noiseLevel,      [] (S& s, float v) { s.rampTarget (Ramp::noiseLevel) = v; } },
    { ParamID::noiseTone,       [] (S& s, float v) { s.rampTarget (Ramp::noiseTone) = v; } },
    { ParamID::filterCutoff,    [] (S& s, float v) { s.rampTarget (Ramp::filterCutoff) = v; } },
    { ParamID::filterResonance, [] (S& s, float v) { s.rampTarget (Ramp::filterResonance) = v; } },
    { ParamID::filterDrive,     [] (S& s, float v) { s.rampTarget (Ramp::filterDrive) = v; } },
    { ParamID::filterKeyTrack,  [] (S& s, float v) { s.rampTarget (Ramp::filterKeyTrack) = v; } },
    { ParamID::sub1Waveform,    [] (S& s, float v) { s.sub1Waveform = discreteValue (v, 0, subWaveformCount - 1); } },
    { ParamID::sub2Waveform,    [] (S& s, float v) { s.sub2Waveform = discreteValue (v, 0, subWaveformCount - 1); } },
    { ParamID::ampAttack,       [] (S& s, float v) { s.envelope.attack = v; } },
    { ParamID::ampDecay,        [] (S& s, float v) { s.envelope.decay = v; } },
    { ParamID::ampSustain,      [] (S& s, float v) { s.envelope.sustain = v; } },
    { ParamID::ampRelease,      [] (S& s, float v) { s.envelope.release = v; } },
    { ParamID::glideTime,       [] (S& s, float v) { s.glideSeconds = (double) v; } },
    { ParamID::voiceCount,      [] (S& s, float v) { s.voicing.limit = discreteValue (v, 1, maxVoices); } },
    { ParamID::voiceMode,       [] (S& s, float v) { s.voicing.mono = isOne (v); } },
    { ParamID::legato,          [] (S& s, float v) { s.voicing.legato = isOne (v); } },
    { ParamID::lfoRate,         [] (S& s, float v) { s.lfo.rate = v; } },
    { ParamID::lfoWaveform,     [] (S& s, float v) { s.lfo.waveform = discreteValue (v, 0, lfoWaveformCount - 1); } },
    { ParamID::lfoAmount,       [] (S& s, float v) { s.lfo.amount = v; } },
    { ParamID::lfoDestination,  [] (S& s, float v) { s.lfo.destination = discreteValue (v, 0, lfoDestinationCount - 1); } },
    { ParamID::lfoDestination2, [] (S& s, float v) { s.lfo.destination2 = discreteValue (v, 0, lfoDestinationCount - 1); } },
    { ParamID::brulkAmount,     [] (S& s, float v) { s.rampTarget (Ramp::brulkAmount) = v; } },
    { ParamID::subLock,         [] (S& s, float v) { s.subLock = v >= 0.5f; } },
    { ParamID::subGrind,        [] (S& s, float v) { s.rampTarget (Ramp::subGrind) = v; } },
};

// bind pairs readings[i] with rawValues[i], whose array has parameterCount slots. The rows need
// not follow the layout's order, because each identifier is looked up by name.
static_assert (std::size (readings) == parameterCount, "one reading per parameter identifier");
} // namespace

// Halves round away from zero, so 2.5 gives 3 and -0.5 gives -1. A waveform value of 7.2 rounds to
// 7 and is held at 4.
int discreteValue (float value, int lowest, int highest) noexcept
{
    const auto rounded = std::round (value);

    // Written as a negated >= so that NaN, which fails every comparison, lands here and gives
    // lowest.
    if (! (rounded >= (float) lowest))
        return lowest;

    // The cast to int only happens once rounded lies within [lowest, highest], where it is
    // defined.
    return rounded > (float) highest ? highest : (int) rounded;
}

void ParameterSnapshot::bind (juce::AudioProcessorValueTreeState& parameters)
{
    // getRawParameterValue gives null for an identifier the tree lacks, and take skips such a
    // slot.
    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = parameters.getRawParameterValue (readings[i].identifier);

    bound = true;
}

// Each atomic is loaded once, so a value the host changes mid-read cannot reach a setting in two
// different states.
const EngineSettings& ParameterSnapshot::take() noexcept
{
    for (size_t i = 0; i < rawValues.size(); ++i)
    {
        if (rawValues[i] == nullptr)
            continue;

        // Skipping non-finite values keeps NaN and infinity out of every conversion, including pow
        // and the plain copies into the envelope and LFO.
        if (const auto value = rawValues[i]->load(); std::isfinite (value))
            readings[i].read (settings, value);
    }

    // The reference is to the member itself, which the next take overwrites.
    return settings;
}
