/*
 * Entry point of brulk-render. It turns the arguments into RenderOptions and then either prints a
 * job list, help, the preset list or the version, or does a single render or a batch run. A single
 * render prepares the processor's events and opens every requested output as an OutputFile. It
 * renders the audio while feeding a mono mix for the plot and an optional loudness meter, writes
 * the patch, and commits all files before reporting. A batch run renders jobs on several threads,
 * writes a summary into the output folder and exits with 1 if any job failed; a UserError anywhere
 * becomes one line on standard error and status 1.
 */
#include "BatchRun.h"
#include "CommandLine.h"
#include "FactoryPresets.h"
#include "Interruption.h"
#include "JobMaker.h"
#include "LoudnessMeter.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "ParameterSettings.h"
#include "PatchFile.h"
#include "ProgressBar.h"
#include "RenderJob.h"
#include "RenderPlot.h"
#include "UserError.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>
#include <thread>

namespace
{
// Where the tool tells what it did: the standard output, unless a file is written there.
std::ostream& messages (const RenderOptions& options)
{
    // isSameFileAs compares file identity, so a path that is the same file as the standard output
    // also sends messages to standard error, keeping them out of the written data.
    for (const auto& output : { options.output, options.plot, options.savePatch })
        if (output && output->isSameFileAs (NamedFile::standardOutput()))
            return std::cerr;

    return std::cout;
}

void say (const RenderOptions& options, const juce::String& line)
{
    // --quiet silences only this; warnings, errors and the loudness line are written directly.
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
    // One decimal place: -14.04 shows as -14.0.
    const auto decibels = [] (double value) { return juce::String (value, 1); };
    const auto loudness = meter.integratedLoudness();

    // integratedLoudness is also empty for a render shorter than one 400 ms block, which then
    // reads as silent too.
    return "Loudness: " + (loudness ? decibels (*loudness) + " LUFS integrated" : juce::String ("silent (below -70 LUFS)"))
         + ", true peak " + decibels (meter.truePeakDecibels()) + " dBTP, sample peak " + decibels (meter.samplePeakDecibels()) + " dBFS";
}

RenderResult renderToFiles (BrulkBassAudioProcessor& processor, const std::vector<ScheduledEvent>& events, const RenderOptions& options,
                            OutputFile& audioFile, OutputFile* plotFile)
{
    const auto& settings = options.job.render;
    std::vector<float> mix;
    std::optional<LoudnessMeter> meter;
    ProgressBar progressBar (! options.quiet);
    // The timing stops before the plot is drawn, so only the render is counted.
    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    if (options.measureLoudness)
        meter.emplace (settings.sampleRate, settings.numChannels);

    // Called with each rendered block; the mono mix is gathered only when a plot is asked for,
    // since it holds the whole render in memory.
    const auto alsoSend = [&] (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        if (plotFile != nullptr)
            appendMonoMix (mix, audio, numSamples);

        if (meter)
            meter->add (audio, numSamples);
    };

    // Returns false once an interruption is asked, for renderToAudioFile to act on.
    const auto keepGoing = [&] (double fraction)
    {
        progressBar.update (fraction);
        return ! interruptionAsked();
    };

    const auto numSamples = renderToAudioFile (processor, events, settings, *options.outputFormat, options.bitsPerSample,
                                               audioFile, alsoSend, keepGoing);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    if (plotFile != nullptr)
    {
        // The plot's title names the MIDI file when the job has one, otherwise "notes", followed
        // by the sample rate.
        const auto title = (options.job.midiFile ? options.job.midiFile->getFileName() : juce::String ("notes")) + "  |  " + formatNumber (settings.sampleRate) + " Hz";
        const auto image = drawRenderPlot (mix, settings.sampleRate, title);
        // Written through the OutputFile, so the image is put in place only when run commits it.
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
    BrulkBassAudioProcessor processor;
    // Events are prepared before any OutputFile is made, so a job that fails to prepare throws
    // first.
    const auto events = prepareJob (processor, options.job);

    // Told even with --quiet: the file written is not what was meant.
    if (const auto warning = warningAbout (options.job, events); warning.isNotEmpty())
        std::cerr << "brulk-render: warning: " << warning << std::endl;

    // Every destination is checked before the render starts, and nothing is put in place before
    // everything has been written.
    std::optional<OutputFile> audioFile, plotFile, patchFile;

    if (options.output)
        audioFile.emplace (*options.output);

    if (options.plot)
        plotFile.emplace (*options.plot);

    if (options.savePatch)
        patchFile.emplace (*options.savePatch);

    // Stays empty when no audio output is asked, as when only a patch is saved.
    std::optional<RenderResult> result;

    if (audioFile)
        result = renderToFiles (processor, events, options, *audioFile, plotFile ? &*plotFile : nullptr);

    // The patch text is taken from the processor after the render has run.
    if (patchFile)
        patchFile->write ([text = patchDocument (processor)] (juce::OutputStream& out) { return out.writeText (text, false, false, nullptr); });

    // Commits in the order audio, plot, patch, and only after every write above has returned.
    for (auto* file : { &audioFile, &plotFile, &patchFile })
        if (file->has_value())
            (*file)->commit();

    if (result)
    {
        // Example: 96000 samples at 48000 Hz are 2.00 s of audio; rendered in 0.5 s that is 4.0 x
        // real time.
        const auto audioSeconds = (double) result->numSamples / options.job.render.sampleRate;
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
int runBatchFile (const RenderOptions& options)
{
    const auto jobs = readBatchFile (*options.batchFile, *options.outFolder, options);
    // A count of 0 or less means one thread per hardware thread; hardware_concurrency may report
    // 0, hence the max with 1.
    const auto numThreads = options.numThreads > 0 ? options.numThreads : (int) std::max (1u, std::thread::hardware_concurrency());
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto outcomes = runBatch (jobs, numThreads, ! options.quiet);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    // The summary is written and committed even when jobs failed, so every job's outcome can be
    // looked up.
    const NamedFile summaryName (options.outFolder->getChildFile (batchSummaryName));
    OutputFile summary (summaryName);
    summary.write ([text = summaryOf (outcomes)] (juce::OutputStream& out) { return out.writeText (text, false, false, nullptr); });
    summary.commit();

    // A job counts as failed only when it has error text; warnings do not count.
    const auto numFailed = std::count_if (outcomes.begin(), outcomes.end(), [] (const BatchOutcome& o) { return o.error.isNotEmpty(); });

    for (const auto& outcome : outcomes)
    {
        if (outcome.error.isNotEmpty())
            std::cerr << "brulk-render: line " << outcome.line << ": " << outcome.error << std::endl;
        else if (outcome.warning.isNotEmpty())
            std::cerr << "brulk-render: line " << outcome.line << ": warning: " << outcome.warning << std::endl;
    }

    // Example: 10 jobs with 2 failed give "Rendered 8 of 10 jobs ... 2 failed."
    say (options, "Rendered " + juce::String ((juce::int64) (outcomes.size() - (size_t) numFailed)) + " of " + juce::String ((juce::int64) outcomes.size())
                      + " jobs into " + quoted (*options.outFolder) + " in " + juce::String (seconds, 2) + " s on " + juce::String (numThreads)
                      + " threads; " + juce::String ((juce::int64) numFailed) + " failed. Each job's output or error: " + summaryName.describe());

    // One failed job is enough to make the exit status 1, whatever the others did.
    return numFailed == 0 ? 0 : 1;
}

// The arguments as the text they are: names of files, presets and values in any script reach the
// tool as UTF-8, whatever the locale, and the framework would read each byte as a character.
juce::StringArray argumentsOf (int argc, char* argv[])
{
    juce::StringArray arguments;

    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return arguments;
}
} // namespace

int main (int argc, char* argv[])
{
    // Initialises the framework for as long as main runs.
    const juce::ScopedJuceInitialiser_GUI framework;
    handleInterruptions();

    // A reader that goes away, or a limit on the size of files, is a failed write to report, not a
    // reason to end without a word.
    std::signal (SIGPIPE, SIG_IGN);
    std::signal (SIGXFSZ, SIG_IGN);

    try
    {
        auto arguments = argumentsOf (argc, argv);

        // A juce::StringArray gives an empty string for an index out of range, so running with no
        // arguments falls through to parseCommandLine; --make-jobs is recognised only as the first
        // argument.
        if (arguments[0] == "--make-jobs")
        {
            arguments.remove (0);
            std::cout << makeJobs (arguments);
            return 0;
        }

        const auto options = parseCommandLine (arguments, juce::File::getCurrentWorkingDirectory());

        // Help is checked before the preset list and the version, so it wins when several are
        // asked.
        if (options.showHelp)
        {
            // A processor is made here only to describe its parameters in the help text.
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

        // A batch file selects batch mode; otherwise a single job is rendered.
        return options.batchFile ? runBatchFile (options) : run (options);
    }
    catch (const UserError& error)
    {
        // Only UserError is caught here; its message already names what went wrong.
        std::cerr << "brulk-render: " << error.what() << std::endl;
        return 1;
    }
}
