#include "FactoryPresets.h"
#include "LoudnessMeter.h"
#include "NoteSchedule.h"
#include "OfflineRender.h"
#include "PatchFile.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>

namespace
{
// The level rules every preset keeps on the standard phrase: loudness within this window of each
// other, and the true peak below this ceiling.
constexpr double loudnessWindow = 6.0; // LU
constexpr double peakCeiling = -1.0;   // dBTP

// A click is a step between samples at a note's start or end steeper than any within the notes.
// The windows after the events: a note's start, and a note's end plus a block, where a release
// cut short by the block's parameter update would fall.
constexpr double startWindowSeconds = 0.005;
constexpr double endWindowSeconds = 0.005;
constexpr double steepestAllowed = 1.5; // times the steepest step within the notes

// The offset from zero a preset may sit at through a held note: about -40 dBFS. The note is the
// standard phrase's held E1, held long enough for a slow LFO to average out; its sustained part
// starts once every preset's attack and decay are over.
constexpr double offsetCeiling = 0.01;
constexpr int heldNoteNumber = 28;
constexpr double heldSeconds = 5.0;
constexpr double sustainStartSeconds = 1.0;

// Every output of the instrument carries the same signal on both channels.
constexpr const char* wordsOfWidth[] { "wide", "wider", "widens", "widening", "stereo", "spread", "panned", "panning", "spacious" };

struct Render
{
    std::vector<float> left; // the instrument writes the same to both channels
    std::optional<double> loudness;
    double truePeak;
    bool finite;
};

Render renderNotes (const FactoryPreset& preset, const std::vector<ScheduledEvent>& events, const RenderSettings& settings)
{
    BrulkBassAudioProcessor processor;
    applyPatch (processor, *preset.patch);

    Render render { {}, {}, 0.0, true };
    LoudnessMeter meter (settings.sampleRate, settings.numChannels);

    renderOffline (processor, events, settings, [&] (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        meter.add (audio, numSamples);
        const auto* left = audio.getReadPointer (0);
        render.left.insert (render.left.end(), left, left + numSamples);

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < numSamples; ++i)
                render.finite = render.finite && std::isfinite (audio.getSample (channel, i));
    }, [] (double) { return true; });

    render.loudness = meter.integratedLoudness();
    render.truePeak = meter.truePeakDecibels();
    return render;
}

// The steepest step in the windows after note events, against the steepest anywhere else.
double clickRatio (const std::vector<float>& samples, const std::vector<ScheduledEvent>& events, const RenderSettings& settings)
{
    std::vector<bool> nearEvent (samples.size(), false);

    for (const auto& event : events)
    {
        const auto window = event.message.isNoteOn() ? startWindowSeconds * settings.sampleRate
                                                     : endWindowSeconds * settings.sampleRate + settings.blockSize;
        const auto begin = (size_t) event.samplePosition;
        const auto end = std::min (samples.size(), begin + (size_t) window);

        for (auto i = begin; i < end; ++i)
            nearEvent[i] = true;
    }

    float steepestNear = 0, steepestElsewhere = 0;

    for (size_t i = 1; i < samples.size(); ++i)
    {
        auto& steepest = nearEvent[i] ? steepestNear : steepestElsewhere;
        steepest = std::max (steepest, std::abs (samples[i] - samples[i - 1]));
    }

    return (double) steepestNear / (double) steepestElsewhere;
}

// The mean of the samples, weighted by a Hann window so that the note's own low partials and a
// slow LFO's swing hardly leak into it.
double offsetFromZero (const std::vector<float>& samples, size_t begin, size_t end)
{
    double weightedSum = 0, weights = 0;

    for (auto i = begin; i < end; ++i)
    {
        const auto weight = 1.0 - std::cos (juce::MathConstants<double>::twoPi * (double) (i - begin) / (double) (end - begin));
        weightedSum += weight * samples[i];
        weights += weight;
    }

    return weightedSum / weights;
}

size_t fingerprint (const std::vector<float>& samples)
{
    return std::hash<std::string_view>() ({ reinterpret_cast<const char*> (samples.data()), samples.size() * sizeof (float) });
}
} // namespace

// A preset sounds the same whatever was loaded before it and whatever the defaults become: it
// names every parameter, and nothing else.
TEST (FactoryPresets, NameEveryParameterOnce)
{
    BrulkBassAudioProcessor processor;
    juce::StringArray identifiers;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            identifiers.add (ranged->getParameterID());

    identifiers.sort (false);
    ASSERT_FALSE (factoryPresets().empty());

    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        juce::StringArray named;

        for (const auto* child : preset.patch->getChildIterator())
            named.add (child->getStringAttribute ("id"));

        named.sort (false);
        EXPECT_EQ (named, identifiers);
    }
}

TEST (FactoryPresets, PromiseNoWidth)
{
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto words = juce::StringArray::fromTokens (preset.description.toLowerCase(), " ,.:;!?()-", "");

        for (const auto* word : wordsOfWidth)
            EXPECT_FALSE (words.contains (word)) << preset.description;
    }
}

// An offset eats the headroom of whatever follows in the mix and thumps when notes start and end.
TEST (FactoryPresets, SitCentredOnZeroThroughAHeldNote)
{
    const RenderSettings settings;
    const auto rate = settings.sampleRate;
    const std::vector<ScheduledEvent> events { { 0, juce::MidiMessage::noteOn (1, heldNoteNumber, (juce::uint8) 100) },
                                               { (juce::int64) (heldSeconds * rate), juce::MidiMessage::noteOff (1, heldNoteNumber) } };

    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto render = renderNotes (preset, events, settings);
        ASSERT_GE (render.left.size(), (size_t) (heldSeconds * rate));

        const auto offset = offsetFromZero (render.left, (size_t) (sustainStartSeconds * rate), (size_t) (heldSeconds * rate));
        EXPECT_LE (std::abs (offset), offsetCeiling) << juce::Decibels::gainToDecibels (std::abs (offset)) << " dBFS";
    }
}

// Each preset plays the standard phrase (a bass line with a slide, a held note and a chord)
// finite, audible and as loud as the others, below the peak ceiling and without clicks; and no
// two presets sound alike to the sample.
TEST (FactoryPresets, PlayTheStandardPhraseBalancedAndClean)
{
    const RenderSettings settings;
    const auto events = scheduleNoteEvents (readMidiFile (juce::File (BRULK_STANDARD_PHRASE)), settings.sampleRate);
    ASSERT_FALSE (events.empty());

    std::map<size_t, juce::String> presetsByFingerprint;
    std::vector<std::pair<double, juce::String>> loudnesses;

    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto render = renderNotes (preset, events, settings);

        EXPECT_TRUE (render.finite);
        ASSERT_TRUE (render.loudness.has_value()) << "silent";
        loudnesses.emplace_back (*render.loudness, preset.name);
        EXPECT_LE (render.truePeak, peakCeiling);
        EXPECT_LE (clickRatio (render.left, events, settings), steepestAllowed);

        const auto [same, isNew] = presetsByFingerprint.emplace (fingerprint (render.left), preset.name);
        EXPECT_TRUE (isNew) << "sounds exactly as " << same->second;
    }

    const auto [quietest, loudest] = std::minmax_element (loudnesses.begin(), loudnesses.end());
    EXPECT_LE (loudest->first - quietest->first, loudnessWindow)
        << loudest->second << " at " << loudest->first << " LUFS, " << quietest->second << " at " << quietest->first << " LUFS";
}
