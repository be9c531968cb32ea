#include "SynthEngine.h"

#include "ExactlyEqual.h"
#include "engine/ChunkValues.h"
#include "engine/NoteHandling.h"
#include "engine/Tanh.h"
#include "engine/VoiceGroups.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float outputHeadroom = 0.25f;

// The output stage's last step: the master level and the fixed headroom.
float outputSample (float master, float filtered) noexcept
{
    return master * filtered * outputHeadroom;
}

// The same samples in both channels.
void writeChannels (float* first, float* second, const float* samples, int length) noexcept
{
    for (auto* channel : { first, second })
        if (channel != nullptr)
            std::copy_n (samples, length, channel);
}

// A chunk's mix through the shaper, in mix, the shaper's tanhs taken all at once (in tanhs); none
// where the shaper leaves the mix as it is throughout.
template <typename Mix>
const float* shapedMix (const Track<Shaper>& shaper, Mix&& mixAt, float* mix, float* tanhs, int length) noexcept
{
    const auto shaperAt = shaper.reader();

    if (shaper.steady && ! shaperAt[0].active)
        return nullptr;

    for (int i = 0; i < length; ++i)
    {
        mix[i] = mixAt (i);
        tanhs[i] = shaperAt[i].drive (mix[i]);
    }

    tanhsOf (tanhs, length);

    for (int i = 0; i < length; ++i)
        mix[i] = shaperAt[i].mix (mix[i], tanhs[i]);

    return mix;
}
} // namespace

// The render's work space: the values a chunk shares, the voice groups' own, the voices' sum, the
// mix that enters the filter (and its shaper's tanhs) and the output.
struct SynthEngine::Renderer
{
    ChunkValues values;
    VoiceGroups groups;
    std::array<float, chunkLength> voiceSum {}, mix {}, tanhs {}, output {};
};

SynthEngine::SynthEngine() : renderer (std::make_unique<Renderer>()) {}

SynthEngine::~SynthEngine() = default;

//==============================================================================
void SynthEngine::prepare (double newSampleRate)
{
    state.sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0
                         ? std::clamp (newSampleRate, lowestSampleRate, highestSampleRate)
                         : EngineState::defaultSampleRate;
    // The voices' glide ramps take the default glide's length until the settings give another.
    state.glideSteps = glideStepsFor (EngineSettings().glideSeconds, state.sampleRate);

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
void SynthEngine::apply (const EngineSettings& settings) noexcept
{
    state.settings = settings;
    state.ramps.setTargets (settings.rampTargets);
    state.glideSteps = glideStepsFor (settings.glideSeconds, state.sampleRate);

    for (auto& voice : state.voices)
        voice.envelope.setParameters (settings.envelope);
}

void SynthEngine::noteOn (int note) noexcept
{
    startNote (state, note, state.settings.voicing);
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

    const auto polyphony = state.settings.voicing.polyphony();

    for (size_t i = (size_t) polyphony; i < state.voices.size(); ++i)
        state.voices[i].clear();

    const LfoRouting routing (state.settings.lfo);

    for (int done = 0; done < numSamples;)
    {
        const auto at = [done] (float* channel) { return channel != nullptr ? channel + done : nullptr; };
        done += renderChunk (polyphony, routing, at (first), at (second), numSamples - done);
    }
}

// First the values that every voice and the output stage read, then each voice through the whole
// chunk, then the output stage sample by sample. Returns the chunk's length.
int SynthEngine::renderChunk (int polyphony, const LfoRouting& routing, float* first, float* second, int remaining) noexcept
{
    if (staysSilent (polyphony, routing))
    {
        // With no ramp moving, nothing can end the silence before the stretch ends: it is rendered
        // in one go.
        const auto rampMoves = std::any_of (state.ramps.values.begin(), state.ramps.values.end(),
                                            [] (const ParameterRamps::Value& ramp) { return ramp.isSmoothing(); });
        const auto length = rampMoves ? std::min (chunkLength, remaining) : remaining;
        renderSilence (first, second, length);
        return length;
    }

    const auto length = std::min (chunkLength, remaining);
    auto& r = *renderer;
    r.values.fill (state, routing, length);
    std::fill_n (r.voiceSum.begin(), length, 0.0f);
    r.groups.render (state, r.values, polyphony, r.voiceSum.data(), length);
    renderOutput (routing, first, second, length);
    return length;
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
// generator and its tone filter. With no ramp moving, the stretch may be longer than a chunk: the
// ramps then only give their one steady value.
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

    // The noise runs on: each sample of it waits for the one before, and the output's stores fill
    // that time.
    values.fillNoiseCoefficients (state.sampleRate, length);
    const auto coefficients = values.noiseCoefficient.reader();
    const auto master = values.ramp (Ramp::masterLevel).reader();
    NoiseSource::Run noise (state.noise);

    for (int i = 0; i < length; ++i)
    {
        noise.next (coefficients[i]);
        const auto out = outputSample (master[i], 0.0f);

        if (first != nullptr)
            first[i] = out;

        if (second != nullptr)
            second[i] = out;
    }
}

//==============================================================================
void SynthEngine::renderOutput (const LfoRouting& routing, float* first, float* second, int length) noexcept
{
    const auto& values = renderer->values;
    const auto& sum = renderer->voiceSum;
    auto& output = renderer->output;
    const auto noiseLevel = values.ramp (Ramp::noiseLevel).reader();
    const auto noiseCoefficient = values.noiseCoefficient.reader();
    const auto master = values.ramp (Ramp::masterLevel).reader();
    NoiseSource::Run noise (state.noise);

    // The noise joins the voices, the sum is shaped, filtered with the drive compensated, and
    // scaled by the master level.
    const auto voicesAndNoise = [&] (int i) { return sum[(size_t) i] + noise.next (noiseCoefficient[i]) * noiseLevel[i]; };
    const auto* shaped = shapedMix (values.mixShaper, voicesAndNoise, renderer->mix.data(), renderer->tanhs.data(), length);

    const auto outputLoop = [&] (auto&& filtered)
    {
        for (int i = 0; i < length; ++i)
            output[(size_t) i] = outputSample (master[i], filtered (shaped != nullptr ? shaped[i] : voicesAndNoise (i), i));
    };

    // Steady inputs give the filter the same settings at every sample: they are set once, and the
    // filter runs through the chunk in registers. (An LFO that does not reach the cutoff moves it by
    // a zero, whatever its sign.)
    const auto filterSteady = values.ramp (Ramp::filterCutoff).steady && values.ramp (Ramp::filterKeyTrack).steady
                              && (values.lfoOutput.steady || exactlyEqual (routing.cutoff, 0.0f))
                              && values.ramp (Ramp::filterResonance).steady
                              && values.ramp (Ramp::filterDrive).steady && values.ramp (Ramp::brulkAmount).steady;

    if (filterSteady)
    {
        const auto compensation = applyFilterSettings (filterSettingsAt (routing, 0));
        LadderLowPass::Run filter (state.filter);
        outputLoop ([&] (float in, int) { return filter.next (in) * compensation; });
    }
    else
    {
        outputLoop ([&] (float in, int i)
        {
            const auto compensation = applyFilterSettings (filterSettingsAt (routing, i));
            return state.filter.processSample (in) * compensation;
        });
    }

    writeChannels (first, second, output.data(), length);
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
