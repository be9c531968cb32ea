#include "SynthEngine.h"

#include <limits>
#include <utility>

void Voice::clear() noexcept
{
    active = false;
    released = false;
    note = -1;
    order = 0;
    osc1Phase = osc2Phase = sub1Phase = sub2Phase = 0.0;
    osc1NoteFrequency = osc2NoteFrequency = 0.0;
    osc1Frequency.setCurrentAndTargetValue (0.0);
    osc2Frequency.setCurrentAndTargetValue (0.0);
    envelope.reset();
}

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
} // namespace

const SynthEngine::ParameterBindings& SynthEngine::parameterBindings = bindingRows;

namespace
{
constexpr float twoPiFloat = 6.2831855f;
constexpr float whiteNoiseScale = 1.0f / 4294967296.0f;
constexpr float minimumPulseWidth = 0.05f, maximumPulseWidth = 0.95f;
constexpr float minimumCutoff = 20.0f, maximumCutoff = 20000.0f;
constexpr float outputHeadroom = 0.25f;
constexpr int fallbackVoiceCount = 8;

float clampUnit (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }

// Stands for a waveform index outside the table: the oscillator runs but gives 0.
constexpr int silentShape = -1;

// Every shape is evaluated from the double-precision phase and narrowed once.
template <int Shape>
forcedinline float shapeOf (double phase, double pulseWidth) noexcept
{
    if constexpr (Shape == SynthEngine::sine)
        return sineOfPhase (phase);
    else if constexpr (Shape == SynthEngine::triangle)
        return (float) (4.0 * std::abs (phase - 0.5) - 1.0);
    else if constexpr (Shape == SynthEngine::saw)
        return (float) (2.0 * phase - 1.0);
    else if constexpr (Shape == SynthEngine::square)
        return phase < 0.5 ? 1.0f : -1.0f;
    else if constexpr (Shape == SynthEngine::pulse)
        return phase < pulseWidth ? 1.0f : -1.0f;
    else
        return 0.0f;
}

// Runs an action with the waveform as a compile-time constant, so that the action's loops are
// written for one shape.
template <typename Action>
forcedinline auto withShape (int waveform, Action&& action) noexcept
{
    switch (waveform)
    {
        case SynthEngine::sine:     return action (std::integral_constant<int, SynthEngine::sine>());
        case SynthEngine::triangle: return action (std::integral_constant<int, SynthEngine::triangle>());
        case SynthEngine::saw:      return action (std::integral_constant<int, SynthEngine::saw>());
        case SynthEngine::square:   return action (std::integral_constant<int, SynthEngine::square>());
        case SynthEngine::pulse:    return action (std::integral_constant<int, SynthEngine::pulse>());
        default:                    return action (std::integral_constant<int, silentShape>());
    }
}

forcedinline float shapeValue (int waveform, double phase, double pulseWidth) noexcept
{
    return withShape (waveform, [&] (auto shape) { return shapeOf<decltype (shape)::value> (phase, pulseWidth); });
}

// The wave values of one shape at a group's phases through a chunk, the voices side by side; the
// shape is chosen once per chunk. Only the pulse reads each sample's width.
template <int Shape>
void shapeWaves (const double* phases, const float* pulseWidths, float* waves, int length, int lanes) noexcept
{
    if constexpr (Shape == SynthEngine::sine)
    {
        sinesOfPhases (phases, waves, length * lanes);
    }
    else if constexpr (Shape == SynthEngine::pulse)
    {
        for (int i = 0; i < length; ++i)
            for (int v = 0; v < lanes; ++v)
                waves[i * lanes + v] = shapeOf<Shape> (phases[i * lanes + v], (double) pulseWidths[i]);
    }
    else
    {
        for (int n = 0; n < length * lanes; ++n)
            waves[n] = shapeOf<Shape> (phases[n], 0.5);
    }
}

void waveValues (int waveform, const double* phases, const float* pulseWidths, float* waves, int length, int lanes) noexcept
{
    withShape (waveform, [&] (auto shape) { shapeWaves<decltype (shape)::value> (phases, pulseWidths, waves, length, lanes); });
}

double noteFrequency (int note, int octave, int semitone) noexcept
{
    return 440.0 * std::pow (2.0, (double) (note + 12 * octave + semitone - 69) / 12.0);
}

float powerOfTwo (float exponent) noexcept { return std::pow (2.0f, exponent); }
float limitCutoff (float hertz) noexcept { return juce::jlimit (minimumCutoff, maximumCutoff, hertz); }

// Key tracking is relative to middle C and follows the last note of any voice.
float cutoffOctaves (int note, float keyTrack, float lfoOctaves) noexcept
{
    return (float) (note - SynthEngine::middleC) / 12.0f * keyTrack + lfoOctaves;
}

float readOr (SynthEngine::RawValue value, float fallback) noexcept
{
    return value != nullptr ? value->load() : fallback;
}
} // namespace

