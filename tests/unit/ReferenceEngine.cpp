#include "ReferenceEngine.h"

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float twoPiFloat = 6.2831855f;

float clampUnit (float x) { return juce::jlimit (0.0f, 1.0f, x); }

// The sine from the library, where the engine has its own fast one; the other shapes are plain
// formulas, evaluated one value at a time by both.
float wave (int waveform, double phase, double pulseWidth)
{
    if (waveform == SynthEngine::sine)
        return (float) std::sin (twoPi * phase);

    return SynthEngine::waveValue (waveform, phase, pulseWidth);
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

    const auto polyphony = engine.monoMode() ? 1 : engine.voiceLimit();

    for (size_t i = (size_t) polyphony; i < engine.voices.size(); ++i)
        engine.voices[i].clear();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto out = renderSample (polyphony);

        if (first != nullptr)
            first[i] = out;

        if (second != nullptr)
            second[i] = out;
    }
}

float ReferenceEngine::renderSample (int polyphony)
{
    auto& e = engine;
    const auto lfo = nextLfoOutput();

    // Every ramp gives one value per sample.
    VoiceInputs in;
    in.fine1 = e.osc1FineRatio.getNextValue();
    in.fine2 = e.osc2FineRatio.getNextValue();
    const auto pulseWidth1 = e.osc1PulseWidth.getNextValue();
    const auto pulseWidth2 = e.osc2PulseWidth.getNextValue();
    in.osc1Level = e.osc1Level.getNextValue();
    in.osc2Level = e.osc2Level.getNextValue();
    in.sub1Level = e.sub1Level.getNextValue();
    in.sub2Level = e.sub2Level.getNextValue();
    const auto master = e.masterLevel.getNextValue();
    const auto noiseLevel = e.noiseLevel.getNextValue();
    const auto noiseTone = e.noiseTone.getNextValue();
    const auto cutoffSetting = e.filterCutoff.getNextValue();
    const auto resonance = e.filterResonance.getNextValue();
    const auto driveSetting = e.filterDrive.getNextValue();
    const auto keyTrack = e.filterKeyTrack.getNextValue();
    const auto amountSetting = e.brulkAmount.getNextValue();
    in.grind = clampUnit (e.subGrind.getNextValue());

    const auto amount = clampUnit (amountSetting);
    in.amount = amount;

    // The slow drift sines move the main oscillators' pitches and pulse widths with the amount.
    const auto rate = (float) e.sampleRate;
    auto& drift = e.driftPhase;
    drift[0] += (0.19f + 0.11f * amount) / rate;
    drift[0] -= std::floor (drift[0]);
    drift[1] += (0.13f + 0.07f * amount) / rate;
    drift[1] -= std::floor (drift[1]);

    const auto driftSine1 = std::sin (twoPiFloat * drift[0]);
    const auto driftSine2 = std::sin (twoPiFloat * drift[1]);
    in.drift1 = std::pow (2.0, (double) (amount * (amount * driftSine1) * 0.006f));
    in.drift2 = std::pow (2.0, (double) (amount * (amount * driftSine2) * 0.0075f));

    in.width1 = juce::jlimit (0.05f, 0.95f, pulseWidth1 + 0.45f * lfo * (float) slotsOn (SynthEngine::pulseWidth1Destination)
                                                + 0.035f * amount * driftSine2);
    in.width2 = juce::jlimit (0.05f, 0.95f, pulseWidth2 + 0.45f * lfo * (float) slotsOn (SynthEngine::pulseWidth2Destination)
                                                - 0.035f * amount * driftSine1);

    const auto lfoPitch = [lfo] (int slots) { return slots > 0 ? std::pow (2.0, 2.0 * (double) (lfo * (float) slots)) : 1.0; };
    in.lfoPitch1 = lfoPitch (slotsOn (SynthEngine::pitch1Destination));
    in.lfoPitch2 = lfoPitch (slotsOn (SynthEngine::pitch2Destination));

    float sum = 0.0f;

    for (int i = 0; i < polyphony; ++i)
        if (e.voices[(size_t) i].active)
            addVoice (e.voices[(size_t) i], in, sum);

    const auto mix = SynthEngine::characterShape (sum + nextNoise (noiseTone) * noiseLevel, clampUnit (0.55f * amount));

    const auto lfoOctaves = 2.0f * lfo * (float) slotsOn (SynthEngine::cutoffDestination);
    const auto drive = SynthEngine::filterDriveFor (driveSetting, amountSetting);
    e.filter.setCutoffFrequencyHz (SynthEngine::filterCutoffFor (cutoffSetting, e.lastNote, keyTrack, lfoOctaves));
    e.filter.setResonance (clampUnit (resonance));
    e.filter.setDrive (drive);

    const auto filtered = e.filter.processOneSample (mix) * std::sqrt (drive);
    return master * filtered * 0.25f;
}

