#include "CommandLine.h"
#include "FactoryPresets.h"
#include "LoudnessMeter.h"
#include "NoteSchedule.h"
#include "NumberText.h"
#include "OfflineRender.h"
#include "ParameterSettings.h"
#include "PatchFile.h"
#include "PendingFile.h"
#include "ProgressBar.h"
#include "UserError.h"
#include "RenderPlot.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>

namespace
{
volatile std::sig_atomic_t interrupted = 0;

void noteInterruption (int)
{
    interrupted = 1;
}

// Ctrl-C and termination stop the render between blocks, so the partial outputs are removed.
void stopCleanlyOnSignals()
{
    std::signal (SIGINT, noteInterruption);
    std::signal (SIGTERM, noteInterruption);
}

// The framework's writer options arrived in 8.0.9, which deprecates the call taking the settings.
#define BRULK_HAS_WRITER_OPTIONS (JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && JUCE_BUILDNUMBER >= 9))

std::unique_ptr<juce::AudioFormatWriter> createWavWriter (const PendingFile& file, const RenderOptions& options)
{
   #if BRULK_HAS_WRITER_OPTIONS
    std::unique_ptr<juce::OutputStream> stream = file.openStream();
    const auto settings = juce::AudioFormatWriterOptions{}.withSampleRate (options.render.sampleRate)
                                                          .withNumChannels (options.render.numChannels)
                                                          .withBitsPerSample (options.bitsPerSample);
    auto writer = juce::WavAudioFormat().createWriterFor (stream, settings);
   #else
    auto stream = file.openStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), options.render.sampleRate, (unsigned int) options.render.numChannels, options.bitsPerSample, {}, 0));

    if (writer != nullptr)
        stream.release(); // the writer owns it now
   #endif

    if (writer == nullptr)
        throw UserError ("cannot write a WAV file with these settings");

    return writer;
}

void say (const RenderOptions& options, const juce::String& line)
{
    if (! options.quiet)
        std::cout << line << std::endl;
}

struct RenderResult
{
    juce::int64 numSamples;
    double seconds;
    std::optional<LoudnessMeter> meter;
};

juce::String loudnessText (const LoudnessMeter& meter)
{
    const auto decibels = [] (double value) { return juce::String (value, 1); };
    const auto loudness = meter.integratedLoudness();

    return "Loudness: " + (loudness ? decibels (*loudness) + " LUFS integrated" : juce::String ("silent (below -70 LUFS)"))
         + ", true peak " + decibels (meter.truePeakDecibels()) + " dBTP, sample peak " + decibels (meter.samplePeakDecibels()) + " dBFS";
}

RenderResult renderToFiles (BrulkBassAudioProcessor& processor, const juce::MidiFile& midi, const RenderOptions& options,
                            const PendingFile& wavFile, const PendingFile* plotFile)
{
    const auto events = scheduleNoteEvents (midi, options.render.sampleRate);
    const auto writer = createWavWriter (wavFile, options);
    std::vector<float> mix;
    std::optional<LoudnessMeter> meter;
    ProgressBar progressBar (! options.quiet);
    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    if (options.measureLoudness)
        meter.emplace (options.render.sampleRate, options.render.numChannels);

    const auto writeBlock = [&] (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        if (! writer->writeFromAudioSampleBuffer (audio, 0, numSamples))
            throw UserError ("cannot write " + quoted (*options.output));

        if (plotFile != nullptr)
            appendMonoMix (mix, audio, numSamples);

        if (meter)
            meter->add (audio, numSamples);
    };

    const auto keepGoing = [&] (double fraction)
    {
        progressBar.update (fraction);
        return interrupted == 0;
    };

    const auto numSamples = renderOffline (processor, events, options.render, writeBlock, keepGoing);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    if (! writer->flush())
        throw UserError ("cannot write " + quoted (*options.output));

    if (plotFile != nullptr)
    {
        const auto title = options.input->getFileName() + "  |  " + formatNumber (options.render.sampleRate) + " Hz";
        const auto image = drawRenderPlot (mix, options.render.sampleRate, title);
        plotFile->write ([&image] (juce::OutputStream& out) { return juce::PNGImageFormat().writeImageToStream (image, out); });
    }

    return { numSamples, seconds, std::move (meter) };
}

int run (const RenderOptions& options)
{
    const auto midi = options.input ? readMidiFile (*options.input) : juce::MidiFile();
    BrulkBassAudioProcessor processor;

    if (options.preset)
        applyPatch (processor, *findFactoryPreset (*options.preset).patch);

    for (const auto& patch : options.patches)
        loadPatch (processor, patch);

    for (const auto& setting : options.settings)
        applySetting (processor, setting);

    // Every destination is checked before the render starts, and nothing is moved into place
    // before everything has been written.
    std::optional<PendingFile> wavFile, plotFile, patchFile;

    if (options.output)
        wavFile.emplace (*options.output);

    if (options.plot)
        plotFile.emplace (*options.plot);

    if (options.savePatch)
        patchFile.emplace (*options.savePatch);

    std::optional<RenderResult> result;

    if (wavFile)
        result = renderToFiles (processor, midi, options, *wavFile, plotFile ? &*plotFile : nullptr);

    if (patchFile)
        patchFile->write ([text = patchDocument (processor)] (juce::OutputStream& out) { return out.writeText (text, false, false, nullptr); });

    for (const auto* file : { &wavFile, &plotFile, &patchFile })
        if (file->has_value())
            (*file)->commit();

    if (result)
    {
        const auto audioSeconds = (double) result->numSamples / options.render.sampleRate;
        say (options, "Wrote " + options.output->getFullPathName() + ": " + juce::String (audioSeconds, 2) + " s of audio, rendered in "
                          + juce::String (result->seconds, 2) + " s (" + juce::String (audioSeconds / result->seconds, 1) + " x real time)");

        // Asked for by name, so shown even when nothing else is.
        if (result->meter)
            std::cout << loudnessText (*result->meter) << std::endl;
    }

    for (const auto& written : { options.plot, options.savePatch })
        if (written)
            say (options, "Wrote " + written->getFullPathName());

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;
    stopCleanlyOnSignals();

    try
    {
        const auto options = parseCommandLine (juce::StringArray (argv + 1, argc - 1),
                                               juce::File::getCurrentWorkingDirectory());

        if (options.showHelp)
        {
            BrulkBassAudioProcessor processor;
            std::cout << usageText (describeParameters (processor));
            return 0;
        }

        if (options.listPresets)
        {
            std::cout << describeFactoryPresets().joinIntoString ("\n") << std::endl;
            return 0;
        }

        if (options.showVersion)
        {
            std::cout << "brulk-render " << BRULK_RENDER_VERSION << std::endl;
            return 0;
        }

        return run (options);
    }
    catch (const UserError& error)
    {
        std::cerr << "brulk-render: " << error.what() << std::endl;
        return 1;
    }
}