const std::array<SynthEngine::RampTrack, 17> SynthEngine::rampTracks { {
    { &SynthEngine::osc1FineRatio,   &SharedSamples::fine1 },
    { &SynthEngine::osc2FineRatio,   &SharedSamples::fine2 },
    { &SynthEngine::osc1PulseWidth,  &SharedSamples::pulseWidth1 },
    { &SynthEngine::osc2PulseWidth,  &SharedSamples::pulseWidth2 },
    { &SynthEngine::osc1Level,       &SharedSamples::osc1Level },
    { &SynthEngine::osc2Level,       &SharedSamples::osc2Level },
    { &SynthEngine::sub1Level,       &SharedSamples::sub1Level },
    { &SynthEngine::sub2Level,       &SharedSamples::sub2Level },
    { &SynthEngine::masterLevel,     &SharedSamples::master },
    { &SynthEngine::noiseLevel,      &SharedSamples::noiseLevel },
    { &SynthEngine::noiseTone,       &SharedSamples::noiseTone },
    { &SynthEngine::filterCutoff,    &SharedSamples::cutoff },
    { &SynthEngine::filterResonance, &SharedSamples::resonance },
    { &SynthEngine::filterDrive,     &SharedSamples::drive },
    { &SynthEngine::filterKeyTrack,  &SharedSamples::keyTrack },
    { &SynthEngine::brulkAmount,     &SharedSamples::amount },
    { &SynthEngine::subGrind,        &SharedSamples::grind },
} };

void SynthEngine::prepare (double newSampleRate)
{
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0
                     ? std::clamp (newSampleRate, lowestSampleRate, highestSampleRate)
                     : defaultSampleRate;
    glideSteps = (int) std::floor (sampleRate * defaultGlideSeconds);

    for (auto& voice : voices)
    {
        voice.envelope.setSampleRate (sampleRate);
        voice.osc1Frequency.reset (glideSteps);
        voice.osc2Frequency.reset (glideSteps);
    }

    for (const auto& rampTrack : rampTracks)
        (this->*rampTrack.ramp).reset (sampleRate, parameterRampSeconds);

    filter.prepare (sampleRate);

    lfoPhase = 0.0;
    forgetCachedSettings();
    reset();
}

// Values cached for the old rate or filter state must be computed afresh.
void SynthEngine::forgetCachedSettings() noexcept
{
    for (auto* cache : { &voiceShaperTanh, &mixShaperTanh, &noiseCoefficient, &cutoffFactor, &driveCompensation,
                         &drift1Step, &drift2Step })
        *cache = {};

    lfoStep = {};
}

