/*
 * Plays scheduled note events through an audio processor block by block and hands the audio to a
 * sink, deciding where the render stops. renderOffline first refuses too many events in one block,
 * and only then prepares the processor. In each block it adds the block's events at their offsets,
 * processes, and asks TailWatch whether the end falls inside. Samples before the fade stretch go
 * straight to the sink, and later ones wait in FadeStretch until the end is known. The fade
 * stretch then goes out, faded if the longest tail cut the sound.
 */
#include "OfflineRender.h"

#include "NumberText.h"
#include "UserError.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Holds the processor prepared for the render, and releases it however the render ends.
class PreparedProcessor
{
public:
    PreparedProcessor (juce::AudioProcessor& p, const RenderSettings& settings) : processor (p)
    {
        // One channel asks for mono; any other count asks for stereo.
        const auto layout = settings.numChannels == 1 ? juce::AudioChannelSet::mono()
                                                      : juce::AudioChannelSet::stereo();

        // The layout, the rate and the block size are all set before prepareToPlay, so the
        // processor prepares for them.
        if (! processor.setChannelLayoutOfBus (false, 0, layout))
            throw UserError ("the instrument cannot play " + layout.getDescription());

        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
        processor.prepareToPlay (settings.sampleRate, settings.blockSize);
    }

    // Runs when the render throws too, for an interruption or a failing sink. It does not run when
    // the constructor itself throws, before prepareToPlay.
    ~PreparedProcessor() { processor.releaseResources(); }

    void process (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) { processor.processBlock (block, midi); }

private:
    juce::AudioProcessor& processor;
};

bool isQuiet (const juce::AudioBuffer<float>& audio, int index)
{
    // Worked out once; -90 dB is a gain of about 0.0000316.
    static const auto quietLevel = juce::Decibels::decibelsToGain (quietLevelDecibels);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        if (std::abs (audio.getSample (channel, index)) >= quietLevel)
            return false;

    // Every channel is below the level at this sample.
    return true;
}

// Where the render ends, and whether the longest tail cut the sound there.
struct Ending
{
    // The first sample not given to the sink, so also the count of samples rendered.
    juce::int64 position;
    bool cutShort;
};

// Finds where the render ends: after the last event, at the end of the first run of quiet
// samples long enough, or when the longest tail has passed.
class TailWatch
{
public:
    // With the last event at 48000 and a 2 s tail at 48000 Hz, the limit is 144000 and the quiet
    // run needs 4800 samples.
    TailWatch (juce::int64 tailStart, const RenderSettings& settings)
        : start (tailStart),
          limit (tailStart + std::llround (settings.maxTailSeconds * settings.sampleRate)),
          quietLength (juce::roundToInt (quietSeconds * settings.sampleRate))
    {
    }

    juce::int64 tailStart() const { return start; }
    juce::int64 longestEnd() const { return limit; }

    // The end, if it falls inside this block.
    std::optional<Ending> findEnd (const juce::AudioBuffer<float>& block, juce::int64 blockStart)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto position = blockStart + i;

            // The limit is checked before quiet, so the longest tail wins on the sample where both
            // hold.
            if (position >= limit)
                return Ending { position, true };

            // Quiet before the last event never ends the render.
            if (position < start)
                continue;

            // quietRun carries over from block to block, so a quiet run may span several blocks.
            quietRun = isQuiet (block, i) ? quietRun + 1 : 0;

            // The end lies just past the last quiet sample, so the whole quiet run is kept in the
            // output.
            if (quietRun >= quietLength)
                return Ending { position + 1, false };
        }

        return {};
    }

private:
    juce::int64 start, limit;
    int quietLength;
    int quietRun = 0;
};

// The samples of the tail's last stretch wait here until the render's end is known: they fade out
// if the longest tail cuts the sound off, and go out as they are if it died away.
class FadeStretch
{
public:
    // With the limit at 144000 and 10 ms at 48000 Hz, the stretch starts at 143520 and holds 480
    // samples. It never starts before the tail, however short the longest tail.
    FadeStretch (const TailWatch& tail, const RenderSettings& settings)
        : start (std::max (tail.tailStart(), tail.longestEnd() - std::llround (tailFadeSeconds * settings.sampleRate))),
          held (settings.numChannels, (int) (tail.longestEnd() - start))
    {
    }

    juce::int64 startPosition() const { return start; }

    // Keeps the block's samples from the position on, up to the stop.
    void hold (const juce::AudioBuffer<float>& block, juce::int64 blockStart, juce::int64 stop)
    {
        // The calls must come in block order, as numHeld fills held from its start. stop never
        // passes the limit, so held never overflows.
        const auto from = std::max (start, blockStart);

        for (auto position = from; position < stop; ++position, ++numHeld)
            for (int channel = 0; channel < held.getNumChannels(); ++channel)
                held.setSample (channel, numHeld, block.getSample (channel, (int) (position - blockStart)));
    }

