#include "SynthEngine.h"

#include "ExactlyEqual.h"
#include "engine/ChunkValues.h"
#include "engine/NoteHandling.h"
#include "engine/VoiceGroups.h"

#include <algorithm>
#include <cmath>

namespace
{
// Sized by its rows: with a row too few or too many it fits neither the assertion nor the member.
const SynthEngine::ParameterBinding bindingRows[] = {
    { ParamID::osc1Waveform,    &SynthEngine::osc1WaveformParam },
    { ParamID::osc1Octave,      &SynthEngine::osc1OctaveParam },
    { ParamID::osc1Semitone,    &SynthEngine::osc1SemitoneParam },
    { ParamID::osc1Fine,        &SynthEngine::osc1FineParam },
    { ParamID::osc1PulseWidth,  &SynthEngine::osc1PulseWidthParam },
    { ParamID::osc1Level,       &SynthEngine::osc1LevelParam },
    { ParamID::osc2Waveform,    &SynthEngine::osc2WaveformParam },
    { ParamID::osc2Octave,      &SynthEngine::osc2OctaveParam },
    { ParamID::osc2Semitone,    &SynthEngine::osc2SemitoneParam },
    { ParamID::osc2Fine,        &SynthEngine::osc2FineParam },
    { ParamID::osc2PulseWidth,  &SynthEngine::osc2PulseWidthParam },
    { ParamID::osc2Level,       &SynthEngine::osc2LevelParam },
    { ParamID::sub1Level,       &SynthEngine::sub1LevelParam },
    { ParamID::sub2Level,       &SynthEngine::sub2LevelParam },
    { ParamID::masterLevel,     &SynthEngine::masterLevelParam },
    { ParamID::sub1Waveform,    &SynthEngine::sub1WaveformParam },
    { ParamID::sub2Waveform,    &SynthEngine::sub2WaveformParam },
    { ParamID::filterCutoff,    &SynthEngine::filterCutoffParam },
    { ParamID::filterResonance, &SynthEngine::filterResonanceParam },
    { ParamID::filterDrive,     &SynthEngine::filterDriveParam },
    { ParamID::filterKeyTrack,  &SynthEngine::filterKeyTrackParam },
    { ParamID::ampAttack,       &SynthEngine::ampAttackParam },
    { ParamID::ampDecay,        &SynthEngine::ampDecayParam },
    { ParamID::ampSustain,      &SynthEngine::ampSustainParam },
    { ParamID::ampRelease,      &SynthEngine::ampReleaseParam },
    { ParamID::glideTime,       &SynthEngine::glideTimeParam },
    { ParamID::voiceCount,      &SynthEngine::voiceCountParam },
    { ParamID::voiceMode,       &SynthEngine::voiceModeParam },
    { ParamID::legato,          &SynthEngine::legatoParam },
    { ParamID::noiseLevel,      &SynthEngine::noiseLevelParam },
    { ParamID::noiseTone,       &SynthEngine::noiseToneParam },
    { ParamID::brulkAmount,     &SynthEngine::brulkAmountParam },
    { ParamID::subLock,         &SynthEngine::subLockParam },
    { ParamID::subGrind,        &SynthEngine::subGrindParam },
    { ParamID::lfoRate,         &SynthEngine::lfoRateParam },
    { ParamID::lfoWaveform,     &SynthEngine::lfoWaveformParam },
    { ParamID::lfoAmount,       &SynthEngine::lfoAmountParam },
    { ParamID::lfoDestination,  &SynthEngine::lfoDestinationParam },
    { ParamID::lfoDestination2, &SynthEngine::lfoDestination2Param },
};

static_assert (std::size (bindingRows) == parameterCount, "one binding per parameter identifier");

constexpr double defaultGlideSeconds = 0.001;
constexpr float outputHeadroom = 0.25f;
constexpr int fallbackVoiceCount = 8;

float readOr (SynthEngine::RawValue value, float fallback) noexcept
{
    return value != nullptr ? value->load() : fallback;
}

// The output stage's last step: the master level and the fixed headroom.
float outputSample (float master, float filtered) noexcept
{
    return master * filtered * outputHeadroom;
}

// The same sample in both channels.
void writeOutput (float* first, float* second, int i, float out) noexcept
{
    if (first != nullptr)
        first[i] = out;

    if (second != nullptr)
        second[i] = out;
}
} // namespace

const SynthEngine::ParameterBindings& SynthEngine::parameterBindings = bindingRows;

