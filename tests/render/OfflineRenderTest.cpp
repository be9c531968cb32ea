/*
 * Tests renderOffline, which passes scheduled note events to an audio processor block by block,
 * hands each block to a sink, and asks a progress callback after each block whether to go on. A
 * scripted processor stands in for the instrument: it records the absolute sample at which each
 * event reaches it and the size of every block, and plays whatever level the test chooses for each
 * sample and channel, so the test can compute exactly what the recording must hold. The tests
 * cover event placement across block boundaries, the length of the tail and its fade, stopping on
 * request, and the refusal of blocks with too many events.
 */
#include "OfflineRender.h"
#include "UserError.h"

#include <gtest/gtest.h>

namespace
{
using Level = std::function<float (juce::int64 position, int channel)>;

// A stand-in instrument: notes where each event arrives and plays the level the test chooses for
// every sample, so event placement and the end of the tail can be checked exactly.
class ScriptedProcessor : public juce::AudioProcessor
{
public:
    // One stereo output bus, enabled, so a stereo render needs no change of layout.
    explicit ScriptedProcessor (Level levelToPlay)
        : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          level (std::move (levelToPlay))
    {
    }

    // Counted, so the tests can check that the renderer prepares and releases the processor once
    // each.
    void prepareToPlay (double, int) override { ++preparations; }
    void releaseResources() override { ++releases; }

    // position carries the samples of all earlier blocks, so an event's offset within this block
    // becomes its absolute sample, and the level function is asked for the absolute sample of each
    // output.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        blockSizes.push_back (buffer.getNumSamples());

        for (const auto event : midi)
            arrivals.push_back ({ position + event.samplePosition, event.getMessage() });

        // Every sample of every channel is overwritten, so nothing the renderer left in the buffer
        // reaches the recording.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, level (position + i, channel));

        position += buffer.getNumSamples();
    }

    // Mono and stereo are accepted, which the mono case needs.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainOutputChannelSet().size() <= 2;
    }

    const juce::String getName() const override { return "Scripted"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    Level level;
    // Samples processed so far, over all blocks.
    juce::int64 position = 0;
    std::vector<int> blockSizes;
    // Each event as it arrived, with its position already made absolute.
    std::vector<ScheduledEvent> arrivals;
    int preparations = 0, releases = 0;
};

// Note-ons at the given positions with note numbers rising from 30, so each arrival can be matched
// to its event even when two share a sample.
std::vector<ScheduledEvent> noteOnsAt (std::initializer_list<juce::int64> positions)
{
    std::vector<ScheduledEvent> events;
    auto note = 30;

    for (auto position : positions)
        events.push_back ({ position, juce::MidiMessage::noteOn (1, note++, (juce::uint8) 100) });

    return events;
}

struct Recording
{
    // The sample count renderOffline returns, checked against the audio the sink received.
    juce::int64 length = 0;
    juce::AudioBuffer<float> audio;
};

// Gathers every block the sink is given into one buffer, growing it by the count passed with each
// block, so the recording holds just the samples the renderer hands on. The progress callback
// always answers true, so the render is never stopped.
Recording render (juce::AudioProcessor& processor, const std::vector<ScheduledEvent>& events, const RenderSettings& settings)
{
    Recording recording;
    recording.audio.setSize (settings.numChannels, 0);

    const auto sink = [&] (const juce::AudioBuffer<float>& block, int numSamples)
    {
        EXPECT_EQ (block.getNumChannels(), settings.numChannels);
        const auto start = recording.audio.getNumSamples();
        // keepExistingContent is true, so what earlier blocks delivered stays in place.
        recording.audio.setSize (settings.numChannels, start + numSamples, true);

        for (int channel = 0; channel < settings.numChannels; ++channel)
            recording.audio.copyFrom (channel, start, block, channel, 0, numSamples);
    };

    recording.length = renderOffline (processor, events, settings, sink, [] (double) { return true; });
    return recording;
}
} // namespace

