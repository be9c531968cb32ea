#include "OfflineRender.h"

#include "UserError.h"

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
        const auto layout = settings.numChannels == 1 ? juce::AudioChannelSet::mono()
                                                      : juce::AudioChannelSet::stereo();

        if (! processor.setChannelLayoutOfBus (false, 0, layout))
            throw UserError ("the instrument cannot play " + layout.getDescription());

        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
        processor.prepareToPlay (settings.sampleRate, settings.blockSize);
    }

    ~PreparedProcessor() { processor.releaseResources(); }

    void process (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) { processor.processBlock (block, midi); }

private:
    juce::AudioProcessor& processor;
};

// Finds where the render ends: after the last event, at the end of the first run of quiet
// samples long enough, or when the longest tail has passed.
class TailWatch
{
public:
    TailWatch (juce::int64 tailStart, const RenderSettings& settings)
        : start (tailStart),
          limit (tailStart + std::llround (settings.maxTailSeconds * settings.sampleRate)),
          quietLength (juce::roundToInt (quietSeconds * settings.sampleRate))
    {
    }

    juce::int64 longestEnd() const { return limit; }

    // The end, if it falls inside this block.
    std::optional<juce::int64> findEnd (const juce::AudioBuffer<float>& block, juce::int64 blockStart)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto position = blockStart + i;

            if (position >= limit)
                return position;

            if (position < start)
                continue;

            quietRun = isQuiet (block, i) ? quietRun + 1 : 0;

            if (quietRun >= quietLength)
                return position + 1;
        }

        return {};
    }

private:
    static bool isQuiet (const juce::AudioBuffer<float>& block, int index)
    {
        static const auto quietLevel = juce::Decibels::decibelsToGain (quietLevelDecibels);

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            if (std::abs (block.getSample (channel, index)) >= quietLevel)
                return false;

        return true;
    }

    juce::int64 start, limit;
    int quietLength;
    int quietRun = 0;
};
} // namespace

juce::int64 renderOffline (juce::AudioProcessor& processor,
                           const std::vector<ScheduledEvent>& events,
                           const RenderSettings& settings,
                           const AudioSink& sink,
                           const ProgressCallback& progress)
{
    PreparedProcessor prepared (processor, settings);

    const auto lastEvent = events.empty() ? juce::int64 { 0 } : events.back().samplePosition;
    TailWatch tail (lastEvent, settings);

    juce::AudioBuffer<float> block (settings.numChannels, settings.blockSize);
    juce::MidiBuffer midi;
    auto next = events.begin();

    for (juce::int64 blockStart = 0;; blockStart += settings.blockSize)
    {
        const auto blockEnd = blockStart + settings.blockSize;

        for (midi.clear(); next != events.end() && next->samplePosition < blockEnd; ++next)
            midi.addEvent (next->message, (int) (next->samplePosition - blockStart));

        prepared.process (block, midi);

        const auto end = tail.findEnd (block, blockStart);
        sink (block, (int) (end.value_or (blockEnd) - blockStart));

        if (end.has_value())
            return *end;

        if (! progress ((double) blockEnd / (double) tail.longestEnd()))
            throw UserError ("interrupted");
    }
}