// The phase advances before it is read; the amount scales the shape.
float ReferenceEngine::nextLfoOutput()
{
    auto& e = engine;
    e.lfoPhase += (double) e.lfoRate / e.sampleRate;

    if (e.lfoPhase >= 1.0)
        e.lfoPhase -= 1.0;

    const auto shape = e.lfoWaveform >= SynthEngine::triangle && e.lfoWaveform <= SynthEngine::square ? e.lfoWaveform
                                                                                                       : SynthEngine::sine;
    return wave (shape, e.lfoPhase, 0.5) * e.lfoAmount;
}

int ReferenceEngine::slotsOn (SynthEngine::LfoDestination destination) const
{
    return (engine.lfoDestination == destination ? 1 : 0) + (engine.lfoDestination2 == destination ? 1 : 0);
}

// A voice whose envelope has finished is freed: the rest of its work for the sample still runs, but
// it adds nothing to the sum.
void ReferenceEngine::addVoice (Voice& voice, const VoiceInputs& in, float& sum)
{
    const auto level = voice.envelope.getNextSample();
    const auto heard = voice.envelope.isActive();

    const auto base1 = voice.osc1Frequency.getNextValue() * (double) in.fine1;
    const auto base2 = voice.osc2Frequency.getNextValue() * (double) in.fine2;
    const auto frequency1 = in.drift1 * (in.lfoPitch1 * base1);
    const auto frequency2 = in.drift2 * (in.lfoPitch2 * base2);
    const auto subFrequency1 = 0.5 * (engine.subLock ? base1 : in.lfoPitch1 * base1);
    const auto subFrequency2 = 0.5 * (engine.subLock ? base2 : in.lfoPitch2 * base2);

    const auto oscMix = wave (engine.osc1Waveform, voice.osc1Phase, (double) in.width1) * in.osc1Level
                      + wave (engine.osc2Waveform, voice.osc2Phase, (double) in.width2) * in.osc2Level;
    const auto subMix = wave (engine.sub1Waveform, voice.sub1Phase, 0.5) * in.sub1Level
                      + wave (engine.sub2Waveform, voice.sub2Phase, 0.5) * in.sub2Level;

    const auto rate = engine.sampleRate;
    voice.osc1Phase = nextPhase (voice.osc1Phase, frequency1, rate);
    voice.osc2Phase = nextPhase (voice.osc2Phase, frequency2, rate);
    voice.sub1Phase = nextPhase (voice.sub1Phase, subFrequency1, rate);
    voice.sub2Phase = nextPhase (voice.sub2Phase, subFrequency2, rate);

    if (! heard)
    {
        voice.active = voice.released = false;
        return;
    }

    sum = sum + level * (SynthEngine::subGrindShape (subMix, in.grind) + SynthEngine::characterShape (oscMix, in.amount));
}

// White noise from the xorshift generator through the one-pole tone filter.
float ReferenceEngine::nextNoise (float tone)
{
    auto& e = engine;
    auto x = e.noiseState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    e.noiseState = x;

    const auto white = 2.0f * ((float) x / 4294967296.0f) - 1.0f;
    const auto exponent = tone >= 0.0f ? std::min (tone, 1.0f) : 0.0f;
    const auto pole = std::exp (250.0f * std::pow (48.0f, exponent) * -twoPiFloat / (float) e.sampleRate);
    const auto coefficient = clampUnit (1.0f - pole);

    e.noiseFiltered = e.noiseFiltered + coefficient * (white - e.noiseFiltered);
    return e.noiseFiltered;
}