// Events at 511, 512 and 513 straddle the first boundary of a 512-sample block, and two events
// share sample 1000; every block size must deliver all of them, in order, at their exact samples.
TEST (OfflineRender, DeliversEveryEventAtItsSampleInFullBlocks)
{
    const auto events = noteOnsAt ({ 0, 1, 511, 512, 513, 1000, 1000, 5000 });

    // A block of 1 gives each event a block of its own; one of 4096 holds every event but the one
    // at 5000 in its first block.
    for (int blockSize : { 512, 100, 1, 4096 })
    {
        SCOPED_TRACE (blockSize);
        ScriptedProcessor processor ([] (juce::int64, int) { return 0.0f; });
        RenderSettings settings;
        settings.blockSize = blockSize;

        render (processor, events, settings);

        ASSERT_EQ (processor.arrivals.size(), events.size());

        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ (processor.arrivals[i].samplePosition, events[i].samplePosition) << i;
            EXPECT_EQ (processor.arrivals[i].message.getNoteNumber(), events[i].message.getNoteNumber()) << i;
        }

        // Every block the processor sees has the requested size, the last one included.
        for (auto size : processor.blockSizes)
            ASSERT_EQ (size, blockSize);

        EXPECT_EQ (processor.preparations, 1);
        EXPECT_EQ (processor.releases, 1);
    }
}

