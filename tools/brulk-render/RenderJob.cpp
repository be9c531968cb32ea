/*
 * Turns a RenderJob into samples, either in a file or in an interleaved vector. Both paths start
 * with prepareJob on a fresh processor and end in renderOffline, so they play the same events on
 * the same sound. prepareJob applies the preset, then each patch in order, then each setting, so a
 * later one overrides what came before. The file path hands each block to an OutputFile and
 * commits it only after the render has finished.
 */
#include "RenderJob.h"

#include "FactoryPresets.h"
#include "ParameterSettings.h"
#include "PatchFile.h"
#include "UserError.h"

namespace
{
// Beyond this the samples of a render in memory grow as they come.
constexpr double reservedSeconds = 600.0;
} // namespace

std::vector<ScheduledEvent> prepareJob (BrulkBassAudioProcessor& processor, const RenderJob& job)
{
    // Every note is checked before anything is scheduled or loaded, so a bad note fails before any
    // work is done.
    for (const auto& note : job.notes)
        checkPlayedNote (note);

    // A MIDI file wins over the notes: when one is given, job.notes are checked but not played.
    const auto events = job.midiFile ? scheduleNoteEvents (readMidiFile (*job.midiFile), job.render.sampleRate)
                                     : scheduleNotes (job.notes, job.render.sampleRate);

    if (job.preset)
        applyPatch (processor, *findFactoryPreset (*job.preset).patch);

    for (const auto& patch : job.patches)
        loadPatch (processor, patch);

    for (const auto& setting : job.settings)
        applySetting (processor, setting);

    return events;
}

juce::String warningAbout (const RenderJob& job, const std::vector<ScheduledEvent>& events)
{
    // Only an empty MIDI file warns. An empty note list gives no warning.
    if (job.midiFile && events.empty())
        return quoted (*job.midiFile) + " holds no notes: the render is silent";

    return {};
}

juce::int64 renderToAudioFile (BrulkBassAudioProcessor& processor, const std::vector<ScheduledEvent>& events,
                               const RenderSettings& settings, const AudioFileFormat& format, int bitsPerSample,
                               OutputFile& file, const AudioSink& alsoSend, const ProgressCallback& progress)
{
    auto writer = createAudioFileWriter (format, file.openStream(), settings.sampleRate, settings.numChannels, bitsPerSample);

    const auto numFrames = renderOffline (processor, events, settings, [&] (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        writer->writeFromAudioSampleBuffer (audio, 0, numSamples);
        // Checking after each block stops the render at the first failed write, such as a full
        // disk, instead of at its end.
        file.throwIfFailed();

        if (alsoSend)
            alsoSend (audio, numSamples);
    }, progress);

    // The writers finish their files as they go: headers, the last frames, the stream's end.
    writer.reset();
    // This check comes after the reset because the writer's last writes happen as it is destroyed.
    file.throwIfFailed();
    return numFrames;
}

juce::int64 renderJobToFile (const RenderJob& job, const NamedFile& output, const AudioFileFormat& format, int bitsPerSample,
                             const ProgressCallback& progress, juce::String* warning)
{
    BrulkBassAudioProcessor processor;
    const auto events = prepareJob (processor, job);

    if (warning != nullptr)
        *warning = warningAbout (job, events);

    // Made after prepareJob, so a bad input is reported before the destination is checked or a
    // temporary file exists.
    OutputFile file (output);
    const auto numFrames = renderToAudioFile (processor, events, job.render, format, bitsPerSample, file, {}, progress);
    // Reached only when the render did not throw, so a failed render never replaces the
    // destination.
    file.commit();
    return numFrames;
}

std::vector<float> renderJobInterleaved (const RenderJob& job, const ProgressCallback& progress, juce::String* warning,
                                         const SampleStorage& storage)
{
    BrulkBassAudioProcessor processor;
    const auto events = prepareJob (processor, job);

    if (warning != nullptr)
        *warning = warningAbout (job, events);

    // Room for the longest the render can be, up to a bound, so that the samples are not copied
    // (and their memory not touched afresh) as they grow: that took a third of a 10-second render.
    const auto lastEvent = events.empty() ? juce::int64 { 0 } : events.back().samplePosition;
    // For example, with the last event at frame 48000, a 2 s tail at 48 kHz (96000) and 512-frame
    // blocks, this gives 144512 frames.
    const auto longest = lastEvent + std::llround (job.render.maxTailSeconds * job.render.sampleRate) + job.render.blockSize;
    const auto mostReserved = std::llround (reservedSeconds * job.render.sampleRate);
    // The reservation is capped at reservedSeconds (28,800,000 frames at 48 kHz) and counted in
    // floats, with one per channel per frame.
    const auto reserved = (size_t) std::min (longest, mostReserved) * (size_t) job.render.numChannels;

    auto samples = storage ? storage (reserved) : std::vector<float>();
    // Storage may hand back a vector that still holds samples, so it is emptied before use.
    samples.clear();
    samples.reserve (reserved);

    renderOffline (processor, events, job.render, [&samples] (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        const auto numChannels = (size_t) audio.getNumChannels();
        const auto start = samples.size();
        // Sample i of channel c lands at start + i × numChannels + c.
        samples.resize (start + (size_t) numSamples * numChannels);

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            const auto* in = audio.getReadPointer ((int) channel);
            auto* out = samples.data() + start + channel;

            for (int i = 0; i < numSamples; ++i, out += numChannels)
                *out = in[i];
        }
    }, progress);

    return samples;
}