    void release (const AudioSink& sink, bool cutShort)
    {
        if (numHeld == 0)
            return;

        // Only a cut-off tail that still sounds above the quiet level is faded, ramping from full
        // gain to silence.
        if (cutShort && isSounding())
            for (int channel = 0; channel < held.getNumChannels(); ++channel)
                held.applyGainRamp (channel, 0, numHeld, 1.0f, 0.0f);

        // Runs once, at the end; a tail that died away before the stretch holds nothing and sends
        // nothing.
        sink (held, numHeld);
    }

private:
    bool isSounding() const
    {
        for (int i = 0; i < numHeld; ++i)
            if (! isQuiet (held, i))
                return true;

        return false;
    }

    juce::int64 start;
    juce::AudioBuffer<float> held;
    int numHeld = 0;
};
void checkEventsPerBlock (const std::vector<ScheduledEvent>& events, const RenderSettings& settings)
{
    // Events come sorted by sample, so each block's events lie together; at 512 samples, sample
    // 1000 falls in block 1.
    for (auto first = events.begin(); first != events.end();)
    {
        const auto block = first->samplePosition / settings.blockSize;
        const auto next = std::find_if (first, events.end(), [&] (const ScheduledEvent& e) { return e.samplePosition / settings.blockSize != block; });

        if (const auto count = std::distance (first, next); count > mostNoteEventsPerBlock)
        {
            // Events on one sample share every block, however small: only fewer notes help then.
            std::ptrdiff_t mostAtOneSample = 0;
            juce::int64 busiestSample = 0;

            // Finds the sample with the most events, to tell whether a smaller block could help.
            for (auto i = first; i != next;)
            {
                const auto end = std::find_if (i, next, [&] (const ScheduledEvent& e) { return e.samplePosition != i->samplePosition; });

                if (std::distance (i, end) > mostAtOneSample)
                {
                    mostAtOneSample = std::distance (i, end);
                    busiestSample = i->samplePosition;
                }

                i = end;
            }

            const auto most = juce::String (mostNoteEventsPerBlock);

            if (mostAtOneSample > mostNoteEventsPerBlock)
                throw UserError (juce::String ((juce::int64) mostAtOneSample) + " note events fall at one instant, at "
                                 + formatNumber ((double) busiestSample / settings.sampleRate) + " s; brulk-render plays at most "
                                 + most + " at once, whatever the block size");

            // block * blockSize is the block's first sample: block 1 at 512 samples and 48000 Hz
            // starts at about 0.0107 s.
            throw UserError (juce::String ((juce::int64) count) + " note events fall within one block of " + juce::String (settings.blockSize)
                             + " samples, from " + formatNumber ((double) (block * settings.blockSize) / settings.sampleRate)
                             + " s; brulk-render plays at most " + most + " in one block (a smaller --block spreads them over more)");
        }

        first = next;
    }
}
} // namespace

juce::int64 renderOffline (juce::AudioProcessor& processor,
                           const std::vector<ScheduledEvent>& events,
                           const RenderSettings& settings,
                           const AudioSink& sink,
                           const ProgressCallback& progress)
{
    // Runs before the processor is prepared, so a refused schedule touches the processor not at
    // all.
    checkEventsPerBlock (events, settings);
    PreparedProcessor prepared (processor, settings);

    // Without events the tail starts at sample 0, so the render is the processor's idle output.
    const auto lastEvent = events.empty() ? juce::int64 { 0 } : events.back().samplePosition;
    TailWatch tail (lastEvent, settings);
    FadeStretch fade (tail, settings);

    juce::AudioBuffer<float> block (settings.numChannels, settings.blockSize);
    juce::MidiBuffer midi;
    auto next = events.begin();

    // The loop ends only by returning at the end or by a throw.
    for (juce::int64 blockStart = 0;; blockStart += settings.blockSize)
    {
        const auto blockEnd = blockStart + settings.blockSize;

        // Events are sorted, so next only moves forward and each event goes into exactly one
        // block.
        for (midi.clear(); next != events.end() && next->samplePosition < blockEnd; ++next)
            midi.addEvent (next->message, (int) (next->samplePosition - blockStart));

        prepared.process (block, midi);

        const auto end = tail.findEnd (block, blockStart);
        const auto stop = end ? end->position : blockEnd;
        // In the block from 143360 with the fade stretch starting at 143520, 160 samples go out
        // now and the rest are held.
        const auto beforeFade = std::min (stop, fade.startPosition()) - blockStart;

        if (beforeFade > 0)
            sink (block, (int) beforeFade);

        fade.hold (block, blockStart, stop);

        if (end.has_value())
        {
            fade.release (sink, end->cutShort);
            return end->position;
        }

        // The fraction is measured against the longest possible end, so a tail that dies away
        // early finishes the render before it reaches 1.
        if (! progress ((double) blockEnd / (double) tail.longestEnd()))
            throw UserError ("interrupted");
    }
}
