/*
 * Checks how the processor prepares its SynthEngine. It covers which sample rate is used, ramp
 * lengths derived from that rate, every parameter reaching the engine, the constructed defaults,
 * what releaseResources clears and keeps, and that preparing again leaves no trace of an earlier
 * rate. Ramp lengths are measured on copies, so the engine under test never advances. The filter's
 * cutoff ramp, whose length is not readable directly, is found by comparing impulse responses of
 * fresh processors.
 */
#include "ParameterTable.h"
#include "PlayedSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Number of steps a ramp takes to reach a new target, counted on a copy so the engine is untouched.
template <typename Ramp, typename Value>
int rampSteps (Ramp ramp, Value newTarget)
{
    // Setting a target on the copy starts its ramp. A ramp without a length takes the target at
    // once, and the count is then 0.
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
    // A fresh processor per probe, prepared at each listed rate in turn, so only the last rate
    // should matter.
    BrulkBassAudioProcessor processor;

    for (auto rate : preparedRates)
        processor.prepareToPlay (rate, 512);

    auto& filter = processor.engine.state.filter;
    filter.setCutoffFrequencyHz (500.0f);

    // reset stands for the filter that jumped to 500 Hz without ramping.
    if (skipRamp)
        filter.reset();

    std::vector<float> response;

    // Feeds silentSamples zeros, then an impulse at index silentSamples, and records the 64
    // samples from the impulse onward.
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
    // Binary search for the fewest silent samples after which both responses match, assuming that
    // once they match they keep matching. Each probe builds two processors.
    int low = 0, high = 10000;

    while (low < high)
    {
        const int mid = (low + high) / 2;

        if (responseAfterCutoffChange (preparedRates, mid, false) == responseAfterCutoffChange (preparedRates, mid, true))
            high = mid;
        else
            low = mid + 1;
    }

    // The impulse at index low is the filter's (low + 1)th sample. At 44.1 kHz low comes out at
    // 2204, giving 2205, which is 50 ms.
    return low + 1;
}

// What the engine takes from a snapshot, as numbers: its settings, the ramps' targets, the
// envelopes' parameters and the glide length.
std::vector<double> takenSettings (const SynthEngine& engine)
{
    const auto& state = engine.state;
    const auto& s = state.settings;
    const auto& lfo = s.lfo;
    // Voice 0's envelope stands for every voice here.
    const auto envelope = state.voices[0].envelope.getParameters();

    // A fixed order, so two snapshots compare field by field, with every ramp's target appended
    // after these fields.
    std::vector<double> taken { (double) s.osc1Waveform, (double) s.osc2Waveform, (double) s.sub1Waveform, (double) s.sub2Waveform,
                                (double) s.osc1Octave, (double) s.osc1Semitone, (double) s.osc2Octave, (double) s.osc2Semitone,
                                (double) s.subLock, envelope.attack, envelope.decay, envelope.sustain, envelope.release,
                                (double) state.glideSteps, (double) s.voicing.limit, (double) s.voicing.mono, (double) s.voicing.legato,
                                lfo.rate, (double) lfo.waveform, lfo.amount, (double) lfo.destination, (double) lfo.destination2 };

    for (const auto& ramp : state.ramps.values)
        taken.push_back (ramp.getTargetValue());

    return taken;
}

struct Prepared
{
    explicit Prepared (double rate) { processor.prepareToPlay (rate, 512); }

    BrulkBassAudioProcessor processor;
    // Bound after processor is constructed, which the member order ensures.
    SynthEngine& engine = processor.engine;
};
} // namespace

