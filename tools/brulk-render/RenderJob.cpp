#include "RenderJob.h"

#include "FactoryPresets.h"
#include "ParameterSettings.h"
#include "PatchFile.h"

std::vector<ScheduledEvent> prepareJob (BrulkBassAudioProcessor& processor, const RenderJob& job)
{
    for (const auto& note : job.notes)
        checkPlayedNote (note);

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

juce::int64 renderToAudioFile (BrulkBassAudioProcessor& processor, const std::vector<ScheduledEvent>& events,
                               const RenderSettings& settings, const AudioFileFormat& format, int bitsPerSample,
                               OutputFile& file, const AudioSink& alsoSend, const ProgressCallback& progress)
{
    auto writer = createAudioFileWriter (format, file.openStream(), settings.sampleRate, settings.numChannels, bitsPerSample);

    const auto numFrames = renderOffline (processor, events, settings, [&] (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        writer->writeFromAudioSampleBuffer (audio, 0, numSamples);
        file.throwIfFailed();

        if (alsoSend)
            alsoSend (audio, numSamples);
    }, progress);

    // The writers finish their files as they go: headers, the last frames, the stream's end.
    writer.reset();
    file.throwIfFailed();
    return numFrames;
}

juce::int64 renderJobToFile (const RenderJob& job, const NamedFile& output, const AudioFileFormat& format, int bitsPerSample,
                             const ProgressCallback& progress)
{
    BrulkBassAudioProcessor processor;
    const auto events = prepareJob (processor, job);
    OutputFile file (output);
    const auto numFrames = renderToAudioFile (processor, events, job.render, format, bitsPerSample, file, {}, progress);
    file.commit();
    return numFrames;
}

std::vector<float> renderJobInterleaved (const RenderJob& job, const ProgressCallback& progress)
{
    BrulkBassAudioProcessor processor;
    const auto events = prepareJob (processor, job);
    std::vector<float> samples;

    renderOffline (processor, events, job.render, [&samples] (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                samples.push_back (audio.getSample (channel, i));
    }, progress);

    return samples;
}