void SynthEngine::reset() noexcept
{
    noteCounter = 0;
    lastNote = middleC;
    lastOsc1Frequency = lastOsc2Frequency = 0.0;
    noiseState = noiseSeed;
    noiseFiltered = 0.0f;
    driftPhase = { 0.0f, 0.37f };

    for (auto& voice : voices)
        voice.clear();

    filter.reset();
    lfoPhase = 0.0;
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

//==============================================================================
void SynthEngine::noteOn (int note, int voiceLimit, bool mono) noexcept
{
    lastNote = note;

    if (mono)
        startMonoNote (note);
    else
        startPolyNote (note, juce::jlimit (1, maxVoices, voiceLimit));
}

void SynthEngine::noteOff (int note) noexcept
{
    for (auto& voice : voices)
    {
        if (voice.active && ! voice.released && voice.note == note)
        {
            voice.envelope.noteOff();
            voice.released = true;
        }
    }
}

void SynthEngine::startPolyNote (int note, int limit) noexcept
{
    auto& voice = voices[(size_t) chooseVoice (limit)];
    voice.clear();

    const auto othersSound = std::any_of (voices.begin(), voices.begin() + limit,
                                          [] (const Voice& v) { return v.active; });
    tuneVoice (voice, note, legatoOn() && othersSound && lastOsc1Frequency > 0.0);
    voice.envelope.noteOn();
}

void SynthEngine::startMonoNote (int note) noexcept
{
    auto& voice = voices[0];
    const auto legatoNote = legatoOn() && voice.active && ! voice.released;

    for (size_t i = 1; i < voices.size(); ++i)
        voices[i].clear();

    if (! legatoNote)
        voice.clear();

    tuneVoice (voice, note, lastOsc1Frequency > 0.0);

    if (! legatoNote)
        voice.envelope.noteOn();
}

// An idle voice first, then a releasing one, then the oldest held note; lowest index on ties.
int SynthEngine::chooseVoice (int limit) const noexcept
{
    for (int i = 0; i < limit; ++i)
        if (! voices[(size_t) i].active)
            return i;

    for (int i = 0; i < limit; ++i)
        if (voices[(size_t) i].released)
            return i;

    int oldest = 0;

    for (int i = 1; i < limit; ++i)
        if (voices[(size_t) i].order < voices[(size_t) oldest].order)
            oldest = i;

    return oldest;
}

void SynthEngine::tuneVoice (Voice& voice, int note, bool glides) noexcept
{
    const auto frequency1 = noteFrequency (note, osc1Octave, osc1Semitone);
    const auto frequency2 = noteFrequency (note, osc2Octave, osc2Semitone);

    voice.osc1NoteFrequency = frequency1;
    voice.osc2NoteFrequency = frequency2;
    setGlide (voice.osc1Frequency, glides, lastOsc1Frequency, frequency1);
    setGlide (voice.osc2Frequency, glides, lastOsc2Frequency, frequency2);
    lastOsc1Frequency = frequency1;
    lastOsc2Frequency = frequency2;

    voice.note = note;
    voice.order = takeNoteOrder();
    voice.active = true;
    voice.released = false;
}

void SynthEngine::setGlide (juce::SmoothedValue<double>& ramp, bool glides, double from, double to) const noexcept
{
    // Giving the ramp its length jumps it to its target, which is set anew right after.
    ramp.reset (glideSteps);

    if (glides)
    {
        ramp.setCurrentAndTargetValue (from);
        setRampTarget (ramp, to);
    }
    else
    {
        ramp.setCurrentAndTargetValue (to);
    }
}

// The counter never overflows: before it would, the voices' orders are renumbered from 0 in
// the same relative order, so the oldest note stays the oldest.
int32_t SynthEngine::takeNoteOrder() noexcept
{
    if (noteCounter == std::numeric_limits<int32_t>::max())
        renumberVoiceOrders();

    return noteCounter++;
}

void SynthEngine::renumberVoiceOrders() noexcept
{
    std::array<int32_t, maxVoices> ranks {};

    for (size_t i = 0; i < voices.size(); ++i)
        for (size_t j = 0; j < voices.size(); ++j)
            if (voices[j].order < voices[i].order || (voices[j].order == voices[i].order && j < i))
                ++ranks[i];

    for (size_t i = 0; i < voices.size(); ++i)
        voices[i].order = ranks[i];

    noteCounter = maxVoices;
}

//==============================================================================
float SynthEngine::waveValue (int waveform, double phase, double pulseWidth) noexcept
{
    return shapeValue (waveform, phase, pulseWidth);
}

SynthEngine::Shaper::Shaper (float amount, float tanhOfOffset) noexcept
    : active (amount > 0.0001f),
      dry (1.0f - 0.35f * amount),
      wet (0.7f * amount),
      gain (1.0f + 2.4f * amount),
      offset (0.08f * amount),
      offsetTanh (tanhOfOffset)
{
}

float SynthEngine::Shaper::operator() (float x) const noexcept
{
    return active ? x * dry + wet * (std::tanh (x * gain + offset) - offsetTanh) : x;
}

float SynthEngine::characterShape (float x, float amount) noexcept
{
    return Shaper (amount, std::tanh (0.08f * amount)) (x);
}

float SynthEngine::subGrindShape (float subMix, float grind) noexcept
{
    if (! (grind > 0.0001f))
        return subMix;

    return subMix * (1.0f - 0.22f * grind) + 0.45f * grind * (std::tanh ((1.0f + 3.0f * grind) * subMix) - 0.35f * subMix);
}

float SynthEngine::filterDriveFor (float driveSetting, float amount) noexcept
{
    const auto x = driveSetting + 0.35f * amount;
    return x < 0.0f ? 1.0f : 1.0f + 2.0f * std::min (x, 1.0f);
}

float SynthEngine::filterCutoffFor (float cutoffSetting, int note, float keyTrack, float lfoOctaves) noexcept
{
    return limitCutoff (cutoffSetting * powerOfTwo (cutoffOctaves (note, keyTrack, lfoOctaves)));
}

float SynthEngine::shaperOffsetTanh (CachedValue& cache, float amount) noexcept
{
    if (! (amount > 0.0001f))
        return 0.0f;

    return cache (amount, [] (float a) { return std::tanh (0.08f * a); });
}

SynthEngine::LfoRouting SynthEngine::lfoRouting() const noexcept
{
    const auto count = [this] (int destination)
    {
        return (lfoDestination == destination ? 1 : 0) + (lfoDestination2 == destination ? 1 : 0);
    };

    LfoRouting routing;
    routing.pulseWidth1 = (float) count (pulseWidth1Destination);
    routing.pulseWidth2 = (float) count (pulseWidth2Destination);
    routing.cutoff = (float) count (cutoffDestination);
    routing.pitch1 = count (pitch1Destination);
    routing.pitch2 = count (pitch2Destination);
    routing.any = lfoDestination != noDestination || lfoDestination2 != noDestination;
    return routing;
}

// With nothing routed the output is not read; at amount 0 any finite shape value gives a zero whose
// sign no destination can tell.
bool SynthEngine::lfoHeard (const LfoRouting& routing, double phase) const noexcept
{
    return routing.any && ! (exactlyEqual (lfoAmount, 0.0f) && std::isfinite (phase));
}

// The tone filter's coefficient is only computed again when the tone moves.
float SynthEngine::noiseCoefficientFor (float tone) noexcept
{
    return noiseCoefficient (tone, [this] (float t)
    {
        const auto exponent = t >= 0.0f ? std::min (t, 1.0f) : 0.0f;
        const auto pole = std::exp (250.0f * std::pow (48.0f, exponent) * -twoPiFloat / (float) sampleRate);
        return clampUnit (1.0f - pole);
    });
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

    for (size_t i = (size_t) polyphony; i < voices.size(); ++i)
        voices[i].clear();

    const auto routing = lfoRouting();

    for (int done = 0; done < numSamples; done += chunkLength)
    {
        const auto at = [done] (float* channel) { return channel != nullptr ? channel + done : nullptr; };
        renderChunk (polyphony, routing, at (first), at (second), std::min (chunkLength, numSamples - done));
    }
}

void SynthEngine::renderChunk (int polyphony, const LfoRouting& routing, float* first, float* second, int length) noexcept
{
    if (staysSilent (polyphony, routing))
        return renderSilence (first, second, length);

    fillSharedSamples (routing, length);
    std::fill_n (voiceSum.begin(), length, 0.0f);

    renderVoices (polyphony, length);

    renderOutput (routing, first, second, length);
}

//==============================================================================
namespace
{
// Fills a track with each sample's value, or only once when it is known to be steady.
template <typename Output, typename ValueAt>
void fillFrom (Output& output, bool steady, int length, ValueAt&& valueAt) noexcept
{
    if (steady)
    {
        output.fill (valueAt (0), length);
        return;
    }

    for (int i = 0; i < length; ++i)
        output.values[(size_t) i] = valueAt (i);

    output.steady = false;
}

// Fills a track with a function of another track's values.
template <typename Output, typename Input, typename Compute>
void derive (Output& output, const Input& input, int length, Compute&& compute) noexcept
{
    fillFrom (output, input.steady, length, [&] (int i) { return compute (input[i]); });
}

// A drift phase one sample on, wrapped into [0, 1) as x - floor (x); inside that range already, x itself.
float nextDriftPhase (float phase, float step) noexcept
{
    const auto x = phase + step;
    return x > 0.0f && x < 1.0f ? x : x - std::floor (x);
}

// The noise generator and its tone filter through a loop. Their state runs in locals and is stored
// when the run ends: the loop's stores of samples cannot be taken to touch it, so it stays in
// registers.
class NoiseRun
{
public:
    explicit NoiseRun (SynthEngine& engineToRun) noexcept
        : engine (engineToRun), state (engineToRun.noiseState), filtered (engineToRun.noiseFiltered) {}

    ~NoiseRun() { engine.noiseState = state; engine.noiseFiltered = filtered; }

    NoiseRun (const NoiseRun&) = delete;
    NoiseRun& operator= (const NoiseRun&) = delete;

    // White noise from the xorshift generator through the one-pole tone filter.
    float next (float coefficient) noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;

        const auto white = 2.0f * ((float) state * whiteNoiseScale) - 1.0f;
        filtered = filtered + coefficient * (white - filtered);
        return filtered;
    }

private:
    SynthEngine& engine;
    uint32_t state;
    float filtered;
};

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

// The LFO's phase one sample on; the rate never takes it one whole cycle or more.
double nextLfoPhase (double phase, double step) noexcept
{
    const auto next = phase + step;
    return next >= 1.0 ? next - 1.0 : next;
}
} // namespace

