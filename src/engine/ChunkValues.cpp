#include "ChunkValues.h"

#include "ExactlyEqual.h"
#include "FilterSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float minimumPulseWidth = 0.05f, maximumPulseWidth = 0.95f;

// Fills a track with each sample's value, or only once when it is known to be steady.
template <typename Output, typename ValueAt>
void fillFrom (Output& output, bool steady, int length, ValueAt&& valueAt) noexcept
{
    if (steady)
    {
        output.fill (valueAt (0));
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
} // namespace

void ChunkValues::fill (EngineState& state, const LfoRouting& routing, int length) noexcept
{
    takeRamps (state.ramps, length);
    fillLfo (state, routing, length);
    fillCharacter (length);
    fillNoiseCoefficients (state.sampleRate, length);
    fillDrift (state, length);
    fillPulseWidths (routing, length);
    fillLfoPitch (lfoPitch1, routing.pitch1, length);

    // Both oscillators' pitches moved by as many slots take the same factor.
    if (routing.pitch2 == routing.pitch1 && ! lfoPitch1.steady)
        lfoPitch2 = lfoPitch1;
    else
        fillLfoPitch (lfoPitch2, routing.pitch2, length);

    pitchSteady = ramp (Ramp::osc1FineRatio).steady && ramp (Ramp::osc2FineRatio).steady && drift1.steady
                  && drift2.steady && lfoPitch1.steady && lfoPitch2.steady;
}

// A moving ramp gives its value at each sample; one at rest holds its target.
void ChunkValues::takeRamps (ParameterRamps& rampsToTake, int length) noexcept
{
    for (size_t r = 0; r < ramps.size(); ++r)
    {
        auto& ramp = rampsToTake.values[r];
        auto& track = ramps[r];

        if (ramp.isSmoothing())
        {
            for (int i = 0; i < length; ++i)
                track.values[(size_t) i] = ramp.getNextValue();

            track.steady = false;
        }
        else
        {
            track.fill (ramp.getTargetValue());
        }
    }
}

// The coefficient is only computed again when the tone moves.
void ChunkValues::fillNoiseCoefficients (double sampleRate, int length) noexcept
{
    derive (noiseCoefficient, ramp (Ramp::noiseTone), length, [this, sampleRate] (float tone)
    {
        return caches.noiseCoefficient (tone, [sampleRate] (float t) { return NoiseSource::coefficientFor (t, sampleRate); });
    });
}

double ChunkValues::lfoStep (const EngineState& state) noexcept
{
    return caches.lfoStep (state.settings.lfo.rate, [&state] (float rate) { return (double) rate / state.sampleRate; });
}

void ChunkValues::advanceLfo (EngineState& state, int length) noexcept
{
    state.lfo.advance (lfoStep (state), length);
}

// An LFO that nothing hears through the chunk only moves its phase.
void ChunkValues::fillLfo (EngineState& state, const LfoRouting& routing, int length) noexcept
{
    const auto& settings = state.settings.lfo;

    if (! Lfo::heard (settings, routing, state.lfo.phase))
    {
        advanceLfo (state, length);
        lfoOutput.fill (0.0f);
        return;
    }

    const auto step = lfoStep (state);
    lfoOutput.steady = true;

    // The phase runs in a local, which the sine's call cannot be taken to touch: it stays in a
    // register from sample to sample.
    auto phase = state.lfo.phase;

    for (int i = 0; i < length; ++i)
    {
        phase = Lfo::nextPhase (phase, step);
        auto value = 0.0f;

        if (Lfo::heard (settings, routing, phase))
        {
            value = Lfo::output (settings, phase);
            lfoOutput.steady = false;
        }

        lfoOutput.values[(size_t) i] = value;
    }

    state.lfo.phase = phase;
}

void ChunkValues::fillCharacter (int length) noexcept
{
    derive (clampedAmount, ramp (Ramp::brulkAmount), length, clampUnit);
    derive (clampedGrind, ramp (Ramp::subGrind), length, clampUnit);

    derive (voiceShaper, clampedAmount, length, [this] (float amount)
    {
        return Shaper (amount, caches.voiceShaperTanh (amount, shaperOffsetTanh));
    });

    // The summed signal is shaped at 0.55 of the amount.
    derive (mixShaper, clampedAmount, length, [this] (float amount)
    {
        const auto mixAmount = clampUnit (0.55f * amount);
        return Shaper (mixAmount, caches.mixShaperTanh (mixAmount, shaperOffsetTanh));
    });
}

Drift::Pair ChunkValues::driftSteps (const EngineState& state, float amount) noexcept
{
    const auto rate = (float) state.sampleRate;
    return { caches.drift1Step (amount, [rate] (float v) { return Drift::stepsAt (v, rate)[0]; }),
             caches.drift2Step (amount, [rate] (float v) { return Drift::stepsAt (v, rate)[1]; }) };
}

void ChunkValues::advanceDrift (EngineState& state, float amount, int length) noexcept
{
    state.drift.advance (driftSteps (state, amount), length);
}

void ChunkValues::fillDrift (EngineState& state, int length) noexcept
{
    // At amount 0 the drift factors are exactly 1 and the wobble a zero that the pulse-width clamp
    // makes harmless, whatever the (finite) sines: while it holds there, only the phases move.
    if (clampedAmount.steady && exactlyEqual (clampedAmount[0], 0.0f))
    {
        advanceDrift (state, clampedAmount[0], length);
        driftSine1.fill (0.0f);
        driftSine2.fill (0.0f);
        drift1.fill (1.0);
        drift2.fill (1.0);
        return;
    }

    for (int i = 0; i < length; ++i)
    {
        const auto amount = clampedAmount[i];
        state.drift.next (driftSteps (state, amount));

        Drift::Pair sines { 0.0f, 0.0f };
        std::array<double, 2> factors { 1.0, 1.0 };

        if (! exactlyEqual (amount, 0.0f))
        {
            sines = state.drift.sines();
            factors = Drift::pitchFactors (amount, sines);
        }

        const auto n = (size_t) i;
        driftSine1.values[n] = sines[0];
        driftSine2.values[n] = sines[1];
        drift1.values[n] = factors[0];
        drift2.values[n] = factors[1];
    }

    driftSine1.steady = driftSine2.steady = drift1.steady = drift2.steady = false;
}

// Oscillator 1's width follows the second drift sine and oscillator 2's the first, with opposite
// sign; the clamp comes last, so that nothing can close a pulse.
void ChunkValues::fillPulseWidths (const LfoRouting& routing, int length) noexcept
{
    const auto width = [] (float x) { return std::clamp (x, minimumPulseWidth, maximumPulseWidth); };
    const auto modulationSteady = lfoOutput.steady && clampedAmount.steady && driftSine1.steady && driftSine2.steady;
    const auto& setting1 = ramp (Ramp::osc1PulseWidth);
    const auto& setting2 = ramp (Ramp::osc2PulseWidth);

    fillFrom (width1, modulationSteady && setting1.steady, length, [&] (int i)
    {
        return width (setting1[i] + 0.45f * lfoOutput[i] * routing.pulseWidth1 + 0.035f * clampedAmount[i] * driftSine2[i]);
    });

    fillFrom (width2, modulationSteady && setting2.steady, length, [&] (int i)
    {
        return width (setting2[i] + 0.45f * lfoOutput[i] * routing.pulseWidth2 - 0.035f * clampedAmount[i] * driftSine1[i]);
    });
}

void ChunkValues::fillLfoPitch (Track<double>& pitch, int count, int length) noexcept
{
    if (count == 0)
    {
        pitch.fill (1.0);
        return;
    }

    derive (pitch, lfoOutput, length, [count] (float output)
    {
        return std::pow (2.0, 2.0 * (double) (output * (float) count));
    });
}

float ChunkValues::cutoffFactor (float octaves) noexcept
{
    return caches.cutoffFactor (octaves, octavesFactor);
}

float ChunkValues::driveCompensation (float drive) noexcept
{
    return caches.driveCompensation (drive, [] (float d) { return std::sqrt (d); });
}
