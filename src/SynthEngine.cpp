#include "SynthEngine.h"

#include <cstring>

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

const std::array<SynthEngine::ParameterBinding, 39> SynthEngine::parameterBindings { {
    { "osc1_waveform",     &SynthEngine::osc1WaveformParam },
    { "osc1_octave",       &SynthEngine::osc1OctaveParam },
    { "osc1_semitone",     &SynthEngine::osc1SemitoneParam },
    { "osc1_fine",         &SynthEngine::osc1FineParam },
    { "osc1_pulse_width",  &SynthEngine::osc1PulseWidthParam },
    { "osc1_level",        &SynthEngine::osc1LevelParam },
    { "osc2_waveform",     &SynthEngine::osc2WaveformParam },
    { "osc2_octave",       &SynthEngine::osc2OctaveParam },
    { "osc2_semitone",     &SynthEngine::osc2SemitoneParam },
    { "osc2_fine",         &SynthEngine::osc2FineParam },
    { "osc2_pulse_width",  &SynthEngine::osc2PulseWidthParam },
    { "osc2_level",        &SynthEngine::osc2LevelParam },
    { "sub1_level",        &SynthEngine::sub1LevelParam },
    { "sub2_level",        &SynthEngine::sub2LevelParam },
    { "master_level",      &SynthEngine::masterLevelParam },
    { "sub1_waveform",     &SynthEngine::sub1WaveformParam },
    { "sub2_waveform",     &SynthEngine::sub2WaveformParam },
    { "filter_cutoff",     &SynthEngine::filterCutoffParam },
    { "filter_resonance",  &SynthEngine::filterResonanceParam },
    { "filter_drive",      &SynthEngine::filterDriveParam },
    { "filter_key_track",  &SynthEngine::filterKeyTrackParam },
    { "amp_attack",        &SynthEngine::ampAttackParam },
    { "amp_decay",         &SynthEngine::ampDecayParam },
    { "amp_sustain",       &SynthEngine::ampSustainParam },
    { "amp_release",       &SynthEngine::ampReleaseParam },
    { "glide_time",        &SynthEngine::glideTimeParam },
    { "voice_count",       &SynthEngine::voiceCountParam },
    { "voice_mode",        &SynthEngine::voiceModeParam },
    { "legato",            &SynthEngine::legatoParam },
    { "noise_level",       &SynthEngine::noiseLevelParam },
    { "noise_tone",        &SynthEngine::noiseToneParam },
    { "brulk_amount",      &SynthEngine::brulkAmountParam },
    { "sub_lock",          &SynthEngine::subLockParam },
    { "sub_grind",         &SynthEngine::subGrindParam },
    { "lfo_rate",          &SynthEngine::lfoRateParam },
    { "lfo_waveform",      &SynthEngine::lfoWaveformParam },
    { "lfo_amount",        &SynthEngine::lfoAmountParam },
    { "lfo_destination",   &SynthEngine::lfoDestinationParam },
    { "lfo_destination_2", &SynthEngine::lfoDestination2Param },
} };

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float twoPiFloat = 6.2831855f;
constexpr float whiteNoiseScale = 1.0f / 4294967296.0f;
constexpr float minimumPulseWidth = 0.05f, maximumPulseWidth = 0.95f;
constexpr float minimumCutoff = 20.0f, maximumCutoff = 20000.0f;
constexpr float outputHeadroom = 0.25f;
constexpr int fallbackVoiceCount = 8;

// Every LFO destination index has its own meaning; 0 is "none".
enum LfoDestination { noDestination, pulseWidth1Destination, pulseWidth2Destination,
                      cutoffDestination, pitch1Destination, pitch2Destination };

float clampUnit (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }

// sin (2 pi p) for a phase p in cycles, narrowed to single precision: exactly
// (float) std::sin (2 pi p). The angle x = 2 pi p (rounded as the library's argument is) is split
// into the nearest of 256 table angles a and a small rest d; sin (a + d) = sin a cos d + cos a sin d
// with short series for d gives the sine to within about 2^-45 of its magnitude. When every value
// within a far wider margin (2^-32) around it narrows to the same float, the library's faithfully
// rounded result narrows to that float too; otherwise (about one call in a hundred) the library
// is asked.
namespace exactsine
{
constexpr int tableSize = 256;
constexpr double relativeMargin = 1.0 / 4294967296.0;              // 2^-32
constexpr double absoluteMargin = 1.0 / 1180591620717411303424.0; // 2^-70
constexpr double roundingShift = 6755399441055744.0;               // 1.5 * 2^52: adding it rounds to an integer

// 2 pi split so that i * twoPiHigh / tableSize is exact for every index i.
constexpr double twoPiHigh = 6.2831853069365025;   // the leading 33 bits of 2 pi
constexpr double twoPiLow = 2.430840202602477e-10;  // 2 pi - twoPiHigh, to within 2^-86

struct Angle
{
    double high, low, sine, cosine;
};

// The table angle i * 2 pi / 256 as an exact high part and a rounded low part, with its sine and
// cosine to within a few units in the last place; the quarter turns are exact.
const std::array<Angle, tableSize + 1> angles = []
{
    std::array<Angle, tableSize + 1> table {};

    for (int i = 0; i <= tableSize; ++i)
    {
        auto& angle = table[(size_t) i];
        angle.high = i * twoPiHigh / tableSize;
        angle.low = i * twoPiLow / tableSize;
        angle.sine = std::sin (angle.high) + std::cos (angle.high) * angle.low;
        angle.cosine = std::cos (angle.high) - std::sin (angle.high) * angle.low;

        if (i % (tableSize / 4) == 0)
        {
            const int quarter = i / (tableSize / 4);
            angle.sine = quarter == 1 ? 1.0 : quarter == 3 ? -1.0 : 0.0;
            angle.cosine = quarter == 0 || quarter == 4 ? 1.0 : quarter == 2 ? -1.0 : 0.0;
        }
    }

    return table;
}();

forcedinline float sineOfCycles (double phase) noexcept
{
    const auto x = twoPi * phase;

    if (! (phase >= 0.0 && phase < 1.0))
        return (float) std::sin (x);

    const auto shifted = phase * tableSize + roundingShift;
    int64_t index;
    std::memcpy (&index, &shifted, sizeof (index));
    const auto& angle = angles[(size_t) (index & 0x1ff)];

    // |d| <= pi / 256: the series below stop where their next terms fall under 1e-17.
    const auto d = (x - angle.high) - angle.low;
    const auto d2 = d * d;
    const auto sineOfRest = d + d * (d2 * (-1.0 / 6.0 + d2 * (1.0 / 120.0)));
    const auto cosineOfRest = 1.0 + d2 * (-0.5 + d2 * (1.0 / 24.0));
    const auto y = angle.sine * cosineOfRest + angle.cosine * sineOfRest;

    const auto margin = std::abs (y) * relativeMargin + absoluteMargin;
    const auto below = (float) (y - margin);

    return below == (float) (y + margin) ? below : (float) std::sin (x);
}
} // namespace exactsine

// Every shape is evaluated from the double-precision phase and narrowed once.
forcedinline float shapeValue (int waveform, double phase, double pulseWidth) noexcept
{
    switch (waveform)
    {
        case SynthEngine::sine:     return exactsine::sineOfCycles (phase);
        case SynthEngine::triangle: return (float) (4.0 * std::abs (phase - 0.5) - 1.0);
        case SynthEngine::saw:      return (float) (2.0 * phase - 1.0);
        case SynthEngine::square:   return phase < 0.5 ? 1.0f : -1.0f;
        case SynthEngine::pulse:    return phase < pulseWidth ? 1.0f : -1.0f;
        default:                    return 0.0f;
    }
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

std::array<juce::SmoothedValue<float>*, 17> SynthEngine::parameterRamps() noexcept
{
    return { &osc1FineRatio, &osc2FineRatio, &osc1PulseWidth, &osc2PulseWidth,
             &osc1Level, &osc2Level, &sub1Level, &sub2Level, &masterLevel,
             &noiseLevel, &noiseTone, &filterCutoff, &filterResonance,
             &filterDrive, &filterKeyTrack, &brulkAmount, &subGrind };
}

void SynthEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;
    glideSteps = (int) std::floor (sampleRate * defaultGlideSeconds);

    for (auto& voice : voices)
    {
        voice.envelope.setSampleRate (sampleRate);
        voice.osc1Frequency.reset (glideSteps);
        voice.osc2Frequency.reset (glideSteps);
    }

    for (auto* ramp : parameterRamps())
        ramp->reset (sampleRate, parameterRampSeconds);

    filter.prepare ({ sampleRate, 1, 1 });
    filter.setMode (juce::dsp::LadderFilterMode::LPF24);

    lfoPhase = 0.0;
    forgetCachedSettings();
    reset();
}

// Values cached for the old rate or filter state must be computed afresh.
void SynthEngine::forgetCachedSettings() noexcept
{
    for (auto* cache : { &voiceShaperTanh, &mixShaperTanh, &noiseCoefficient, &cutoffFactor, &driveCompensation,
                         &filterCutoffSet, &filterResonanceSet, &filterDriveSet, &drift1Step, &drift2Step })
        *cache = {};

    lfoStep = {};

    for (auto& steps : phaseSteps)
        steps = {};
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
    return voiceModeParam != nullptr && std::round (voiceModeParam->load()) == 1.0f;
}

