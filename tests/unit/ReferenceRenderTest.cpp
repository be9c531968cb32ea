#include "engine/OscillatorKernels.h"
#include "PluginProcessor.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

// The engine's render (chunks, shared and cached values, voices side by side, the fast sine, the
// silent chunks, every vector path) leaves the samples and the state of the plain reference
// render, bit for bit. Seeded random scripts play notes (steals, repeated notes, mono and legato
// glides, voices freed mid-block), move every parameter between blocks (to the ends of its range
// too, and in small steps that restart ramps while they run), cut blocks at any length and prepare
// again at other rates. Unlike the pinned checksums, this holds on any platform, math library and
// compiler.

namespace
{
using Render = void (*) (SynthEngine&, juce::AudioBuffer<float>&, int startSample, int numSamples);

void engineRender (SynthEngine& engine, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    engine.renderSamples (buffer, startSample, numSamples);
}

void referenceRender (SynthEngine& engine, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    ReferenceEngine (engine).renderSamples (buffer, startSample, numSamples);
}

struct NoteEvent
{
    int position, note;
    bool on;
};

// How a script plays. Busy: notes and parameter moves in every block. Sparse: short notes far
// apart with the noise mostly off, so that silence is entered and left anywhere in a block: notes
// end, envelopes finish, the filter's state decays to exactly zero (flush-to-zero gets it there),
// then a note, a moving ramp, the noise or an LFO change ends it. Crowded: up to sixteen short
// notes at once, each group of voices side by side started, freed and stolen anywhere in a block,
// gliding, in mono now and then. Every shape: each waveform on each oscillator in turn, with glides
// and the LFO on a pitch and a pulse width, in blocks of lengths that leave every remainder after
// groups of two, four and eight.
enum class Style { busy, sparse, crowded, everyShape };

// What a script leaves: every channel of every block, and after each block the state that the
// render carries on with (the oscillators', the LFO's and the drift's phases, the noise generator
// and its tone filter), whose last bits the samples may round away or not yet hear.
struct Performance
{
    void add (const juce::AudioBuffer<float>& audio, int channels, const EngineState& state)
    {
        for (int channel = 0; channel < channels; ++channel)
            samples.insert (samples.end(), audio.getReadPointer (channel), audio.getReadPointer (channel) + audio.getNumSamples());

        for (const auto& voice : state.voices)
            phases.insert (phases.end(), { voice.osc1Phase, voice.osc2Phase, voice.sub1Phase, voice.sub2Phase });

        phases.insert (phases.end(), { state.lfo.phase, (double) state.drift.phases[0], (double) state.drift.phases[1],
                                       (double) state.noise.state, (double) state.noise.filtered });
    }

    std::vector<float> samples;
    std::vector<double> phases;
};

// Plays the script a seed draws, one render standing in for the engine's. Both renders see the
// same script: nothing drawn depends on the sound.
class ScriptedHost
{
public:
    ScriptedHost (uint32_t seed, Render renderToUse, Style styleToPlay)
        : random (seed), render (renderToUse), style (styleToPlay)
    {
        channels = between (1, 2);
        prepareAtSomeRate();

        for (auto* parameter : processor.getParameters())
            drawValue (*parameter);

        if (style == Style::busy)
            return;

        if (style == Style::everyShape)
        {
            for (const auto& [id, value] : { std::pair { "voice_count", 16.0f }, { "voice_mode", 0.0f }, { "glide_time", 0.02f },
                                             { "legato", 1.0f }, { "sub_lock", 0.0f }, { "lfo_destination", 4.0f },
                                             { "lfo_destination_2", 1.0f }, { "lfo_amount", 0.4f }, { "lfo_rate", 9.0f } })
                set (id, value);

            return;
        }

        // Short notes, so that voices end within a block.
        for (const auto* id : { "amp_attack", "amp_decay", "amp_release" })
            set (id, std::uniform_real_distribution<float> (0.001f, 0.03f) (random));

        if (style == Style::sparse)
        {
            set ("noise_level", 0.0f);
            set ("master_level", std::uniform_real_distribution<float> (0.2f, 1.0f) (random));
            set ("filter_resonance", std::uniform_real_distribution<float> (0.0f, 0.7f) (random));
        }
        else
        {
            set ("voice_count", (float) between (1, 16));
            set ("voice_mode", chance (0.15) ? 1.0f : 0.0f);
        }
    }