// A render ends once every channel has stayed below -90 dBFS for the quiet time after the last
// event, or at the last event plus the longest tail, with a fade when the sound is still going
// there.
TEST (OfflineRender, RingsOnUntilQuietOrTheLongestTail)
{
    // At 1000 Hz the quiet time is 100 samples and the fade 10; the last event is at sample 1000.
    constexpr float loud = 0.5f, justBelowQuiet = 3.1e-5f, justAboveQuiet = 3.2e-5f;
    // Samples in the fade at the end of a render that reaches the longest tail while still
    // sounding.
    constexpr int fadeLength = 10;

    // expectedLength counts samples at the 1000 Hz rate; fadesOut says whether the last samples
    // must follow the fade.
    struct Case
    {
        const char* name;
        Level level;
        std::vector<ScheduledEvent> events;
        double maxTailSeconds = 2.0;
        int numChannels = 2;
        juce::int64 expectedLength;
        bool fadesOut = false;
    };

    // Ringing until sample 1500 plus 100 quiet samples gives 1600; a tail of 0.3 s at 1000 Hz caps
    // the length at 1000 + 300 = 1300 and one of 2 s at 3000, which the level just above -90 dBFS
    // reaches. -90 dBFS is 10 to the power -4.5, about 3.16e-5, which lies between the two
    // near-quiet levels.
    const Case cases[] = {
        { "silence ends the quiet time after the last event", [] (juce::int64, int) { return 0.0f; }, noteOnsAt ({ 1000 }), 2.0, 2, 1100 },
        { "sound before the last event does not end the render", [] (juce::int64 p, int) { return p < 500 ? loud : 0.0f; }, noteOnsAt ({ 0, 1000 }), 2.0, 2, 1100 },
        { "ringing ends the quiet time after it falls silent", [] (juce::int64 p, int) { return p < 1500 ? loud : 0.0f; }, noteOnsAt ({ 1000 }), 2.0, 2, 1600 },
        { "every channel must be quiet", [] (juce::int64 p, int c) { return c == 1 && p < 1700 ? -loud : 0.0f; }, noteOnsAt ({ 1000 }), 2.0, 2, 1800 },
        { "a level just under -90 dBFS is quiet", [] (juce::int64, int) { return justBelowQuiet; }, noteOnsAt ({ 1000 }), 2.0, 2, 1100 },
        { "a level just over -90 dBFS is not, and fades out", [] (juce::int64, int) { return justAboveQuiet; }, noteOnsAt ({ 1000 }), 2.0, 2, 3000, true },
        { "the longest tail fades endless sound out", [] (juce::int64, int) { return loud; }, noteOnsAt ({ 1000 }), 0.3, 2, 1300, true },
        { "a sound that died away just before the longest tail is not faded",
          [] (juce::int64 p, int) { return p < 1250 ? loud : 0.0f; }, noteOnsAt ({ 1000 }), 0.3, 2, 1300 },
        { "a sound on one channel fades both", [] (juce::int64, int c) { return c == 0 ? loud : 0.0f; }, noteOnsAt ({ 1000 }), 0.3, 2, 1300, true },
        { "no tail ends at the last event", [] (juce::int64, int) { return loud; }, noteOnsAt ({ 1000 }), 0.0, 2, 1000 },
        { "a tail shorter than the fade fades whole", [] (juce::int64, int) { return loud; }, noteOnsAt ({ 1000 }), 0.004, 2, 1004, true },
        { "without events only the quiet time is rendered", [] (juce::int64, int) { return 0.0f; }, {}, 2.0, 2, 100 },
        { "mono renders one channel", [] (juce::int64 p, int) { return p < 1200 ? loud : 0.0f; }, noteOnsAt ({ 1000 }), 2.0, 1, 1300 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScriptedProcessor processor (c.level);
        RenderSettings settings;
        settings.sampleRate = 1000.0;
        settings.blockSize = 64;
        settings.maxTailSeconds = c.maxTailSeconds;
        settings.numChannels = c.numChannels;

        const auto recording = render (processor, c.events, settings);

        EXPECT_EQ (recording.length, c.expectedLength);
        ASSERT_EQ (recording.audio.getNumSamples(), c.expectedLength);

        // Linearly from full level down to one step above silence, ending where the file ends.
        const auto lastEvent = c.events.empty() ? juce::int64 { 0 } : c.events.back().samplePosition;
        // The fade starts no earlier than the last event, so a tail of 4 samples fades from 1000
        // to 1004 rather than over the 10 samples of a full fade.
        const auto fadeStart = c.fadesOut ? std::max (lastEvent, c.expectedLength - fadeLength) : c.expectedLength;
        const auto gainAt = [&] (juce::int64 i)
        {
            // At the last sample the gain is 1 divided by the fade's length, one step above zero:
            // a 10-sample fade runs 1, 0.9, down to 0.1.
            return i < fadeStart ? 1.0f : 1.0f - (float) (i - fadeStart) / (float) (c.expectedLength - fadeStart);
        };

        for (int channel = 0; channel < c.numChannels; ++channel)
            for (int i = 0; i < recording.audio.getNumSamples(); ++i)
                ASSERT_NEAR (recording.audio.getSample (channel, i), c.level (i, channel) * gainAt (i), 1.0e-6f) << channel << " " << i;
    }
}

// The callback allows two blocks and refuses at its third call, so three blocks are processed and
// renderOffline throws UserError, yet the processor is still released once.
TEST (OfflineRender, StopsWhenAskedAndReleasesTheProcessor)
{
    ScriptedProcessor processor ([] (juce::int64, int) { return 0.0f; });
    auto calls = 0;

    // An event at sample 100000 keeps the render going well past three blocks; {} gives the
    // default settings.
    EXPECT_THROW (renderOffline (processor, noteOnsAt ({ 100000 }), {}, [] (const auto&, int) {},
                                 [&calls] (double) { return ++calls < 3; }),
                  UserError);

    EXPECT_EQ (calls, 3);
    EXPECT_EQ (processor.blockSizes.size(), 3u);
    EXPECT_EQ (processor.releases, 1);
}

// More events than fit in one block are refused before anything is played, with the remedy that
// helps: a smaller block when they are spread over the block, none when they fall on one sample.
// The most that fit play.
TEST (OfflineRender, RefusesMoreEventsInOneBlockThanFit)
{
    // Events start at sample 512 and repeat every spread samples: a spread of 512 fills samples
    // 512 to 1023, a spread of 1 puts them all on 512. The 0.0106667 s in the messages is sample
    // 512 at 48 kHz.
    struct Case { const char* name; int count; int spread; int blockSize; juce::String message; };
    const Case cases[] = {
        { "the most", mostNoteEventsPerBlock, 512, 512, {} },
        { "one more, over a block", mostNoteEventsPerBlock + 1, 512, 512,
          "1025 note events fall within one block of 512 samples, from 0.0106667 s; brulk-render plays at most 1024 in one block "
          "(a smaller --block spreads them over more)" },
        { "one more, at one instant", mostNoteEventsPerBlock + 1, 1, 1,
          "1025 note events fall at one instant, at 0.0106667 s; brulk-render plays at most 1024 at once, whatever the block size" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<ScheduledEvent> events;

        for (int i = 0; i < c.count; ++i)
            events.push_back ({ 512 + i % c.spread, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100) });

        // i % spread wraps around, so the events are put in sample order before rendering.
        std::sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.samplePosition < b.samplePosition; });
        ScriptedProcessor processor ([] (juce::int64, int) { return 0.0f; });
        RenderSettings settings;
        settings.blockSize = c.blockSize;
        auto delivered = 0;
        // The sink counts its deliveries, so a refused render can be seen to have written nothing.
        const auto play = [&] { renderOffline (processor, events, settings, [&] (const auto&, int) { ++delivered; }, [] (double) { return true; }); };

        if (c.message.isNotEmpty())
        {
            try
            {
                play();
                ADD_FAILURE() << "played";
            }
            catch (const UserError& error)
            {
                EXPECT_EQ (messageOf (error), c.message);
            }

            // No preparation and no block delivered: the refusal comes before the processor is
            // touched.
            EXPECT_EQ (processor.preparations, 0);
            EXPECT_EQ (delivered, 0);
        }
        else
        {
            // The largest number that fits plays, every event reaching the processor.
            play();
            EXPECT_EQ (processor.arrivals.size(), (size_t) c.count);
        }
    }
}