bool SynthEngine::legatoOn() const noexcept
{
    return legatoParam != nullptr && std::round (legatoParam->load()) == 1.0f;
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

float SynthEngine::advanceLfo (const LfoRouting& routing) noexcept
{
    lfoPhase += lfoStep (lfoRate, [this] (float rate) { return (double) rate / sampleRate; });

    if (lfoPhase >= 1.0)
        lfoPhase -= 1.0;

    // With nothing routed the output is not read; at amount 0 any finite shape value gives a zero
    // whose sign no destination can tell.
    if (! routing.any || (lfoAmount == 0.0f && std::isfinite (lfoPhase)))
        return 0.0f;

    const auto shape = lfoWaveform >= triangle && lfoWaveform <= square ? lfoWaveform : sine;
    return shapeValue (shape, lfoPhase, 0.5) * lfoAmount;
}

float SynthEngine::nextNoise (float tone) noexcept
{
    auto x = noiseState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noiseState = x;

    const auto white = 2.0f * ((float) x * whiteNoiseScale) - 1.0f;
    const auto coefficient = noiseCoefficient (tone, [this] (float t)
    {
        const auto exponent = t >= 0.0f ? std::min (t, 1.0f) : 0.0f;
        const auto pole = std::exp (250.0f * std::pow (48.0f, exponent) * -twoPiFloat / (float) sampleRate);
        return clampUnit (1.0f - pole);
    });

    noiseFiltered = noiseFiltered + coefficient * (white - noiseFiltered);
    return noiseFiltered;
}

float SynthEngine::filterSample (float mix, float lfoOutput, const LfoRouting& routing, const RampValues& ramps) noexcept
{
    // The power of two is only taken again when its exponent moves.
    const auto octaves = cutoffOctaves (lastNote, ramps.keyTrack, 2.0f * lfoOutput * routing.cutoff);
    const auto cutoff = limitCutoff (ramps.cutoff * cutoffFactor (octaves, powerOfTwo));
    const auto drive = filterDriveFor (ramps.drive, ramps.amount);

    setFilter (cutoff, clampUnit (ramps.resonance), drive);

    return filter.processOneSample (mix) * driveCompensation (drive, [] (float d) { return std::sqrt (d); });
}

// The filter's setters cost exponentials and powers; giving a setting it already has changes
// nothing, so only settings that moved are passed on.
void SynthEngine::setFilter (float cutoff, float resonance, float drive) noexcept
{
    filterCutoffSet (cutoff, [this] (float c) { filter.setCutoffFrequencyHz (c); return c; });
    filterResonanceSet (resonance, [this] (float r) { filter.setResonance (r); return r; });
    filterDriveSet (drive, [this] (float d) { filter.setDrive (d); return d; });
}

// A phase step is only divided out again when the frequency moves.
double SynthEngine::advancePhase (double phase, Cached<double, double>& step, double frequency) const noexcept
{
    const auto next = phase + step (frequency, [this] (double f) { return f / sampleRate; });
    return next > 0.0 && next < 1.0 ? next : next - std::floor (next);
}

float SynthEngine::renderVoice (Voice& voice, PhaseSteps& steps, const SampleContext& c, bool& sounding) noexcept
{
    const auto level = voice.envelope.getNextSample();
    sounding = voice.envelope.isActive();

    if (! sounding)
        voice.active = voice.released = false;

    const auto base1 = voice.osc1Frequency.getNextValue() * (double) c.fine1;
    const auto base2 = voice.osc2Frequency.getNextValue() * (double) c.fine2;
    const auto frequency1 = c.drift1 * (c.lfoPitch1 * base1);
    const auto frequency2 = c.drift2 * (c.lfoPitch2 * base2);
    const auto subFrequency1 = 0.5 * (subLock ? base1 : c.lfoPitch1 * base1);
    const auto subFrequency2 = 0.5 * (subLock ? base2 : c.lfoPitch2 * base2);

    const auto osc1 = shapeValue (osc1Waveform, voice.osc1Phase, (double) c.pulseWidth1);
    const auto osc2 = shapeValue (osc2Waveform, voice.osc2Phase, (double) c.pulseWidth2);
    const auto sub1 = shapeValue (sub1Waveform, voice.sub1Phase, 0.5);
    const auto sub2 = shapeValue (sub2Waveform, voice.sub2Phase, 0.5);

    auto oscMix = osc1 * c.osc1Level + osc2 * c.osc2Level;
    auto subMix = sub1 * c.sub1Level + sub2 * c.sub2Level;

    subMix = subGrindShape (subMix, c.grind);
    oscMix = c.shaper (oscMix);

    voice.osc1Phase = advancePhase (voice.osc1Phase, steps[0], frequency1);
    voice.osc2Phase = advancePhase (voice.osc2Phase, steps[1], frequency2);
    voice.sub1Phase = advancePhase (voice.sub1Phase, steps[2], subFrequency1);
    voice.sub2Phase = advancePhase (voice.sub2Phase, steps[3], subFrequency2);

    return level * (subMix + oscMix);
}

SynthEngine::RampValues SynthEngine::nextRampValues() noexcept
{
    return { osc1FineRatio.getNextValue(), osc2FineRatio.getNextValue(), osc1PulseWidth.getNextValue(),
             osc2PulseWidth.getNextValue(), brulkAmount.getNextValue(), subGrind.getNextValue(),
             osc1Level.getNextValue(), osc2Level.getNextValue(), sub1Level.getNextValue(), sub2Level.getNextValue(),
             masterLevel.getNextValue(), noiseLevel.getNextValue(), noiseTone.getNextValue(),
             filterCutoff.getNextValue(), filterKeyTrack.getNextValue(), filterResonance.getNextValue(),
             filterDrive.getNextValue() };
}

float SynthEngine::renderSample (int polyphony, const LfoRouting& routing, const RampValues& ramps) noexcept
{
    const auto lfoOutput = advanceLfo (routing);
    const auto amount = clampUnit (ramps.amount);
    const auto grind = clampUnit (ramps.grind);

    const auto rate = (float) sampleRate;
    driftPhase[0] += drift1Step (amount, [rate] (float v) { return (0.19f + 0.11f * v) / rate; });
    driftPhase[0] -= std::floor (driftPhase[0]);
    driftPhase[1] += drift2Step (amount, [rate] (float v) { return (0.13f + 0.07f * v) / rate; });
    driftPhase[1] -= std::floor (driftPhase[1]);

    // At amount 0 the drift factors are exactly 1 and the wobble a zero that the pulse-width
    // clamp makes harmless, whatever the (finite) sines.
    float drift1Sine = 0.0f, drift2Sine = 0.0f;
    double drift1 = 1.0, drift2 = 1.0;

    if (amount != 0.0f)
    {
        drift1Sine = std::sin (twoPiFloat * driftPhase[0]);
        drift2Sine = std::sin (twoPiFloat * driftPhase[1]);
        drift1 = std::pow (2.0, (double) (amount * (amount * drift1Sine) * 0.006f));
        drift2 = std::pow (2.0, (double) (amount * (amount * drift2Sine) * 0.0075f));
    }

    const auto width1 = juce::jlimit (minimumPulseWidth, maximumPulseWidth,
                                      ramps.pulseWidth1 + 0.45f * lfoOutput * routing.pulseWidth1 + 0.035f * amount * drift2Sine);
    const auto width2 = juce::jlimit (minimumPulseWidth, maximumPulseWidth,
                                      ramps.pulseWidth2 + 0.45f * lfoOutput * routing.pulseWidth2 - 0.035f * amount * drift1Sine);

    const auto lfoPitch = [lfoOutput] (int count)
    {
        return count > 0 ? std::pow (2.0, 2.0 * (double) (lfoOutput * (float) count)) : 1.0;
    };

    const auto mixAmount = clampUnit (0.55f * amount);
    const SampleContext context { drift1, drift2, lfoPitch (routing.pitch1), lfoPitch (routing.pitch2),
                                  ramps.fine1, ramps.fine2, width1, width2, ramps.osc1Level, ramps.osc2Level,
                                  ramps.sub1Level, ramps.sub2Level, grind, Shaper (amount, shaperOffsetTanh (voiceShaperTanh, amount)) };
    const Shaper mixShaper (mixAmount, shaperOffsetTanh (mixShaperTanh, mixAmount));

    float sum = 0.0f;

    for (int i = 0; i < polyphony; ++i)
    {
        auto& voice = voices[(size_t) i];

        if (! voice.active)
            continue;

        bool sounding = false;
        const auto contribution = renderVoice (voice, phaseSteps[(size_t) i], context, sounding);

        if (sounding)
            sum = sum + contribution;
    }

    const auto mix = mixShaper (sum + nextNoise (ramps.noiseTone) * ramps.noiseLevel);
    return ramps.master * filterSample (mix, lfoOutput, routing, ramps) * outputHeadroom;
}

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

    for (int i = 0; i < numSamples; ++i)
    {
        const auto out = renderSample (polyphony, routing, nextRampValues());

        if (first != nullptr)
            first[i] = out;

        if (second != nullptr)
            second[i] = out;
    }
}