    Performance play (int blocks)
    {
        Performance out;

        for (int block = 0; block < blocks; ++block)
        {
            if (style == Style::everyShape)
            {
                const auto length = shapeBlockLengths[(size_t) block % shapeBlockLengths.size()];
                out.add (playBlock (length, showShapes (block, length)), channels, processor.engine.state);
                continue;
            }

            if (style == Style::sparse)
                nudgeTheSilence();
            else
                moveParameters();

            if (chance (0.02))
                prepareAtSomeRate();
            else if (chance (0.01))
                processor.releaseResources();

            const auto length = chance (0.3) ? between (1, 16) : chance (0.75) ? between (17, 600) : between (601, 2500);
            out.add (playBlock (length, drawNotes (length)), channels, processor.engine.state);
        }

        return out;
    }

private:
    bool chance (double probability) { return std::bernoulli_distribution (probability) (random); }
    int between (int lowest, int highest) { return std::uniform_int_distribution<int> (lowest, highest) (random); }

    // Every few blocks the next shapes: each oscillator's waveform in turn, and more of the character
    // amount. A note starts each block and an earlier one ends at its last sample.
    std::vector<NoteEvent> showShapes (int block, int length)
    {
        const auto blocksPerShape = (int) shapeBlockLengths.size();
        const auto shape = (block / blocksPerShape) % 5;
        const auto i = block % blocksPerShape;
        set ("osc1_waveform", (float) shape);
        set ("osc2_waveform", (float) ((shape + 2) % 5));
        set ("sub1_waveform", (float) (shape % 4));
        set ("sub2_waveform", (float) ((shape + 1) % 4));
        set ("brulk_amount", 0.2f * (float) shape);

        const auto note = 24 + 7 * i + shape;
        return { { 0, note, true }, { length - 1, note - 14, false } };
    }

    static constexpr std::array<int, 10> shapeBlockLengths { 1, 2, 3, 5, 7, 130, 257, 511, 1024, 333 };

    void prepareAtSomeRate()
    {
        const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0 };
        processor.prepareToPlay (rates[between (0, 3)], 512);
    }

    void set (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Its default, either end of its range, or anywhere between.
    void drawValue (juce::AudioProcessorParameter& parameter)
    {
        const float ends[] = { parameter.getDefaultValue(), 0.0f, 1.0f };
        const auto choice = between (0, 3);
        parameter.setValueNotifyingHost (choice < 3 ? ends[choice] : std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
    }

    // Now and then a few parameters jump; one parameter at a time moves in small steps, block after
    // block, so that its ramp restarts while it runs.
    void moveParameters()
    {
        const auto& parameters = processor.getParameters();
        const auto any = [&] { return parameters[between (0, parameters.size() - 1)]; };

        if (chance (0.3))
            for (int i = between (1, 3); i > 0; --i)
                drawValue (*any());

        if (swept == nullptr || chance (0.1))
            swept = any();

        const auto step = (float) between (-3, 3) * 0.01f;
        swept->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, swept->getValue() + step));
    }

    // In silence: now and then one parameter moves (a voice's, the master level, the noise tone, the
    // LFO's, the filter's), or the noise sounds for a few blocks.
    void nudgeTheSilence()
    {
        const auto& parameters = processor.getParameters();
        auto* noiseLevel = processor.parameters.getParameter ("noise_level");

        if (chance (0.15))
            if (auto* parameter = parameters[between (0, parameters.size() - 1)]; parameter != noiseLevel)
                drawValue (*parameter);

        if (noiseLevel->getValue() > 0.0f ? chance (0.3) : chance (0.03))
            set ("noise_level", noiseLevel->getValue() > 0.0f ? 0.0f : std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
    }

    // Note-ons of new and of held notes, note-offs mostly of held ones, in position order: a few per
    // block, many when crowded; when sparse, a note now and then, each soon released.
    std::vector<NoteEvent> drawNotes (int length)
    {
        std::vector<NoteEvent> events;
        const auto count = style == Style::busy ? between (0, 4)
                         : style == Style::crowded ? between (0, 12)
                         : chance (0.2) ? 1 : 0;

        if (style == Style::sparse)
        {
            for (auto note : held)
                events.push_back ({ between (0, length), note, false });

            held.clear();
        }

        for (int i = count; i > 0; --i)
        {
            const auto position = between (0, length);
            const auto releases = ! held.empty() && chance (style == Style::crowded ? 0.35 : 0.45);
            const auto heldNote = held.empty() ? 0 : between (0, (int) held.size() - 1);

            if (releases && chance (0.9))
            {
                events.push_back ({ position, held[(size_t) heldNote], false });
                held.erase (held.begin() + heldNote);
            }
            else if (releases)
            {
                events.push_back ({ position, between (24, 96), false });
            }
            else
            {
                const auto note = ! held.empty() && chance (0.1) ? held[(size_t) heldNote] : between (24, 96);
                events.push_back ({ position, note, true });
                held.push_back (note);
            }
        }

        std::stable_sort (events.begin(), events.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.position < b.position; });
        return events;
    }