// The output is exactly +0 times the master level through a chunk in which no voice sounds, the
// noise level rests at 0 and the filter holds silence with nothing moving its settings: the noise
// then adds a zero to the empty sum of the voices, the summed-signal shaper turns +0 into +0 and the
// filter, fed +0, keeps its state and gives +0.
bool SynthEngine::staysSilent (int polyphony, const LfoRouting& routing) const noexcept
{
    const auto atRest = [] (const juce::SmoothedValue<float>& ramp) { return ! ramp.isSmoothing(); };
    const auto voiceSounds = std::any_of (voices.begin(), voices.begin() + polyphony, [] (const Voice& v) { return v.active; });
    const auto filterInputsRest = atRest (filterCutoff) && atRest (filterKeyTrack) && atRest (filterResonance)
                                  && atRest (filterDrive) && atRest (brulkAmount)
                                  && ! (routing.cutoff > 0.0f && lfoHeard (routing, lfoPhase));

    return ! voiceSounds && atRest (noiseLevel) && exactlyEqual (noiseLevel.getTargetValue(), 0.0f)
           && filterInputsRest && filter.holdsSilence();
}

// Only what a later sound hears moves, by the same steps as in a sounding chunk: the ramps, the
// LFO's and the drift's phases, the noise generator and its tone filter, the filter's settings and
// their ramps.
void SynthEngine::renderSilence (float* first, float* second, int length) noexcept
{
    auto& s = shared;

    // Asked before the ramps step: one that comes to rest within this chunk still moves through it.
    const auto toneMoves = noiseTone.isSmoothing(), masterMoves = masterLevel.isSmoothing();

    // Ramps at rest stay as they are.
    for (const auto& rampTrack : rampTracks)
        if ((this->*rampTrack.ramp).isSmoothing())
            fillRampTrack (rampTrack, length);

    advanceLfoPhase (length);
    advanceDriftPhases (clampUnit (brulkAmount.getTargetValue()), length);

    // No LFO moves the cutoff: its term is 0, as the silent LFO's output.
    applyFilterSettings (filterSettingsFor (filterCutoff.getTargetValue(), filterKeyTrack.getTargetValue(), 0.0f,
                                            filterResonance.getTargetValue(), filterDrive.getTargetValue(),
                                            brulkAmount.getTargetValue()));
    filter.advance (length);

    const auto steadyCoefficient = toneMoves ? 0.0f : noiseCoefficientFor (noiseTone.getTargetValue());
    const auto steadyMaster = masterLevel.getTargetValue();

    if (toneMoves)
        fillNoiseCoefficients (length);

    // The output's stores fill the time that each noise sample waits for the one before.
    constexpr auto filtered = 0.0f;
    NoiseRun noise (*this);

    for (int i = 0; i < length; ++i)
    {
        noise.next (toneMoves ? s.noiseCoefficient[i] : steadyCoefficient);
        writeOutput (first, second, i, outputSample (masterMoves ? s.master[i] : steadyMaster, filtered));
    }
}

