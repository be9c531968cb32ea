#include "ReferenceEngine.h"

#include "engine/Waveshaping.h"

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float twoPiSingle = 6.2831855f;

float limitToUnit (float x) { return juce::jlimit (0.0f, 1.0f, x); }

// The sine from the library, where the engine has its own fast one; the other shapes are plain
// formulas, evaluated one value at a time by both.
float wave (int waveform, double phase, double pulseWidth)
{
    if (waveform == sine)
        return (float) std::sin (twoPi * phase);

    return waveValue (waveform, phase, pulseWidth);
}

// An oscillator's phase one sample on, wrapped into [0, 1).
double nextPhase (double phase, double frequency, double sampleRate)
{
    const auto next = phase + frequency / sampleRate;
    return next - std::floor (next);
}
} // namespace

void ReferenceEngine::renderSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (numSamples < 1)
        return;

    const auto channels = buffer.getNumChannels();
    auto* first = channels > 0 ? buffer.getWritePointer (0, startSample) : nullptr;
    auto* second = channels > 1 ? buffer.getWritePointer (1, startSample) : nullptr;

    const auto polyphony = state.settings.voicing.polyphony();

    for (size_t i = (size_t) polyphony; i < state.voices.size(); ++i)
        state.voices[i].clear();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto out = renderSample (polyphony);

        if (first != nullptr)
            first[i] = out;

        if (second != nullptr)
            second[i] = out;
    }
}

// The order of a sample: the LFO, the ramps, the values every voice reads, the voices summed in
// index order, then the output stage.
float ReferenceEngine::renderSample (int polyphony)
{
    const auto lfo = nextLfoOutput();
    const auto ramps = nextRampValues();
    const auto in = nextVoiceInputs (lfo, ramps);
    float sum = 0.0f;

    for (int i = 0; i < polyphony; ++i)
        if (state.voices[(size_t) i].active)
            addVoice (state.voices[(size_t) i], ramps, in, sum);

    return outputSample (sum, lfo, ramps);
}

ReferenceEngine::RampValues ReferenceEngine::nextRampValues()
{
    RampValues ramps;

    for (size_t r = 0; r < ramps.values.size(); ++r)
        ramps.values[r] = state.ramps.values[r].getNextValue();

    return ramps;
}

// The phase advances before it is read; the amount scales the shape.
float ReferenceEngine::nextLfoOutput()
{
    const auto& lfo = state.settings.lfo;
    auto& phase = state.lfo.phase;
    phase += (double) lfo.rate / state.sampleRate;

    if (phase >= 1.0)
        phase -= 1.0;

    const auto shape = lfo.waveform >= triangle && lfo.waveform <= square ? lfo.waveform : sine;
    return wave (shape, phase, 0.5) * lfo.amount;
}

int ReferenceEngine::slotsOn (LfoDestination destination) const
{
    const auto& lfo = state.settings.lfo;
    return (lfo.destination == destination ? 1 : 0) + (lfo.destination2 == destination ? 1 : 0);
}

// The slow drift sines move the main oscillators' pitches and pulse widths with the amount; the
// LFO moves the widths and pitches its slots name.
ReferenceEngine::VoiceInputs ReferenceEngine::nextVoiceInputs (float lfo, const RampValues& ramps)
{
    VoiceInputs in;
    in.amount = limitToUnit (ramps[Ramp::brulkAmount]);
    in.grind = limitToUnit (ramps[Ramp::subGrind]);

    const auto rate = (float) state.sampleRate;
    auto& drift = state.drift.phases;
    drift[0] += (0.19f + 0.11f * in.amount) / rate;
    drift[0] -= std::floor (drift[0]);
    drift[1] += (0.13f + 0.07f * in.amount) / rate;
    drift[1] -= std::floor (drift[1]);

    const auto driftSine1 = std::sin (twoPiSingle * drift[0]);
    const auto driftSine2 = std::sin (twoPiSingle * drift[1]);
    in.drift1 = std::pow (2.0, (double) (in.amount * (in.amount * driftSine1) * 0.006f));
    in.drift2 = std::pow (2.0, (double) (in.amount * (in.amount * driftSine2) * 0.0075f));

    const auto width1 = ramps[Ramp::osc1PulseWidth] + 0.45f * lfo * (float) slotsOn (pulseWidth1Destination)
                      + 0.035f * in.amount * driftSine2;
    const auto width2 = ramps[Ramp::osc2PulseWidth] + 0.45f * lfo * (float) slotsOn (pulseWidth2Destination)
                      - 0.035f * in.amount * driftSine1;
    in.width1 = juce::jlimit (0.05f, 0.95f, width1);
    in.width2 = juce::jlimit (0.05f, 0.95f, width2);

    const auto lfoPitch = [lfo] (int slots) { return slots > 0 ? std::pow (2.0, 2.0 * (double) (lfo * (float) slots)) : 1.0; };
    in.lfoPitch1 = lfoPitch (slotsOn (pitch1Destination));
    in.lfoPitch2 = lfoPitch (slotsOn (pitch2Destination));
    return in;
}

