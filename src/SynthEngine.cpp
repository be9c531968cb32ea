#include "SynthEngine.h"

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

double advancePhase (double phase, double frequency, double sampleRate) noexcept
{
    const auto next = phase + frequency / sampleRate;
    return next - std::floor (next);
}

double noteFrequency (int note, int octave, int semitone) noexcept
{
    return 440.0 * std::pow (2.0, (double) (note + 12 * octave + semitone - 69) / 12.0);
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
    reset();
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
    switch (waveform)
    {
        case sine:     return (float) std::sin (twoPi * phase);
        case triangle: return (float) (4.0 * std::abs (phase - 0.5) - 1.0);
        case saw:      return (float) (2.0 * phase - 1.0);
        case square:   return phase < 0.5 ? 1.0f : -1.0f;
        case pulse:    return phase < pulseWidth ? 1.0f : -1.0f;
        default:       return 0.0f;
    }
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
    const auto octaves = (float) (note - middleC) / 12.0f * keyTrack + lfoOctaves;
    return juce::jlimit (minimumCutoff, maximumCutoff, cutoffSetting * std::pow (2.0f, octaves));
}

float SynthEngine::shaperOffsetTanh (CachedValue&, float amount) noexcept
{
    return amount > 0.0001f ? std::tanh (0.08f * amount) : 0.0f;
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

float SynthEngine::advanceLfo (const LfoRouting&) noexcept
{
    lfoPhase += (double) lfoRate / sampleRate;

    if (lfoPhase >= 1.0)
        lfoPhase -= 1.0;

    const auto shape = lfoWaveform >= triangle && lfoWaveform <= square ? lfoWaveform : sine;
    return waveValue (shape, lfoPhase, 0.5) * lfoAmount;
}

float SynthEngine::nextNoise() noexcept
{
    auto x = noiseState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noiseState = x;

    const auto white = 2.0f * ((float) x * whiteNoiseScale) - 1.0f;
    const auto tone = noiseTone.getNextValue();
    const auto exponent = tone >= 0.0f ? std::min (tone, 1.0f) : 0.0f;
    const auto pole = std::exp (250.0f * std::pow (48.0f, exponent) * -twoPiFloat / (float) sampleRate);
    const auto coefficient = clampUnit (1.0f - pole);

    noiseFiltered = noiseFiltered + coefficient * (white - noiseFiltered);
    return noiseFiltered;
}

float SynthEngine::filterSample (float mix, float lfoOutput, const LfoRouting& routing, float amount) noexcept
{
    const auto cutoffSetting = filterCutoff.getNextValue();
    const auto keyTrack = filterKeyTrack.getNextValue();
    const auto resonance = filterResonance.getNextValue();
    const auto driveSetting = filterDrive.getNextValue();

    const auto cutoff = filterCutoffFor (cutoffSetting, lastNote, keyTrack, 2.0f * lfoOutput * routing.cutoff);
    const auto drive = filterDriveFor (driveSetting, amount);

    filter.setCutoffFrequencyHz (cutoff);
    filter.setResonance (clampUnit (resonance));
    filter.setDrive (drive);

    float sample = mix;
    float* channels[] = { &sample };
    juce::dsp::AudioBlock<float> block (channels, 1, 1);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));

    return sample * std::sqrt (drive);
}

float SynthEngine::renderVoice (Voice& voice, const SampleContext& c, bool& sounding) noexcept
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

    const auto osc1 = waveValue (osc1Waveform, voice.osc1Phase, (double) c.pulseWidth1);
    const auto osc2 = waveValue (osc2Waveform, voice.osc2Phase, (double) c.pulseWidth2);
    const auto sub1 = waveValue (sub1Waveform, voice.sub1Phase, 0.5);
    const auto sub2 = waveValue (sub2Waveform, voice.sub2Phase, 0.5);

    auto oscMix = osc1 * c.osc1Level + osc2 * c.osc2Level;
    auto subMix = sub1 * c.sub1Level + sub2 * c.sub2Level;

    subMix = subGrindShape (subMix, c.grind);
    oscMix = c.shaper (oscMix);

    voice.osc1Phase = advancePhase (voice.osc1Phase, frequency1, sampleRate);
    voice.osc2Phase = advancePhase (voice.osc2Phase, frequency2, sampleRate);
    voice.sub1Phase = advancePhase (voice.sub1Phase, subFrequency1, sampleRate);
    voice.sub2Phase = advancePhase (voice.sub2Phase, subFrequency2, sampleRate);

    return level * (subMix + oscMix);
}