void SynthEngine::fillSharedSamples (const LfoRouting& routing, int length) noexcept
{
    for (const auto& rampTrack : rampTracks)
        fillRampTrack (rampTrack, length);

    fillLfo (routing, length);
    fillCharacter (length);
    fillNoiseCoefficients (length);
    fillDrift (length);
    fillPulseWidths (routing, length);
    fillLfoPitch (shared.lfoPitch1, routing.pitch1, length);
    fillLfoPitch (shared.lfoPitch2, routing.pitch2, length);

    auto& s = shared;
    s.pitchSteady = s.fine1.steady && s.fine2.steady && s.drift1.steady && s.drift2.steady
                    && s.lfoPitch1.steady && s.lfoPitch2.steady;
}

// The noise tone filter's coefficient at each sample, from the tone's track.
void SynthEngine::fillNoiseCoefficients (int length) noexcept
{
    derive (shared.noiseCoefficient, shared.noiseTone, length, [this] (float tone) { return noiseCoefficientFor (tone); });
}

// A ramp's value at each sample.
void SynthEngine::fillRampTrack (const RampTrack& rampTrack, int length) noexcept
{
    auto& ramp = this->*rampTrack.ramp;
    auto& track = shared.*rampTrack.track;

    if (ramp.isSmoothing())
    {
        for (int i = 0; i < length; ++i)
            track.values[(size_t) i] = ramp.getNextValue();

        track.steady = false;
    }
    else
    {
        track.fill (ramp.getTargetValue(), length);
    }
}

double SynthEngine::lfoPhaseStep() noexcept
{
    return lfoStep (lfoRate, [this] (float rate) { return (double) rate / sampleRate; });
}

void SynthEngine::advanceLfoPhase (int length) noexcept
{
    lfoPhase = phaseAfter (lfoPhase, lfoPhaseStep(), length, nextLfoPhase);
}

// An LFO that nothing hears through the chunk only moves its phase.
void SynthEngine::fillLfo (const LfoRouting& routing, int length) noexcept
{
    if (! lfoHeard (routing, lfoPhase))
    {
        advanceLfoPhase (length);
        shared.lfoOutput.fill (0.0f, length);
        return;
    }

    const auto step = lfoPhaseStep();
    auto& output = shared.lfoOutput;
    output.steady = true;

    // The phase runs in a local, which the sine's call cannot be taken to touch: it stays in a
    // register from sample to sample.
    auto phase = lfoPhase;

    for (int i = 0; i < length; ++i)
    {
        phase = nextLfoPhase (phase, step);
        auto value = 0.0f;

        if (lfoHeard (routing, phase))
        {
            const auto shape = lfoWaveform >= triangle && lfoWaveform <= square ? lfoWaveform : sine;
            value = shapeValue (shape, phase, 0.5) * lfoAmount;
            output.steady = false;
        }

        output.values[(size_t) i] = value;
    }

    lfoPhase = phase;
}

void SynthEngine::fillCharacter (int length) noexcept
{
    auto& s = shared;
    derive (s.clampedAmount, s.amount, length, clampUnit);
    derive (s.clampedGrind, s.grind, length, clampUnit);

    derive (s.voiceShaper, s.clampedAmount, length, [this] (float amount)
    {
        return Shaper (amount, shaperOffsetTanh (voiceShaperTanh, amount));
    });

    derive (s.mixShaper, s.clampedAmount, length, [this] (float amount)
    {
        const auto mixAmount = clampUnit (0.55f * amount);
        return Shaper (mixAmount, shaperOffsetTanh (mixShaperTanh, mixAmount));
    });
}

// How far each drift phase moves per sample at a (clamped) character amount.
std::array<float, 2> SynthEngine::driftSteps (float amount) noexcept
{
    const auto rate = (float) sampleRate;
    return { drift1Step (amount, [rate] (float v) { return (0.19f + 0.11f * v) / rate; }),
             drift2Step (amount, [rate] (float v) { return (0.13f + 0.07f * v) / rate; }) };
}

// The drift phases through a chunk at a steady amount.
void SynthEngine::advanceDriftPhases (float amount, int length) noexcept
{
    const auto steps = driftSteps (amount);

    for (size_t k = 0; k < steps.size(); ++k)
        driftPhase[k] = phaseAfter (driftPhase[k], steps[k], length, nextDriftPhase);
}