// The render's work space: the values a chunk shares, the voice groups' own, the voices' sum.
struct SynthEngine::Renderer
{
    ChunkValues values;
    VoiceGroups groups;
    std::array<float, chunkLength> voiceSum {};
};

SynthEngine::SynthEngine() : renderer (std::make_unique<Renderer>()) {}

SynthEngine::~SynthEngine() = default;

//==============================================================================
void SynthEngine::prepare (double newSampleRate)
{
    state.sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0
                         ? std::clamp (newSampleRate, lowestSampleRate, highestSampleRate)
                         : defaultSampleRate;
    state.glideSteps = (int) std::floor (state.sampleRate * defaultGlideSeconds);

    for (auto& voice : state.voices)
    {
        voice.envelope.setSampleRate (state.sampleRate);
        voice.osc1Frequency.reset (state.glideSteps);
        voice.osc2Frequency.reset (state.glideSteps);
    }

    state.ramps.prepare (state.sampleRate);
    state.filter.prepare (state.sampleRate);
    renderer->values.forget();
    reset();
}

void SynthEngine::reset() noexcept
{
    state.notes = {};
    state.noise = {};
    state.drift = {};
    state.lfo = {};

    for (auto& voice : state.voices)
        voice.clear();

    state.filter.reset();
}

//==============================================================================
int SynthEngine::discreteValue (float value, int lowest, int highest) noexcept
{
    const auto rounded = std::round (value);

    if (! (rounded >= (float) lowest))
        return lowest;

    return rounded > (float) highest ? highest : (int) rounded;
}

int SynthEngine::voiceLimit() const noexcept
{
    return discreteValue (readOr (voiceCountParam, (float) fallbackVoiceCount), 1, maxVoices);
}

bool SynthEngine::monoMode() const noexcept
{
    return voiceModeParam != nullptr && exactlyEqual (std::round (voiceModeParam->load()), 1.0f);
}

bool SynthEngine::legatoOn() const noexcept
{
    return legatoParam != nullptr && exactlyEqual (std::round (legatoParam->load()), 1.0f);
}

void SynthEngine::noteOn (int note, int limit, bool mono) noexcept
{
    startNote (state, note, { limit, mono, legatoOn() });
}

void SynthEngine::noteOff (int note) noexcept
{
    releaseNote (state, note);
}

//==============================================================================
void SynthEngine::renderSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    const auto channels = buffer.getNumChannels();
    auto* first = channels > 0 ? buffer.getWritePointer (0, startSample) : nullptr;
    auto* second = channels > 1 ? buffer.getWritePointer (1, startSample) : nullptr;

    const auto polyphony = monoMode() ? 1 : voiceLimit();

    for (size_t i = (size_t) polyphony; i < state.voices.size(); ++i)
        state.voices[i].clear();

    const LfoRouting routing (state.settings.lfo);

    for (int done = 0; done < numSamples; done += chunkLength)
    {
        const auto at = [done] (float* channel) { return channel != nullptr ? channel + done : nullptr; };
        renderChunk (polyphony, routing, at (first), at (second), std::min (chunkLength, numSamples - done));
    }
}

// First the values that every voice and the output stage read, then each voice through the whole
// chunk, then the output stage sample by sample.
void SynthEngine::renderChunk (int polyphony, const LfoRouting& routing, float* first, float* second, int length) noexcept
{
    if (staysSilent (polyphony, routing))
        return renderSilence (first, second, length);

    auto& r = *renderer;
    r.values.fill (state, routing, length);
    std::fill_n (r.voiceSum.begin(), length, 0.0f);
    r.groups.render (state, r.values, polyphony, r.voiceSum.data(), length);
    renderOutput (routing, first, second, length);
}

//==============================================================================
// The output is exactly +0 times the master level through a chunk in which no voice sounds, the
// noise level rests at 0 and the filter holds silence with nothing moving its settings: the noise
// then adds a zero to the empty sum of the voices, the summed-signal shaper turns +0 into +0 and the
// filter, fed +0, keeps its state and gives +0.
bool SynthEngine::staysSilent (int polyphony, const LfoRouting& routing) const noexcept
{
    const auto& ramps = state.ramps;
    const auto atRest = [&ramps] (Ramp ramp) { return ! ramps[ramp].isSmoothing(); };
    const auto voiceSounds = std::any_of (state.voices.begin(), state.voices.begin() + polyphony, [] (const Voice& v) { return v.active; });
    const auto filterInputsRest = atRest (Ramp::filterCutoff) && atRest (Ramp::filterKeyTrack) && atRest (Ramp::filterResonance)
                                  && atRest (Ramp::filterDrive) && atRest (Ramp::brulkAmount)
                                  && ! (routing.cutoff > 0.0f && Lfo::heard (state.settings.lfo, routing, state.lfo.phase));

    return ! voiceSounds && atRest (Ramp::noiseLevel) && exactlyEqual (ramps[Ramp::noiseLevel].getTargetValue(), 0.0f)
           && filterInputsRest && state.filter.holdsSilence();
}

