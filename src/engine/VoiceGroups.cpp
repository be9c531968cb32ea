#include "VoiceGroups.h"

#include "Tanh.h"
#include "Waveshaping.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

// How far an envelope's levels were computed through a chunk: the samples it works through (up to
// and including the one at which it falls idle), and from which sample on it holds a level.
struct EnvelopeRun
{
    int worked, heldFrom;
    float held;
};

// The envelope's level at each sample it works through, every stride-th value of levels, until it
// holds a level. An envelope that gives the same level twice running holds it: it sustains, or its
// step no longer moves its level (a step that moved it on would have given another level or ended
// the stage with one). Only new settings or notes move it again, and they come between render
// calls: the chunk's other samples take that level, which the caller fills in.
EnvelopeRun envelopeLevels (juce::ADSR& envelope, float* levels, int stride, int length) noexcept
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
            envelope = running;
            return { length, i + 1, level };
        }
    }

    envelope = running;
    return { i, i, level };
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
const Track<float> noPulseWidth = []
{
    Track<float> widths;
    widths.fill (0.5f);
    return widths;
}();

// The wave values of one shape at a group's phases through a chunk, the voices side by side; the
// shape is chosen once per chunk. Only the pulse reads each sample's width.
template <int Shape>
void shapeWaves (const double* phases, const Track<float>& pulseWidths, float* waves, int length, int lanes) noexcept
{
    if constexpr (Shape == sine)
    {
        sinesOfPhases (phases, waves, length * lanes);
    }
    else if constexpr (Shape == pulse)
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

void waveValues (int waveform, const double* phases, const Track<float>& pulseWidths, float* waves, int length, int lanes) noexcept
{
    withShape (waveform, [&] (auto shape) { shapeWaves<decltype (shape)::value> (phases, pulseWidths, waves, length, lanes); });
}

// The voices of one group, in voice order, and how many samples of the chunk each works through
// (up to and including the one at which it falls idle) and is heard for.
struct Group
{
    std::array<Voice*, maxGroupVoices> voices;
    int count;
    std::array<int, maxGroupVoices> worked, heard;
};

// One chunk's groups, rendered with the chunk's shared values into the group's work space.
class GroupRenderer
{
public:
    GroupRenderer (EngineState& stateToRender, const ChunkValues& chunkValues, VoiceGroups::Work& workSpace, float* voiceSum) noexcept
        : state (stateToRender), values (chunkValues), work (workSpace), sum (voiceSum) {}

    // A voice whose envelope falls idle is freed: its work for that sample still runs (glides step,
    // phases advance) but it adds nothing from that sample on.
    void render (Group& group, int length) noexcept
    {
        const auto span = runEnvelopes (group, length);
        runGroupPhases (group, span);

        const auto& settings = state.settings;
        const std::array<int, 4> waveforms { settings.osc1Waveform, settings.osc2Waveform, settings.sub1Waveform, settings.sub2Waveform };
        const std::array<const Track<float>*, 4> pulseWidths { &values.width1, &values.width2, &noPulseWidth, &noPulseWidth };

        for (size_t k = 0; k < waveforms.size(); ++k)
            waveValues (waveforms[k], work.phases[k].data(), *pulseWidths[k], work.waves[k].data(), span, group.count);

        const auto grinds = ! (values.clampedGrind.steady && ! (values.clampedGrind[0] > Shaper::activeAbove));
        const auto shapes = ! (values.voiceShaper.steady && ! values.voiceShaper[0].active);

        withGroupSize (group.count, [&] (auto lanes) {
            withFlag (grinds, [&] (auto grind) {
                withFlag (shapes, [&] (auto shape) { addGroup<lanes, grind, shape> (group, span); });
            });
        });

        for (int v = 0; v < group.count; ++v)
            if (! group.voices[(size_t) v]->envelope.isActive())
                group.voices[(size_t) v]->active = group.voices[(size_t) v]->released = false;
    }

private:
    // Each voice's envelope levels; returns the most samples a voice of the group works through.
    int runEnvelopes (Group& group, int length) noexcept
    {
        std::array<EnvelopeRun, maxGroupVoices> runs {};
        int span = 0;

        for (int v = 0; v < group.count; ++v)
        {
            auto& envelope = group.voices[(size_t) v]->envelope;
            runs[(size_t) v] = envelopeLevels (envelope, work.levels.data() + v, group.count, length);
            const auto worked = runs[(size_t) v].worked;
            group.worked[(size_t) v] = worked;
            group.heard[(size_t) v] = envelope.isActive() ? worked : worked - 1;
            span = std::max (span, worked);
        }

        fillHeldLevels (runs, group.count, length);
        return span;
    }

    // The levels the envelopes hold: each voice's alone until every voice of the group holds, then
    // all of them at once, sample by sample (a voice that does not hold keeps its own levels).
    void fillHeldLevels (const std::array<EnvelopeRun, maxGroupVoices>& runs, int count, int length) noexcept
    {
        int allHeld = 0;
        std::array<float, maxGroupVoices> held {};

        for (int v = 0; v < count; ++v)
        {
            const auto& run = runs[(size_t) v];
            allHeld = std::max (allHeld, run.heldFrom < run.worked ? run.heldFrom : length);
            held[(size_t) v] = run.held;
        }

        for (int v = 0; v < count; ++v)
            for (int i = runs[(size_t) v].heldFrom; i < std::min (allHeld, runs[(size_t) v].worked); ++i)
                work.levels[(size_t) (i * count + v)] = held[(size_t) v];

        // Four values hold a whole number of rows for any group size: the rows are that pattern,
        // repeated, stored four values at a time where they line up with it.
        std::array<float, maxGroupVoices> pattern {};

        for (int v = 0; v < maxGroupVoices; ++v)
            pattern[(size_t) v] = held[(size_t) (v % count)];

        auto n = allHeld * count;
        const auto end = length * count;

        for (; n < end && n % maxGroupVoices != 0; ++n)
            work.levels[(size_t) n] = pattern[(size_t) (n % maxGroupVoices)];

        for (; n + maxGroupVoices <= end; n += maxGroupVoices)
            std::copy (pattern.begin(), pattern.end(), work.levels.begin() + n);

        for (; n < end; ++n)
            work.levels[(size_t) n] = pattern[(size_t) (n % maxGroupVoices)];
    }

    // With the group's glides at rest and every other pitch factor steady, each oscillator advances
    // by one fixed step through the chunk; otherwise by each sample's own. A voice that falls idle
    // before the others keeps the phases it had after its last sample.
    void runGroupPhases (const Group& group, int span) noexcept
    {
        const auto count = group.count;
        GroupValues phases {};

        for (int v = 0; v < count; ++v)
            for (size_t k = 0; k < phases.size(); ++k)
                phases[k][(size_t) v] = *phasesOf (*group.voices[(size_t) v])[k];

        const auto glides = std::any_of (group.voices.begin(), group.voices.begin() + count, [] (const Voice* voice)
        {
            return voice->osc1Frequency.isSmoothing() || voice->osc2Frequency.isSmoothing();
        });

        if (values.pitchSteady && ! glides)
        {
            GroupValues steps {};

            for (int v = 0; v < count; ++v)
            {
                const auto& voice = *group.voices[(size_t) v];
                const auto frequencies = oscillatorFrequencies (voice.osc1Frequency.getTargetValue(),
                                                                voice.osc2Frequency.getTargetValue(), 0);

                for (size_t k = 0; k < steps.size(); ++k)
                    steps[k][(size_t) v] = frequencies[k] / state.sampleRate;
            }

            runPhases (count, phases, steps, rowsOf (work.phases), span);
        }
        else
        {
            for (int v = 0; v < count; ++v)
                fillVoiceFrequencies (*group.voices[(size_t) v], v, count, group.worked[(size_t) v], span);

            runPhases (count, phases, rowsOf (std::as_const (work.frequencies)), state.sampleRate, rowsOf (work.phases), span);
        }

        for (int v = 0; v < count; ++v)
        {
            const auto worked = group.worked[(size_t) v];
            const auto fields = phasesOf (*group.voices[(size_t) v]);

            for (size_t k = 0; k < fields.size(); ++k)
                *fields[k] = worked == span ? phases[k][(size_t) v] : work.phases[k][(size_t) (worked * count + v)];
        }
    }

    // Each sample's oscillator frequencies while the pitch moves, in the voice's lane; each glide
    // steps once per sample the voice works through. Past that the frequencies are 0.
    void fillVoiceFrequencies (Voice& voice, int lane, int lanes, int worked, int span) noexcept
    {
        auto& rows = work.frequencies;

        for (int i = 0; i < span; ++i)
        {
            const auto n = (size_t) (i * lanes + lane);

            if (i < worked)
            {
                const auto glide1 = voice.osc1Frequency.getNextValue();
                const auto glide2 = voice.osc2Frequency.getNextValue();
                const auto frequencies = oscillatorFrequencies (glide1, glide2, i);

                for (size_t k = 0; k < rows.size(); ++k)
                    rows[k][n] = frequencies[k];
            }
            else
            {
                for (auto& row : rows)
                    row[n] = 0.0;
            }
        }
    }

    // What each voice adds at each sample, the group's voices side by side, then the sums in voice
    // order per sample. A voice adds -0 where it is not heard, which leaves any sum as it was. The
    // sub grind and the shaper are left out where they stay identities through the chunk.
    template <int lanes, bool grinds, bool shapes>
    void addGroup (const Group& group, int span) noexcept
    {
        auto& oscMixes = work.oscMixes;
        auto& subMixes = work.subMixes;
        auto& contributions = work.contributions;
        const auto count = span * lanes;
        mixOscillators<lanes> (span);

        if constexpr (grinds)
            saturate<lanes> (subMixes.data(), span, [&] (int i, float x) { return subGrindDrive (x, values.clampedGrind[i]); },
                             [&] (int i, float x, float tanhOfDrive) { return subGrindMix (x, values.clampedGrind[i], tanhOfDrive); });

        if constexpr (shapes)
            saturate<lanes> (oscMixes.data(), span, [&] (int i, float x) { return values.voiceShaper[i].drive (x); },
                             [&] (int i, float x, float tanhOfDrive) { return values.voiceShaper[i].mix (x, tanhOfDrive); });

        for (int n = 0; n < count; ++n)
            contributions[(size_t) n] = work.levels[(size_t) n] * (subMixes[(size_t) n] + oscMixes[(size_t) n]);

        for (int v = 0; v < lanes; ++v)
            for (int i = group.heard[(size_t) v]; i < span; ++i)
                contributions[(size_t) (i * lanes + v)] = -0.0f;

        for (int i = 0; i < span; ++i)
        {
            auto total = sum[i];

            for (int v = 0; v < lanes; ++v)
                total = total + contributions[(size_t) (i * lanes + v)];

            sum[i] = total;
        }
    }

    // Shapes each of the group's mixes around the tanh of its drive, the tanhs taken all at once.
    template <int lanes, typename Drive, typename Mix>
    void saturate (float* mixes, int span, Drive&& driveOf, Mix&& mixOf) noexcept
    {
        auto* tanhs = work.tanhs.data();
        forEachValue<lanes> (span, [&] (int i, size_t n) { tanhs[n] = driveOf (i, mixes[n]); });
        tanhsOf (tanhs, span * lanes);
        forEachValue<lanes> (span, [&] (int i, size_t n) { mixes[n] = mixOf (i, mixes[n], tanhs[n]); });
    }

    // Runs an action on each of the group's values through a chunk, with its sample and its index.
    template <int lanes, typename Action>
    static void forEachValue (int span, Action&& action) noexcept
    {
        for (int i = 0; i < span; ++i)
            for (int v = 0; v < lanes; ++v)
                action (i, (size_t) (i * lanes + v));
    }

    // Each voice's main oscillators and its sub-oscillators, each mixed by their levels: in one run
    // over the group's values where the levels hold through the chunk, sample by sample where they
    // move.
    template <int lanes>
    void mixOscillators (int span) noexcept
    {
        const auto& w = work.waves;
        auto* oscMixes = work.oscMixes.data();
        auto* subMixes = work.subMixes.data();
        const std::array<const Track<float>*, oscillatorsPerVoice> levels {
            &values.ramp (Ramp::osc1Level), &values.ramp (Ramp::osc2Level), &values.ramp (Ramp::sub1Level), &values.ramp (Ramp::sub2Level)
        };

        const auto mix = [&] (size_t n, const std::array<float, oscillatorsPerVoice>& l)
        {
            oscMixes[n] = w[0][n] * l[0] + w[1][n] * l[1];
            subMixes[n] = w[2][n] * l[2] + w[3][n] * l[3];
        };

        const auto levelsAt = [&levels] (int i) -> std::array<float, oscillatorsPerVoice>
        {
            return { (*levels[0])[i], (*levels[1])[i], (*levels[2])[i], (*levels[3])[i] };
        };

        if (std::all_of (levels.begin(), levels.end(), [] (const Track<float>* level) { return level->steady; }))
        {
            const auto l = levelsAt (0);

            for (int n = 0; n < span * lanes; ++n)
                mix ((size_t) n, l);
        }
        else
        {
            for (int i = 0; i < span; ++i)
            {
                const auto l = levelsAt (i);

                for (int v = 0; v < lanes; ++v)
                    mix ((size_t) (i * lanes + v), l);
            }
        }
    }

    // Main oscillators 1 and 2, then sub-oscillators 1 and 2. Drift never reaches the subs; the LFO
    // does unless they are locked.
    std::array<double, 4> oscillatorFrequencies (double glide1, double glide2, int i) const noexcept
    {
        const auto base1 = glide1 * (double) values.ramp (Ramp::osc1FineRatio)[i];
        const auto base2 = glide2 * (double) values.ramp (Ramp::osc2FineRatio)[i];
        const auto subLock = state.settings.subLock;

        return { values.drift1[i] * (values.lfoPitch1[i] * base1),
                 values.drift2[i] * (values.lfoPitch2[i] * base2),
                 0.5 * (subLock ? base1 : values.lfoPitch1[i] * base1),
                 0.5 * (subLock ? base2 : values.lfoPitch2[i] * base2) };
    }

    EngineState& state;
    const ChunkValues& values;
    VoiceGroups::Work& work;
    float* sum;
};
} // namespace

// The active voices within the polyphony, in voice order, a group at a time.
void VoiceGroups::render (EngineState& state, const ChunkValues& values, int polyphony, float* sum, int length) noexcept
{
    std::array<Voice*, maxVoices> sounding {};
    int count = 0;

    for (int i = 0; i < polyphony; ++i)
        if (state.voices[(size_t) i].active)
            sounding[(size_t) count++] = &state.voices[(size_t) i];

    GroupRenderer renderer (state, values, work, sum);

    for (int first = 0; first < count;)
    {
        Group group {};
        group.count = groupSizeFor (count - first);
        std::copy_n (sounding.begin() + first, group.count, group.voices.begin());
        renderer.render (group, length);
        first += group.count;
    }
}