void SynthEngine::fillDrift (int length) noexcept
{
    auto& s = shared;

    // At amount 0 the drift factors are exactly 1 and the wobble a zero that the pulse-width clamp
    // makes harmless, whatever the (finite) sines: while it holds there, only the phases move.
    if (s.clampedAmount.steady && exactlyEqual (s.clampedAmount[0], 0.0f))
    {
        advanceDriftPhases (s.clampedAmount[0], length);
        s.driftSine1.fill (0.0f, length);
        s.driftSine2.fill (0.0f, length);
        s.drift1.fill (1.0, length);
        s.drift2.fill (1.0, length);
        return;
    }

    for (int i = 0; i < length; ++i)
    {
        const auto amount = s.clampedAmount[i];
        const auto steps = driftSteps (amount);
        driftPhase[0] = nextDriftPhase (driftPhase[0], steps[0]);
        driftPhase[1] = nextDriftPhase (driftPhase[1], steps[1]);

        float drift1Sine = 0.0f, drift2Sine = 0.0f;
        double drift1 = 1.0, drift2 = 1.0;

        if (! exactlyEqual (amount, 0.0f))
        {
            drift1Sine = std::sin (twoPiFloat * driftPhase[0]);
            drift2Sine = std::sin (twoPiFloat * driftPhase[1]);
            drift1 = std::pow (2.0, (double) (amount * (amount * drift1Sine) * 0.006f));
            drift2 = std::pow (2.0, (double) (amount * (amount * drift2Sine) * 0.0075f));
        }

        const auto n = (size_t) i;
        s.driftSine1.values[n] = drift1Sine;
        s.driftSine2.values[n] = drift2Sine;
        s.drift1.values[n] = drift1;
        s.drift2.values[n] = drift2;
    }

    s.driftSine1.steady = s.driftSine2.steady = s.drift1.steady = s.drift2.steady = false;
}

void SynthEngine::fillPulseWidths (const LfoRouting& routing, int length) noexcept
{
    auto& s = shared;
    const auto width = [] (float x) { return juce::jlimit (minimumPulseWidth, maximumPulseWidth, x); };
    const auto modulationSteady = s.lfoOutput.steady && s.clampedAmount.steady && s.driftSine1.steady && s.driftSine2.steady;

    fillFrom (s.width1, modulationSteady && s.pulseWidth1.steady, length, [&] (int i)
    {
        return width (s.pulseWidth1[i] + 0.45f * s.lfoOutput[i] * routing.pulseWidth1 + 0.035f * s.clampedAmount[i] * s.driftSine2[i]);
    });

    fillFrom (s.width2, modulationSteady && s.pulseWidth2.steady, length, [&] (int i)
    {
        return width (s.pulseWidth2[i] + 0.45f * s.lfoOutput[i] * routing.pulseWidth2 - 0.035f * s.clampedAmount[i] * s.driftSine1[i]);
    });
}

void SynthEngine::fillLfoPitch (Track<double>& pitch, int count, int length) noexcept
{
    if (count == 0)
    {
        pitch.fill (1.0, length);
        return;
    }

    derive (pitch, shared.lfoOutput, length, [count] (float lfoOutput)
    {
        return std::pow (2.0, 2.0 * (double) (lfoOutput * (float) count));
    });
}

//==============================================================================
namespace
{
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

// The envelope's level at each sample, up to and including the one at which it falls idle, every
// stride-th value of levels; returns how many samples that is. An envelope that gives the same
// level twice running holds it: it sustains, or its step no longer moves its level (a step that
// moved it on would have given another level or ended the stage with one). Only new settings or
// notes move it again, and they come between render calls: the chunk's other samples take that level.
int envelopeLevels (juce::ADSR& envelope, float* levels, int stride, int length) noexcept
{
    // Run on a copy, so that the stores of the levels cannot be taken to touch the envelope's
    // state and that state stays in registers.
    auto running = envelope;
    auto level = running.getNextSample();
    levels[0] = level;
    int i = 1;

    for (; i < length && running.isActive(); ++i)
    {
        const auto previous = level;
        level = running.getNextSample();
        levels[stride * i] = level;

        if (sameBits (level, previous) && running.isActive())
        {
            while (++i < length)
                levels[stride * i] = level;

            break;
        }
    }

    envelope = running;
    return i;
}

// Each oscillator's row of a chunk's values.
template <typename Rows>
auto rowsOf (Rows& rows) noexcept
{
    return std::array { rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data() };
}

std::array<double*, oscillatorsPerVoice> phasesOf (Voice& voice) noexcept
{
    return { &voice.osc1Phase, &voice.osc2Phase, &voice.sub1Phase, &voice.sub2Phase };
}

// Groups take four voices, then two, then one, as many as remain.
int groupSizeFor (int remaining) noexcept
{
    return remaining >= 4 ? 4 : remaining >= 2 ? 2 : 1;
}

// Runs an action with the group size as a compile-time constant.
template <typename Action>
void withGroupSize (int size, Action&& action) noexcept
{
    static_assert (maxGroupVoices == 4, "groups of four, two and one voice");

    switch (size)
    {
        case 4:  return action (std::integral_constant<int, 4>());
        case 2:  return action (std::integral_constant<int, 2>());
        default: return action (std::integral_constant<int, 1>());
    }
}

// Runs an action with a flag as a compile-time constant.
template <typename Action>
void withFlag (bool flag, Action&& action) noexcept
{
    if (flag)
        action (std::true_type());
    else
        action (std::false_type());
}

// Sub-oscillators have no pulse width of their own.
const std::array<float, SynthEngine::chunkLength> halfWidths = []
{
    std::array<float, SynthEngine::chunkLength> widths {};
    widths.fill (0.5f);
    return widths;
}();
} // namespace

