#include "PlayedSynth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Number of steps a ramp takes to reach a new target, counted on a copy so the engine is untouched.
template <typename Ramp, typename Value>
int rampSteps (Ramp ramp, Value newTarget)
{
    ramp.setTargetValue (newTarget);
    int steps = 0;

    while (ramp.isSmoothing())
    {
        ramp.getNextValue();
        ++steps;
    }

    return steps;
}

// The filter's impulse response after a cutoff change and some silence. Every probe prepares a
// processor of its own.
using Rates = std::vector<double>;

std::vector<float> responseAfterCutoffChange (const Rates& preparedRates, int silentSamples, bool skipRamp)
{
    BrulkBassAudioProcessor processor;

    for (auto rate : preparedRates)
        processor.prepareToPlay (rate, 512);

    auto& filter = processor.engine.filter;
    filter.setCutoffFrequencyHz (500.0f);

    if (skipRamp)
        filter.reset();

    std::vector<float> response;

    for (int i = 0; i < silentSamples + 64; ++i)
    {
        const auto sample = filter.processSample (i == silentSamples ? 1.0f : 0.0f);

        if (i >= silentSamples)
            response.push_back (sample);
    }

    return response;
}

// The filter's cutoff ramp length: the first sample at which a changed filter sounds like
// one that jumped to the new cutoff at once.
int filterCutoffRampSteps (const Rates& preparedRates)
{
    int low = 0, high = 10000;

    while (low < high)
    {
        const int mid = (low + high) / 2;

        if (responseAfterCutoffChange (preparedRates, mid, false) == responseAfterCutoffChange (preparedRates, mid, true))
            high = mid;
        else
            low = mid + 1;
    }

    return low + 1;
}

struct Prepared
{
    explicit Prepared (double rate) { processor.prepareToPlay (rate, 512); }

    BrulkBassAudioProcessor processor;
    SynthEngine& engine = processor.engine;
};
} // namespace