TEST (EnginePreparation, DerivesEveryRampLengthFromTheRate)
{
    struct Case { double requested, used; int glide, parameter, filter; };
    // Glide is 1 ms, parameters 20 ms and the filter 50 ms, truncated to whole samples: 44100
    // gives 44, 882 and 2205. A zero, negative or NaN rate falls back to 44100.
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

        EXPECT_EQ (p.engine.state.sampleRate, c.used);
        // Passes the requested rate, so the fallback is checked through a newly prepared
        // processor.
        EXPECT_EQ (filterCutoffRampSteps ({ c.requested }), c.filter);

        for (const auto& voice : p.engine.state.voices)
        {
            EXPECT_EQ (rampSteps (voice.osc1Frequency, 100.0), c.glide);
            EXPECT_EQ (rampSteps (voice.osc2Frequency, 100.0), c.glide);
        }

        for (const auto* ramp : { &p.engine.state.ramps[Ramp::osc1FineRatio], &p.engine.state.ramps[Ramp::osc2FineRatio], &p.engine.state.ramps[Ramp::osc1PulseWidth],
                                  &p.engine.state.ramps[Ramp::osc2PulseWidth], &p.engine.state.ramps[Ramp::osc1Level], &p.engine.state.ramps[Ramp::osc2Level],
                                  &p.engine.state.ramps[Ramp::sub1Level], &p.engine.state.ramps[Ramp::sub2Level], &p.engine.state.ramps[Ramp::masterLevel],
                                  &p.engine.state.ramps[Ramp::noiseLevel], &p.engine.state.ramps[Ramp::noiseTone], &p.engine.state.ramps[Ramp::filterCutoff],
                                  &p.engine.state.ramps[Ramp::filterResonance], &p.engine.state.ramps[Ramp::filterDrive], &p.engine.state.ramps[Ramp::filterKeyTrack],
                                  &p.engine.state.ramps[Ramp::brulkAmount], &p.engine.state.ramps[Ramp::subGrind] })
        {
            EXPECT_EQ (rampSteps (*ramp, 123.0f), c.parameter);
            // Only the copy ramped, so the engine's own ramp is still at rest.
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
        EXPECT_EQ (synth.processor.engine.state.sampleRate, c.used);

        // One 512-sample block with a note on 48, and every sample must be finite.
        for (const auto sample : synth.block (512, { PlayedSynth::on (48) }))
            ASSERT_TRUE (std::isfinite (sample));
    }
}

// Each parameter of the instrument's table moves what the engine takes from a block's snapshot.
TEST (EnginePreparation, EveryParameterReachesTheEngine)
{
    for (const auto& p : parameterTable)
    {
        SCOPED_TRACE (p.id);
        PlayedSynth synth;
        // The first one-sample block makes the engine take the defaults.
        synth.block (1);
        const auto before = takenSettings (synth.engine);

        // Moves to whichever end lies farther from the default, for example a default of 0.2 in 0
        // to 1 goes to 1. On a tie it goes to the minimum.
        synth.set (p.id, p.defaultValue - p.minimum < p.maximum - p.defaultValue ? p.maximum : p.minimum);
        synth.block (1);
        EXPECT_NE (takenSettings (synth.engine), before);
    }
}

TEST (EnginePreparation, StartsFromTheConstructedDefaults)
{
    // Never prepared, so the ramps have no length yet.
    SynthEngine engine;

    EXPECT_EQ (engine.state.sampleRate, 44100.0);
    EXPECT_EQ (engine.state.noise.state, 0x12345678u);
    EXPECT_EQ (engine.state.drift.phases[1], 0.37f);
    EXPECT_EQ (engine.state.settings.osc1Waveform, 2);
    EXPECT_EQ (engine.state.settings.osc2Waveform, 2);
    EXPECT_TRUE (engine.state.settings.subLock);
    EXPECT_EQ (engine.state.settings.lfo.rate, 1.0f);
    EXPECT_EQ (engine.state.ramps[Ramp::osc2FineRatio].getCurrentValue(), 1.0f);
    EXPECT_EQ (engine.state.ramps[Ramp::filterCutoff].getTargetValue(), 6000.0f);
    EXPECT_EQ (engine.state.ramps[Ramp::subGrind].getTargetValue(), 0.0f);
    EXPECT_FALSE (engine.state.ramps[Ramp::masterLevel].isSmoothing());

    // Without a ramp length a new target is taken at once.
    EXPECT_EQ (rampSteps (engine.state.ramps[Ramp::masterLevel], 0.2f), 0);

    for (const auto& voice : engine.state.voices)
    {
        EXPECT_FALSE (voice.active);
        EXPECT_EQ (voice.note, -1);
        EXPECT_FALSE (voice.envelope.isActive());
    }
}