// The active voices within the polyphony, in voice order, a group at a time.
void SynthEngine::renderVoices (int polyphony, int length) noexcept
{
    std::array<Voice*, maxVoices> sounding {};
    int count = 0;

    for (int i = 0; i < polyphony; ++i)
        if (voices[(size_t) i].active)
            sounding[(size_t) count++] = &voices[(size_t) i];

    for (int first = 0; first < count;)
    {
        VoiceGroup group {};
        group.count = groupSizeFor (count - first);
        std::copy_n (sounding.begin() + first, group.count, group.voices.begin());
        renderGroup (group, length);
        first += group.count;
    }
}

// A voice whose envelope falls idle is freed: its work for that sample still runs (glides step,
// phases advance) but it adds nothing from that sample on.
void SynthEngine::renderGroup (VoiceGroup& group, int length) noexcept
{
    auto& work = groupSamples;
    const auto span = runEnvelopes (group, length);
    runGroupPhases (group, span);

    const std::array<int, 4> waveforms { osc1Waveform, osc2Waveform, sub1Waveform, sub2Waveform };
    const std::array<const float*, 4> pulseWidths { shared.width1.values.data(), shared.width2.values.data(),
                                                    halfWidths.data(), halfWidths.data() };

    for (size_t k = 0; k < waveforms.size(); ++k)
        waveValues (waveforms[k], work.phases[k].data(), pulseWidths[k], work.waves[k].data(), span, group.count);

    const auto grinds = ! (shared.clampedGrind.steady && ! (shared.clampedGrind[0] > 0.0001f));
    const auto shapes = ! (shared.voiceShaper.steady && ! shared.voiceShaper[0].active);

    withGroupSize (group.count, [&] (auto lanes) {
        withFlag (grinds, [&] (auto grind) {
            withFlag (shapes, [&] (auto shape) { addGroup<lanes, grind, shape> (group, span); });
        });
    });

    for (int v = 0; v < group.count; ++v)
        if (! group.voices[(size_t) v]->envelope.isActive())
            group.voices[(size_t) v]->active = group.voices[(size_t) v]->released = false;
}

// Each voice's envelope levels; returns the most samples a voice of the group works through.
int SynthEngine::runEnvelopes (VoiceGroup& group, int length) noexcept
{
    int span = 0;

    for (int v = 0; v < group.count; ++v)
    {
        auto& envelope = group.voices[(size_t) v]->envelope;
        const auto worked = envelopeLevels (envelope, groupSamples.levels.data() + v, group.count, length);
        group.worked[(size_t) v] = worked;
        group.heard[(size_t) v] = envelope.isActive() ? worked : worked - 1;
        span = std::max (span, worked);
    }

    return span;
}

// With the group's glides at rest and every other pitch factor steady, each oscillator advances by
// one fixed step through the chunk; otherwise by each sample's own. A voice that falls idle before
// the others keeps the phases it had after its last sample.
void SynthEngine::runGroupPhases (const VoiceGroup& group, int span) noexcept
{
    auto& work = groupSamples;
    const auto count = group.count;
    GroupValues phases {};

    for (int v = 0; v < count; ++v)
        for (size_t k = 0; k < phases.size(); ++k)
            phases[k][(size_t) v] = *phasesOf (*group.voices[(size_t) v])[k];

    const auto glides = std::any_of (group.voices.begin(), group.voices.begin() + count, [] (const Voice* voice)
    {
        return voice->osc1Frequency.isSmoothing() || voice->osc2Frequency.isSmoothing();
    });

    if (shared.pitchSteady && ! glides)
    {
        GroupValues steps {};

        for (int v = 0; v < count; ++v)
        {
            const auto& voice = *group.voices[(size_t) v];
            const auto frequencies = oscillatorFrequencies (voice.osc1Frequency.getTargetValue(),
                                                            voice.osc2Frequency.getTargetValue(), 0);

            for (size_t k = 0; k < steps.size(); ++k)
                steps[k][(size_t) v] = frequencies[k] / sampleRate;
        }

        runPhases (count, phases, steps, rowsOf (work.phases), span);
    }
    else
    {
        for (int v = 0; v < count; ++v)
            fillVoiceSteps (*group.voices[(size_t) v], v, count, group.worked[(size_t) v], span);

        const auto rate = sampleRate;

        for (auto& row : work.steps)
            for (int n = 0; n < span * count; ++n)
                row[(size_t) n] = row[(size_t) n] / rate;

        runPhases (count, phases, rowsOf (std::as_const (work.steps)), rowsOf (work.phases), span);
    }

    for (int v = 0; v < count; ++v)
    {
        const auto worked = group.worked[(size_t) v];
        const auto fields = phasesOf (*group.voices[(size_t) v]);

        for (size_t k = 0; k < fields.size(); ++k)
            *fields[k] = worked == span ? phases[k][(size_t) v] : work.phases[k][(size_t) (worked * count + v)];
    }
}