// A voice whose envelope has finished is freed: the rest of its work for the sample still runs, but
// it adds nothing to the sum.
void ReferenceEngine::addVoice (Voice& voice, const RampValues& ramps, const VoiceInputs& in, float& sum)
{
    const auto level = voice.envelope.getNextSample();
    const auto heard = voice.envelope.isActive();
    const auto& settings = state.settings;

    const auto base1 = voice.osc1Frequency.getNextValue() * (double) ramps[Ramp::osc1FineRatio];
    const auto base2 = voice.osc2Frequency.getNextValue() * (double) ramps[Ramp::osc2FineRatio];
    const auto frequency1 = in.drift1 * (in.lfoPitch1 * base1);
    const auto frequency2 = in.drift2 * (in.lfoPitch2 * base2);
    const auto subFrequency1 = 0.5 * (settings.subLock ? base1 : in.lfoPitch1 * base1);
    const auto subFrequency2 = 0.5 * (settings.subLock ? base2 : in.lfoPitch2 * base2);

    const auto oscMix = wave (settings.osc1Waveform, voice.osc1Phase, (double) in.width1) * ramps[Ramp::osc1Level]
                      + wave (settings.osc2Waveform, voice.osc2Phase, (double) in.width2) * ramps[Ramp::osc2Level];
    const auto subMix = wave (settings.sub1Waveform, voice.sub1Phase, 0.5) * ramps[Ramp::sub1Level]
                      + wave (settings.sub2Waveform, voice.sub2Phase, 0.5) * ramps[Ramp::sub2Level];

    const auto rate = state.sampleRate;
    voice.osc1Phase = nextPhase (voice.osc1Phase, frequency1, rate);
    voice.osc2Phase = nextPhase (voice.osc2Phase, frequency2, rate);
    voice.sub1Phase = nextPhase (voice.sub1Phase, subFrequency1, rate);
    voice.sub2Phase = nextPhase (voice.sub2Phase, subFrequency2, rate);

    if (! heard)
    {
        voice.active = voice.released = false;
        return;
    }

    sum = sum + level * (subGrindShape (subMix, in.grind) + characterShape (oscMix, in.amount));
}

// The noise joins the voices, the sum is shaped at a milder amount, then filtered with the drive
// compensated, and scaled by the master level and the fixed headroom.
float ReferenceEngine::outputSample (float voiceSum, float lfo, const RampValues& ramps)
{
    auto& filter = state.filter;
    const auto mix = characterShape (voiceSum + nextNoise (ramps[Ramp::noiseTone]) * ramps[Ramp::noiseLevel],
                                     limitToUnit (0.55f * limitToUnit (ramps[Ramp::brulkAmount])));

    const auto lfoOctaves = 2.0f * lfo * (float) slotsOn (cutoffDestination);
    const auto drive = filterDriveFor (ramps[Ramp::filterDrive], ramps[Ramp::brulkAmount]);
    filter.setCutoffFrequencyHz (filterCutoffFor (ramps[Ramp::filterCutoff], state.notes.lastNote, ramps[Ramp::filterKeyTrack], lfoOctaves));
    filter.setResonance (limitToUnit (ramps[Ramp::filterResonance]));
    filter.setDrive (drive);

    const auto filtered = filter.processSample (mix) * std::sqrt (drive);
    return ramps[Ramp::masterLevel] * filtered * 0.25f;
}

// White noise from the xorshift generator through the one-pole tone filter.
float ReferenceEngine::nextNoise (float tone)
{
    auto& noise = state.noise;
    auto x = noise.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noise.state = x;

    const auto white = 2.0f * ((float) x / 4294967296.0f) - 1.0f;
    const auto exponent = tone >= 0.0f ? std::min (tone, 1.0f) : 0.0f;
    const auto pole = std::exp (250.0f * std::pow (48.0f, exponent) * -twoPiSingle / (float) state.sampleRate);
    const auto coefficient = limitToUnit (1.0f - pole);

    noise.filtered = noise.filtered + coefficient * (white - noise.filtered);
    return noise.filtered;
}