TEST (EnginePreparation, ResetSilencesVoicesButKeepsSettings)
{
    // Prepared at 48 kHz, then every kind of state below is made non-default before the reset.
    Prepared p (48000.0);
    auto& e = p.engine;

    e.state.notes.counter = 12;
    e.state.notes.lastNote = 40;
    e.state.notes.lastOsc1Frequency = e.state.notes.lastOsc2Frequency = 82.4;
    e.state.noise.state = 99;
    e.state.noise.filtered = 0.3f;
    e.state.drift.phases = { 0.5f, 0.5f };
    e.state.lfo.phase = 0.7;
    e.state.settings.osc1Waveform = 4;
    e.state.settings.lfo.rate = 7.0f;
    e.state.ramps[Ramp::masterLevel].setTargetValue (0.1f);
    e.state.voices[3].active = true;
    e.state.voices[3].note = 40;
    e.state.voices[3].order = 11;
    e.state.voices[3].osc1Phase = 0.25;
    e.state.voices[3].osc1Frequency.setCurrentAndTargetValue (82.4);
    e.state.voices[3].envelope.noteOn();

    // The processor's releaseResources is what resets the engine.
    p.processor.releaseResources();

    EXPECT_EQ (e.state.notes.counter, 0);
    EXPECT_EQ (e.state.notes.lastNote, 60);
    EXPECT_EQ (e.state.notes.lastOsc1Frequency, 0.0);
    EXPECT_EQ (e.state.noise.state, 0x12345678u);
    EXPECT_EQ (e.state.noise.filtered, 0.0f);
    EXPECT_EQ (e.state.drift.phases[0], 0.0f);
    EXPECT_EQ (e.state.drift.phases[1], 0.37f);
    EXPECT_EQ (e.state.lfo.phase, 0.0);

    const auto& v = e.state.voices[3];
    EXPECT_FALSE (v.active);
    EXPECT_EQ (v.note, -1);
    EXPECT_EQ (v.order, 0);
    EXPECT_EQ (v.osc1Phase, 0.0);
    EXPECT_EQ (v.osc1Frequency.getCurrentValue(), 0.0);
    EXPECT_FALSE (v.envelope.isActive());
    // The voice's glide length from preparation at 48 kHz is kept.
    EXPECT_EQ (rampSteps (v.osc1Frequency, 100.0), 48);

    // Settings and ramps survive a reset.
    EXPECT_EQ (e.state.sampleRate, 48000.0);
    EXPECT_EQ (e.state.settings.osc1Waveform, 4);
    EXPECT_EQ (e.state.settings.lfo.rate, 7.0f);
    // Still heading for the 0.1 set before the reset.
    EXPECT_TRUE (e.state.ramps[Ramp::masterLevel].isSmoothing());
}

TEST (EnginePreparation, PreparingTwiceEqualsPreparingOnce)
{
    Prepared once (44100.0);
    // Prepared at 96 kHz first, then again at 44.1 kHz: every ramp length must match a single
    // preparation at 44.1 kHz.
    Prepared twice (96000.0);
    twice.processor.prepareToPlay (44100.0, 512);

    EXPECT_EQ (twice.engine.state.sampleRate, once.engine.state.sampleRate);
    EXPECT_EQ (rampSteps (twice.engine.state.ramps[Ramp::osc1Level], 0.0f), rampSteps (once.engine.state.ramps[Ramp::osc1Level], 0.0f));
    EXPECT_EQ (rampSteps (twice.engine.state.voices[0].osc1Frequency, 9.0), rampSteps (once.engine.state.voices[0].osc1Frequency, 9.0));
    EXPECT_EQ (filterCutoffRampSteps ({ 96000.0, 44100.0 }), filterCutoffRampSteps ({ 44100.0 }));
}
