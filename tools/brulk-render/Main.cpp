#include "AudioFileFormat.h"
#include "CommandLine.h"
#include "FactoryPresets.h"
#include "LoudnessMeter.h"
#include "NoteSchedule.h"
#include "NumberText.h"
#include "OfflineRender.h"
#include "OutputFile.h"
#include "ParameterSettings.h"
#include "PatchFile.h"
#include "ProgressBar.h"
#include "RenderPlot.h"
#include "UserError.h"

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

// Where the tool tells what it did: the standard output, unless a file is written there.
std::ostream& messages (const RenderOptions& options)
{
    for (const auto& output : { options.output, options.plot, options.savePatch })
        if (output && output->isSameFileAs (NamedFile::standardOutput()))
            return std::cerr;

    return std::cout;
}

void say (const RenderOptions& options, const juce::String& line)
{
    if (! options.quiet)
        messages (options) << line << std::endl;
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
                            OutputFile& audioFile, OutputFile* plotFile)
{
    const auto events = scheduleNoteEvents (midi, options.render.sampleRate);
    auto writer = createAudioFileWriter (*options.outputFormat, audioFile.openStream(), options.render.sampleRate,
                                         options.render.numChannels, options.bitsPerSample);
    std::vector<float> mix;
    std::optional<LoudnessMeter> meter;
    ProgressBar progressBar (! options.quiet);
    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    if (options.measureLoudness)
        meter.emplace (options.render.sampleRate, options.render.numChannels);

    const auto writeBlock = [&] (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        writer->writeFromAudioSampleBuffer (audio, 0, numSamples);
        audioFile.throwIfFailed();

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

    // The writers finish their files as they go: headers, the last frames, the stream's end.
    writer.reset();
    audioFile.throwIfFailed();

    if (plotFile != nullptr)
    {
        const auto title = options.input->getFileName() + "  |  " + formatNumber (options.render.sampleRate) + " Hz";
        const auto image = drawRenderPlot (mix, options.render.sampleRate, title);
        plotFile->write ([&image] (juce::OutputStream& out) { return juce::PNGImageFormat().writeImageToStream (image, out); });
    }

    return { numSamples, seconds, std::move (meter) };
}

// As messages name a file written: its path, or the standard output.
juce::String describeWritten (const NamedFile& file)
{
    return file.isStandardOutput() ? juce::String ("the standard output") : file.file().getFullPathName();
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

    // Every destination is checked before the render starts, and nothing is put in place before
    // everything has been written.
    std::optional<OutputFile> audioFile, plotFile, patchFile;

    if (options.output)
        audioFile.emplace (*options.output);

    if (options.plot)
        plotFile.emplace (*options.plot);

    if (options.savePatch)
        patchFile.emplace (*options.savePatch);

    std::optional<RenderResult> result;

    if (audioFile)
        result = renderToFiles (processor, midi, options, *audioFile, plotFile ? &*plotFile : nullptr);

    if (patchFile)
        patchFile->write ([text = patchDocument (processor)] (juce::OutputStream& out) { return out.writeText (text, false, false, nullptr); });

    for (auto* file : { &audioFile, &plotFile, &patchFile })
        if (file->has_value())
            (*file)->commit();

    if (result)
    {
        const auto audioSeconds = (double) result->numSamples / options.render.sampleRate;
        say (options, "Wrote " + describeWritten (*options.output) + ": " + juce::String (audioSeconds, 2) + " s of audio, rendered in "
                          + juce::String (result->seconds, 2) + " s (" + juce::String (audioSeconds / result->seconds, 1) + " x real time)");

        // Asked for by name, so shown even when nothing else is.
        if (result->meter)
            messages (options) << loudnessText (*result->meter) << std::endl;
    }

    for (const auto& written : { options.plot, options.savePatch })
        if (written)
            say (options, "Wrote " + describeWritten (*written));

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;
    stopCleanlyOnSignals();

    // A reader that goes away, or a limit on the size of files, is a failed write to report, not a
    // reason to end without a word.
    std::signal (SIGPIPE, SIG_IGN);
    std::signal (SIGXFSZ, SIG_IGN);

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