TEST (EnginePreparation, DerivesEveryRampLengthFromTheRate)
{
    struct Case { double requested, used; int glide, parameter, filter; };
    const Case cases[] = {
        { 44100.0,   44100.0, 44, 882, 2205 },
        { 48000.0,   48000.0, 48, 960, 2400 },
        { 0.0,       44100.0, 44, 882, 2205 },
        { -96000.0,  44100.0, 44, 882, 2205 },
        { std::nan (""), 44100.0, 44, 882, 2205 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        Prepared p (c.requested);

        EXPECT_EQ (p.engine.sampleRate, c.used);
        EXPECT_EQ (filterCutoffRampSteps ({ c.requested }), c.filter);

        for (const auto& voice : p.engine.voices)
        {
            EXPECT_EQ (rampSteps (voice.osc1Frequency, 100.0), c.glide);
            EXPECT_EQ (rampSteps (voice.osc2Frequency, 100.0), c.glide);
        }

        for (const auto* ramp : { &p.engine.osc1FineRatio, &p.engine.osc2FineRatio, &p.engine.osc1PulseWidth,
                                  &p.engine.osc2PulseWidth, &p.engine.osc1Level, &p.engine.osc2Level,
                                  &p.engine.sub1Level, &p.engine.sub2Level, &p.engine.masterLevel,
                                  &p.engine.noiseLevel, &p.engine.noiseTone, &p.engine.filterCutoff,
                                  &p.engine.filterResonance, &p.engine.filterDrive, &p.engine.filterKeyTrack,
                                  &p.engine.brulkAmount, &p.engine.subGrind })
        {
            EXPECT_EQ (rampSteps (*ramp, 123.0f), c.parameter);
            EXPECT_FALSE (ramp->isSmoothing());
        }
    }
}

TEST (EnginePreparation, ARateNoDeviceRunsAtIsLimitedAndStillSoundsFinite)
{
    struct Case { double requested, used; };
    const Case cases[] = {
        { std::numeric_limits<double>::infinity(), 44100.0 },
        { 1.0e300, SynthEngine::highestSampleRate },
        { 1.0e-300, SynthEngine::lowestSampleRate },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        PlayedSynth synth (c.requested);
        EXPECT_EQ (synth.processor.engine.sampleRate, c.used);

        for (const auto sample : synth.block (512, { PlayedSynth::on (48) }))
            ASSERT_TRUE (std::isfinite (sample));
    }
}

TEST (EnginePreparation, BindsAllThirtyNineParametersToTheTree)
{
    BrulkBassAudioProcessor processor;

    for (const auto& binding : SynthEngine::parameterBindings)
        EXPECT_EQ (processor.engine.*binding.field, nullptr) << binding.identifier;

    processor.prepareToPlay (48000.0, 512);

    for (const auto& binding : SynthEngine::parameterBindings)
        EXPECT_EQ (processor.engine.*binding.field, processor.parameters.getRawParameterValue (binding.identifier))
            << binding.identifier;

    EXPECT_EQ (processor.engine.osc1WaveformParam, processor.parameters.getRawParameterValue ("osc1_waveform"));
    EXPECT_EQ (processor.engine.lfoDestination2Param, processor.parameters.getRawParameterValue ("lfo_destination_2"));
    EXPECT_EQ (processor.engine.brulkAmountParam, processor.parameters.getRawParameterValue ("brulk_amount"));
}

TEST (EnginePreparation, StartsFromTheConstructedDefaults)
{
    SynthEngine engine;

    EXPECT_EQ (engine.sampleRate, 44100.0);
    EXPECT_EQ (engine.noiseState, 0x12345678u);
    EXPECT_EQ (engine.driftPhase[1], 0.37f);
    EXPECT_EQ (engine.osc1Waveform, 2);
    EXPECT_EQ (engine.osc2Waveform, 2);
    EXPECT_TRUE (engine.subLock);
    EXPECT_EQ (engine.lfoRate, 1.0f);
    EXPECT_EQ (engine.osc2FineRatio.getCurrentValue(), 1.0f);
    EXPECT_EQ (engine.filterCutoff.getTargetValue(), 6000.0f);
    EXPECT_EQ (engine.subGrind.getTargetValue(), 0.0f);
    EXPECT_FALSE (engine.masterLevel.isSmoothing());

    // Without a ramp length a new target is taken at once.
    EXPECT_EQ (rampSteps (engine.masterLevel, 0.2f), 0);

    for (const auto& voice : engine.voices)
    {
        EXPECT_FALSE (voice.active);
        EXPECT_EQ (voice.note, -1);
        EXPECT_FALSE (voice.envelope.isActive());
    }
}

TEST (EnginePreparation, ResetSilencesVoicesButKeepsSettings)
{
    Prepared p (48000.0);
    auto& e = p.engine;

    e.noteCounter = 12;
    e.lastNote = 40;
    e.lastOsc1Frequency = e.lastOsc2Frequency = 82.4;
    e.noiseState = 99;
    e.noiseFiltered = 0.3f;
    e.driftPhase = { 0.5f, 0.5f };
    e.lfoPhase = 0.7;
    e.osc1Waveform = 4;
    e.lfoRate = 7.0f;
    e.masterLevel.setTargetValue (0.1f);
    e.voices[3].active = true;
    e.voices[3].note = 40;
    e.voices[3].order = 11;
    e.voices[3].osc1Phase = 0.25;
    e.voices[3].osc1Frequency.setCurrentAndTargetValue (82.4);
    e.voices[3].envelope.noteOn();

    p.processor.releaseResources();

    EXPECT_EQ (e.noteCounter, 0);
    EXPECT_EQ (e.lastNote, 60);
    EXPECT_EQ (e.lastOsc1Frequency, 0.0);
    EXPECT_EQ (e.noiseState, 0x12345678u);
    EXPECT_EQ (e.noiseFiltered, 0.0f);
    EXPECT_EQ (e.driftPhase[0], 0.0f);
    EXPECT_EQ (e.driftPhase[1], 0.37f);
    EXPECT_EQ (e.lfoPhase, 0.0);

    const auto& v = e.voices[3];
    EXPECT_FALSE (v.active);
    EXPECT_EQ (v.note, -1);
    EXPECT_EQ (v.order, 0);
    EXPECT_EQ (v.osc1Phase, 0.0);
    EXPECT_EQ (v.osc1Frequency.getCurrentValue(), 0.0);
    EXPECT_FALSE (v.envelope.isActive());
    EXPECT_EQ (rampSteps (v.osc1Frequency, 100.0), 48);

    // Settings and ramps survive a reset.
    EXPECT_EQ (e.sampleRate, 48000.0);
    EXPECT_EQ (e.osc1Waveform, 4);
    EXPECT_EQ (e.lfoRate, 7.0f);
    EXPECT_TRUE (e.masterLevel.isSmoothing());
    EXPECT_NE (e.osc1WaveformParam, nullptr);
}

TEST (EnginePreparation, PreparingTwiceEqualsPreparingOnce)
{
    Prepared once (44100.0);
    Prepared twice (96000.0);
    twice.processor.prepareToPlay (44100.0, 512);

    EXPECT_EQ (twice.engine.sampleRate, once.engine.sampleRate);
    EXPECT_EQ (rampSteps (twice.engine.osc1Level, 0.0f), rampSteps (once.engine.osc1Level, 0.0f));
    EXPECT_EQ (rampSteps (twice.engine.voices[0].osc1Frequency, 9.0), rampSteps (once.engine.voices[0].osc1Frequency, 9.0));
    EXPECT_EQ (filterCutoffRampSteps ({ 96000.0, 44100.0 }), filterCutoffRampSteps ({ 44100.0 }));
}