float SynthEngine::renderSample (int polyphony, const LfoRouting& routing) noexcept
{
    const auto lfoOutput = advanceLfo (routing);

    const auto fine1 = osc1FineRatio.getNextValue();
    const auto fine2 = osc2FineRatio.getNextValue();
    const auto pulseWidth1 = osc1PulseWidth.getNextValue();
    const auto pulseWidth2 = osc2PulseWidth.getNextValue();
    const auto amountSetting = brulkAmount.getNextValue();
    const auto amount = clampUnit (amountSetting);
    const auto grind = clampUnit (subGrind.getNextValue());

    const auto rate = (float) sampleRate;
    driftPhase[0] += (0.19f + 0.11f * amount) / rate;
    driftPhase[0] -= std::floor (driftPhase[0]);
    driftPhase[1] += (0.13f + 0.07f * amount) / rate;
    driftPhase[1] -= std::floor (driftPhase[1]);
    const auto drift1Sine = std::sin (twoPiFloat * driftPhase[0]);
    const auto drift2Sine = std::sin (twoPiFloat * driftPhase[1]);
    const auto drift1 = std::pow (2.0, (double) (amount * (amount * drift1Sine) * 0.006f));
    const auto drift2 = std::pow (2.0, (double) (amount * (amount * drift2Sine) * 0.0075f));

    const auto width1 = juce::jlimit (minimumPulseWidth, maximumPulseWidth,
                                      pulseWidth1 + 0.45f * lfoOutput * routing.pulseWidth1 + 0.035f * amount * drift2Sine);
    const auto width2 = juce::jlimit (minimumPulseWidth, maximumPulseWidth,
                                      pulseWidth2 + 0.45f * lfoOutput * routing.pulseWidth2 - 0.035f * amount * drift1Sine);

    const auto osc1Gain = osc1Level.getNextValue();
    const auto osc2Gain = osc2Level.getNextValue();
    const auto sub1Gain = sub1Level.getNextValue();
    const auto sub2Gain = sub2Level.getNextValue();
    const auto master = masterLevel.getNextValue();
    const auto noiseGain = noiseLevel.getNextValue();

    const auto lfoPitch = [lfoOutput] (int count)
    {
        return count > 0 ? std::pow (2.0, 2.0 * (double) (lfoOutput * (float) count)) : 1.0;
    };

    const auto mixAmount = clampUnit (0.55f * amount);
    const SampleContext context { drift1, drift2, lfoPitch (routing.pitch1), lfoPitch (routing.pitch2),
                                  fine1, fine2, width1, width2, osc1Gain, osc2Gain, sub1Gain, sub2Gain,
                                  grind, Shaper (amount, shaperOffsetTanh (voiceShaperTanh, amount)) };
    const Shaper mixShaper (mixAmount, shaperOffsetTanh (mixShaperTanh, mixAmount));

    float sum = 0.0f;

    for (int i = 0; i < polyphony; ++i)
    {
        auto& voice = voices[(size_t) i];

        if (! voice.active)
            continue;

        bool sounding = false;
        const auto contribution = renderVoice (voice, context, sounding);

        if (sounding)
            sum = sum + contribution;
    }

    const auto mix = mixShaper (sum + nextNoise() * noiseGain);
    return master * filterSample (mix, lfoOutput, routing, amountSetting) * outputHeadroom;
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
        const auto out = renderSample (polyphony, routing);

        if (first != nullptr)
            first[i] = out;

        if (second != nullptr)
            second[i] = out;
    }
}