    // As processBlock plays a block, with the render under test: the parameter snapshot (taken by
    // a block of no samples, which renders nothing), then the stretches between the events.
    juce::AudioBuffer<float> playBlock (int length, const std::vector<NoteEvent>& events)
    {
        juce::AudioBuffer<float> noSamples (channels, 0), audio (channels, length);
        juce::MidiBuffer noEvents;
        processor.processBlock (noSamples, noEvents);

        const juce::ScopedNoDenormals flushToZero;
        auto& engine = processor.engine;
        audio.clear();
        int cursor = 0;

        for (const auto& event : events)
        {
            if (event.position > cursor)
            {
                render (engine, audio, cursor, event.position - cursor);
                cursor = event.position;
            }

            if (event.on)
                engine.noteOn (event.note);
            else
                engine.noteOff (event.note);
        }

        if (cursor < length)
            render (engine, audio, cursor, length - cursor);

        return audio;
    }

    std::mt19937 random;
    Render render;
    Style style;
    int channels = 2;
    BrulkBassAudioProcessor processor;
    std::vector<int> held;
    juce::AudioProcessorParameter* swept = nullptr;
};

// The index of the first value whose bits differ, or -1 when none does.
template <typename Value>
long firstDifference (const std::vector<Value>& a, const std::vector<Value>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (Value)) != 0)
            return (long) i;

    return a.size() == b.size() ? -1 : (long) std::min (a.size(), b.size());
}


// Each style's scripts, rendered by the reference and by the engine on every vector path. Returns
// the reference's samples.
std::vector<float> compareWithTheReference (Style style, uint32_t firstSeed, int scripts, int blocksPerScript)
{
    std::vector<float> heard;

    for (auto seed = firstSeed; seed < firstSeed + (uint32_t) scripts; ++seed)
    {
        const auto reference = ScriptedHost (seed, referenceRender, style).play (blocksPerScript);
        heard.insert (heard.end(), reference.samples.begin(), reference.samples.end());

        for (const auto path : { VectorPath::avx512, VectorPath::avx2, VectorPath::sse2, VectorPath::none })
        {
            limitVectorPath (path);
            const auto rendered = ScriptedHost (seed, engineRender, style).play (blocksPerScript);

            EXPECT_EQ (firstDifference (rendered.samples, reference.samples), -1) << "script " << seed << ", vector path " << (int) path;
            EXPECT_EQ (firstDifference (rendered.phases, reference.phases), -1) << "script " << seed << ", vector path " << (int) path;
        }
    }

    limitVectorPath (VectorPath::avx512);
    return heard;
}

float loudest (const std::vector<float>& samples)
{
    float peak = 0.0f;

    for (auto sample : samples)
        peak = std::max (peak, std::abs (sample));

    return peak;
}

// How many samples lie in runs of at least a whole chunk of exact zeros: the stretches that
// silence renders.
size_t samplesInSilentRuns (const std::vector<float>& samples)
{
    size_t inRuns = 0, run = 0;

    for (size_t i = 0; i <= samples.size(); ++i)
    {
        uint32_t bits = 1;

        if (i < samples.size())
            std::memcpy (&bits, &samples[i], sizeof (bits));

        if (bits == 0)
        {
            ++run;
            continue;
        }

        inRuns += run >= (size_t) chunkLength ? run : 0;
        run = 0;
    }

    return inRuns;
}
} // namespace

TEST (ReferenceRender, EveryVectorPathRendersTheReferenceSamples)
{
    EXPECT_GT (loudest (compareWithTheReference (Style::busy, 1, 12, 60)), 0.01f);
}

TEST (ReferenceRender, SilenceIsEnteredAndLeftAnywhere)
{
    const auto heard = compareWithTheReference (Style::sparse, 101, 12, 120);

    // Both silence and sound, each a good part of the scripts.
    EXPECT_GT (loudest (heard), 0.01f);
    EXPECT_GT (samplesInSilentRuns (heard), heard.size() / 5);
    EXPECT_LT (samplesInSilentRuns (heard), heard.size() * 4 / 5);
}

TEST (ReferenceRender, CrowdsOfVoicesSideBySide)
{
    EXPECT_GT (loudest (compareWithTheReference (Style::crowded, 201, 12, 60)), 0.01f);
}

TEST (ReferenceRender, EveryShapeOnEveryOscillator)
{
    EXPECT_GT (loudest (compareWithTheReference (Style::everyShape, 301, 4, 50)), 0.01f);
}