// Each sample's oscillator frequencies while the pitch moves, in the voice's lane; each glide steps
// once per sample the voice works through. Past that the steps are 0.
void SynthEngine::fillVoiceSteps (Voice& voice, int lane, int lanes, int worked, int span) noexcept
{
    auto& steps = groupSamples.steps;

    for (int i = 0; i < span; ++i)
    {
        const auto n = (size_t) (i * lanes + lane);

        if (i < worked)
        {
            const auto glide1 = voice.osc1Frequency.getNextValue();
            const auto glide2 = voice.osc2Frequency.getNextValue();
            const auto frequencies = oscillatorFrequencies (glide1, glide2, i);

            for (size_t k = 0; k < steps.size(); ++k)
                steps[k][n] = frequencies[k];
        }
        else
        {
            for (auto& row : steps)
                row[n] = 0.0;
        }
    }
}

// What each voice adds at each sample, the group's voices side by side, then the sums in voice
// order per sample. A voice adds -0 where it is not heard, which leaves any sum as it was. The sub
// grind and the shaper are left out of the loop where they stay identities through the chunk.
template <int lanes, bool grinds, bool shapes>
void SynthEngine::addGroup (const VoiceGroup& group, int span) noexcept
{
    const auto& s = shared;
    auto& work = groupSamples;
    const auto& waves = work.waves;
    auto& contributions = work.contributions;

    for (int i = 0; i < span; ++i)
    {
        for (int v = 0; v < lanes; ++v)
        {
            const auto n = (size_t) (i * lanes + v);
            auto oscMix = waves[0][n] * s.osc1Level[i] + waves[1][n] * s.osc2Level[i];
            auto subMix = waves[2][n] * s.sub1Level[i] + waves[3][n] * s.sub2Level[i];

            if constexpr (grinds)
                subMix = subGrindShape (subMix, s.clampedGrind[i]);

            if constexpr (shapes)
                oscMix = s.voiceShaper[i] (oscMix);

            contributions[n] = work.levels[n] * (subMix + oscMix);
        }
    }

    for (int v = 0; v < lanes; ++v)
        for (int i = group.heard[(size_t) v]; i < span; ++i)
            contributions[(size_t) (i * lanes + v)] = -0.0f;

    for (int i = 0; i < span; ++i)
    {
        auto sum = voiceSum[(size_t) i];

        for (int v = 0; v < lanes; ++v)
            sum = sum + contributions[(size_t) (i * lanes + v)];

        voiceSum[(size_t) i] = sum;
    }
}

// Main oscillators 1 and 2, then sub-oscillators 1 and 2. Drift never reaches the subs; the LFO
// does unless they are locked.
std::array<double, 4> SynthEngine::oscillatorFrequencies (double glide1, double glide2, int i) const noexcept
{
    const auto& s = shared;
    const auto base1 = glide1 * (double) s.fine1[i];
    const auto base2 = glide2 * (double) s.fine2[i];

    return { s.drift1[i] * (s.lfoPitch1[i] * base1),
             s.drift2[i] * (s.lfoPitch2[i] * base2),
             0.5 * (subLock ? base1 : s.lfoPitch1[i] * base1),
             0.5 * (subLock ? base2 : s.lfoPitch2[i] * base2) };
}

//==============================================================================
void SynthEngine::renderOutput (const LfoRouting& routing, float* first, float* second, int length) noexcept
{
    const auto& s = shared;

    // Steady inputs give the filter the same settings at every sample: they are set once.
    const auto filterSteady = s.cutoff.steady && s.keyTrack.steady && s.lfoOutput.steady
                              && s.resonance.steady && s.drive.steady && s.amount.steady;

    auto compensation = filterSteady ? applyFilterSettings (filterSettingsAt (routing, 0)) : 0.0f;
    NoiseRun noise (*this);

    for (int i = 0; i < length; ++i)
    {
        const auto n = (size_t) i;
        const auto mix = s.mixShaper[i] (voiceSum[n] + noise.next (s.noiseCoefficient[i]) * s.noiseLevel[i]);

        if (! filterSteady)
            compensation = applyFilterSettings (filterSettingsAt (routing, i));

        writeOutput (first, second, i, outputSample (s.master[i], filter.processSample (mix) * compensation));
    }
}

SynthEngine::FilterSettings SynthEngine::filterSettingsAt (const LfoRouting& routing, int i) noexcept
{
    const auto& s = shared;
    return filterSettingsFor (s.cutoff[i], s.keyTrack[i], 2.0f * s.lfoOutput[i] * routing.cutoff,
                              s.resonance[i], s.drive[i], s.amount[i]);
}

SynthEngine::FilterSettings SynthEngine::filterSettingsFor (float cutoff, float keyTrack, float lfoOctaves,
                                                            float resonance, float drive, float amount) noexcept
{
    // The power of two is only taken again when its exponent moves.
    const auto octaves = cutoffOctaves (lastNote, keyTrack, lfoOctaves);
    return { limitCutoff (cutoff * cutoffFactor (octaves, powerOfTwo)), clampUnit (resonance), filterDriveFor (drive, amount) };
}

// Returns the drive's level compensation.
float SynthEngine::applyFilterSettings (const FilterSettings& settings) noexcept
{
    filter.setCutoffFrequencyHz (settings.cutoff);
    filter.setResonance (settings.resonance);
    filter.setDrive (settings.drive);
    return driveCompensation (settings.drive, [] (float d) { return std::sqrt (d); });
}