// Only what a later sound hears moves, each piece by the same advance as in a sounding chunk: the
// ramps, the LFO's and the drift's phases, the filter's settings and their ramps, the noise
// generator and its tone filter.
void SynthEngine::renderSilence (float* first, float* second, int length) noexcept
{
    auto& values = renderer->values;
    values.takeRamps (state.ramps, length);
    values.advanceLfo (state, length);
    values.advanceDrift (state, clampUnit (values.ramp (Ramp::brulkAmount)[0]), length);

    // No LFO moves the cutoff: its term is 0, as the silent LFO's output.
    applyFilterSettings (filterSettingsFor (values.ramp (Ramp::filterCutoff)[0], values.ramp (Ramp::filterKeyTrack)[0], 0.0f,
                                            values.ramp (Ramp::filterResonance)[0], values.ramp (Ramp::filterDrive)[0],
                                            values.ramp (Ramp::brulkAmount)[0]));
    state.filter.advance (length);

    values.fillNoiseCoefficients (state.sampleRate, length);
    const auto& coefficients = values.noiseCoefficient;

    if (coefficients.steady)
        state.noise.advance (coefficients[0], length);
    else
        state.noise.advance (coefficients.values.data(), length);

    const auto& master = values.ramp (Ramp::masterLevel);

    for (int i = 0; i < length; ++i)
        writeOutput (first, second, i, outputSample (master[i], 0.0f));
}

//==============================================================================
void SynthEngine::renderOutput (const LfoRouting& routing, float* first, float* second, int length) noexcept
{
    const auto& values = renderer->values;
    const auto& sum = renderer->voiceSum;
    const auto& noiseLevel = values.ramp (Ramp::noiseLevel);
    const auto& master = values.ramp (Ramp::masterLevel);

    // Steady inputs give the filter the same settings at every sample: they are set once.
    const auto filterSteady = values.ramp (Ramp::filterCutoff).steady && values.ramp (Ramp::filterKeyTrack).steady
                              && values.lfoOutput.steady && values.ramp (Ramp::filterResonance).steady
                              && values.ramp (Ramp::filterDrive).steady && values.ramp (Ramp::brulkAmount).steady;

    auto compensation = filterSteady ? applyFilterSettings (filterSettingsAt (routing, 0)) : 0.0f;
    NoiseSource::Run noise (state.noise);

    for (int i = 0; i < length; ++i)
    {
        const auto mix = values.mixShaper[i] (sum[(size_t) i] + noise.next (values.noiseCoefficient[i]) * noiseLevel[i]);

        if (! filterSteady)
            compensation = applyFilterSettings (filterSettingsAt (routing, i));

        writeOutput (first, second, i, outputSample (master[i], state.filter.processSample (mix) * compensation));
    }
}

FilterSettings SynthEngine::filterSettingsAt (const LfoRouting& routing, int i) noexcept
{
    const auto& values = renderer->values;
    return filterSettingsFor (values.ramp (Ramp::filterCutoff)[i], values.ramp (Ramp::filterKeyTrack)[i],
                              2.0f * values.lfoOutput[i] * routing.cutoff, values.ramp (Ramp::filterResonance)[i],
                              values.ramp (Ramp::filterDrive)[i], values.ramp (Ramp::brulkAmount)[i]);
}

// The power of two is only taken again when its exponent moves.
FilterSettings SynthEngine::filterSettingsFor (float cutoff, float keyTrack, float lfoOctaves,
                                               float resonance, float drive, float amount) noexcept
{
    const auto octaves = cutoffOctaves (state.notes.lastNote, keyTrack, lfoOctaves);
    return { limitCutoff (cutoff * renderer->values.cutoffFactor (octaves)), clampUnit (resonance), filterDriveFor (drive, amount) };
}

// Returns the drive's level compensation.
float SynthEngine::applyFilterSettings (const FilterSettings& settings) noexcept
{
    state.filter.setCutoffFrequencyHz (settings.cutoff);
    state.filter.setResonance (settings.resonance);
    state.filter.setDrive (settings.drive);
    return renderer->values.driveCompensation (settings.drive);
}
