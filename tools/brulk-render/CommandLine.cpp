#include "CommandLine.h"

#include "NumberText.h"
#include "ParameterIDs.h"
#include "UserError.h"

#include <functional>

#include <unistd.h>

namespace
{
constexpr double lowestRate = 8000.0, highestRate = 384000.0;
constexpr double largestBlock = 65536.0;
constexpr double longestTail = 3600.0;

struct Context
{
    RenderOptions& options;
    const juce::File& workingFolder;
};

double numberIn (const juce::String& option, const juce::String& text, double low, double high,
                 const std::function<std::optional<double> (const juce::String&)>& parse)
{
    const auto value = parse (text);

    if (! value || *value < low || *value > high)
        throw UserError (option + " takes a number from " + formatNumber (low) + " to " + formatNumber (high)
                           + ", got '" + text + "'");

    return *value;
}

int bitsPerSampleOf (const juce::String& text)
{
    if (const auto bits = bitsPerSampleNamed (text))
        return *bits;

    throw UserError ("--format takes 16, 24 or 32f, got '" + text + "'");
}

// "-" is the standard output.
NamedFile outputNamed (const Context& c, const juce::String& name)
{
    return name == "-" ? NamedFile::standardOutput() : NamedFile (c.workingFolder.getChildFile (name));
}

// A preset is a whole patch: a second one would replace the first entirely.
void setPreset (RenderOptions& options, const juce::String& name)
{
    if (options.preset)
        throw UserError ("one preset at a time: got '" + *options.preset + "' and '" + name + "'");

    options.preset = name;
}

struct Option
{
    juce::StringArray names;
    juce::String valueName; // empty for a switch
    std::function<void (Context&, const juce::String&)> apply;
};

const std::vector<Option>& optionTable()
{
    static const std::vector<Option> table {
        { { "-o", "--output" }, "FILE", [] (Context& c, const juce::String& v) { c.options.output = outputNamed (c, v); } },
        { { "--rate" }, "HZ", [] (Context& c, const juce::String& v) {
              c.options.render.sampleRate = numberIn ("--rate", v, lowestRate, highestRate, parseWholeNumber); } },
        { { "--block" }, "N", [] (Context& c, const juce::String& v) {
              c.options.render.blockSize = (int) numberIn ("--block", v, 1.0, largestBlock, parseWholeNumber); } },
        { { "--channels" }, "1|2", [] (Context& c, const juce::String& v) {
              c.options.render.numChannels = (int) numberIn ("--channels", v, 1.0, 2.0, parseWholeNumber); } },
        { { "--format" }, "16|24|32f", [] (Context& c, const juce::String& v) { c.options.askedBitsPerSample = bitsPerSampleOf (v); } },
        { { "--tail" }, "SECONDS", [] (Context& c, const juce::String& v) {
              c.options.render.maxTailSeconds = numberIn ("--tail", v, 0.0, longestTail, parseNumber); } },
        { { "--set" }, "ID=VALUE", [] (Context& c, const juce::String& v) { c.options.settings.add (v); } },
        { { "--preset" }, "NAME", [] (Context& c, const juce::String& v) { setPreset (c.options, v); } },
        { { "--list-presets" }, {}, [] (Context& c, const juce::String&) { c.options.listPresets = true; } },
        { { "--patch" }, "FILE", [] (Context& c, const juce::String& v) { c.options.patches.add (c.workingFolder.getChildFile (v)); } },
        { { "--save-patch" }, "FILE", [] (Context& c, const juce::String& v) { c.options.savePatch = outputNamed (c, v); } },
        { { "--plot" }, "FILE", [] (Context& c, const juce::String& v) { c.options.plot = outputNamed (c, v); } },
        { { "--loudness" }, {}, [] (Context& c, const juce::String&) { c.options.measureLoudness = true; } },
        { { "-q", "--quiet" }, {}, [] (Context& c, const juce::String&) { c.options.quiet = true; } },
        { { "-h", "--help" }, {}, [] (Context& c, const juce::String&) { c.options.showHelp = true; } },
        { { "--version" }, {}, [] (Context& c, const juce::String&) { c.options.showVersion = true; } },
    };
    return table;
}

const Option* findOption (const juce::String& name)
{
    for (const auto& option : optionTable())
        if (option.names.contains (name))
            return &option;

    return nullptr;
}

// A plot is a PNG picture, under a name without an extension if need be.
void checkPlotName (const NamedFile& plot)
{
    const auto extension = plot.file().getFileExtension();

    if (extension.isNotEmpty() && ! extension.equalsIgnoreCase (".png"))
        throw UserError ("cannot write " + plot.describe() + " (--plot): the plot is a PNG picture (.png)");
}

void requireInputFor (const RenderOptions& options, bool given, const char* option)
{
    if (given && ! options.input)
        throw UserError (juce::String (option) + " needs a MIDI file to render");
}

// Throws a UserError when an output would overwrite a file the run reads, or another output, or
// when a picture or sound would be written to a terminal. Links, ".." and hard links are seen
// through.
void checkFilesOfTheRun (const RenderOptions& options)
{
    struct Named
    {
        std::optional<NamedFile> file;
        juce::String what; // an input's role, an output's option
    };

    std::vector<Named> inputs { { options.input ? std::optional (NamedFile (*options.input)) : std::nullopt, "the MIDI file being rendered" } };

    for (const auto& patch : options.patches)
        inputs.push_back ({ NamedFile (patch), "a patch read by --patch" });

    const Named outputs[] { { options.output, "-o" }, { options.plot, "--plot" }, { options.savePatch, "--save-patch" } };

    for (auto output = std::begin (outputs); output != std::end (outputs); ++output)
    {
        if (! output->file)
            continue;

        const auto cannotWrite = "cannot write " + output->file->describe();

        for (const auto& input : inputs)
            if (input.file && output->file->isSameFileAs (*input.file))
                throw UserError (cannotWrite + " (" + output->what + "): it is " + input.what);

        for (auto other = std::begin (outputs); other != output; ++other)
            if (other->file && output->file->isSameFileAs (*other->file))
                throw UserError (cannotWrite + " with both " + other->what + " and " + output->what);
    }

    // A patch is text, and may be shown.
    for (const auto& binary : { options.output, options.plot })
        if (binary && binary->isSameFileAs (NamedFile::standardOutput()) && isatty (STDOUT_FILENO) != 0)
            throw UserError ("cannot write " + binary->describe() + ": it is a terminal (send it to a file or a program)");
}
} // namespace

RenderOptions parseCommandLine (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    RenderOptions options;
    Context context { options, workingFolder };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (! argument.startsWith ("-") || argument == "-")
        {
            if (options.input)
                throw UserError ("one MIDI file at a time: got '" + options.input->getFileName() + "' and '" + argument + "'");

            options.input = workingFolder.getChildFile (argument);
            continue;
        }

        const auto name = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto* option = findOption (name);

        if (option == nullptr)
            throw UserError ("unknown option '" + name + "' (see --help)");

        if (option->valueName.isEmpty())
        {
            if (name != argument)
                throw UserError (name + " takes no value");

            option->apply (context, {});
        }
        else if (name != argument)
        {
            option->apply (context, argument.fromFirstOccurrenceOf ("=", false, false));
        }
        else
        {
            if (++i >= arguments.size())
                throw UserError (name + " needs a value: " + name + " " + option->valueName);

            option->apply (context, arguments[i]);
        }
    }

    if (options.showHelp || options.showVersion || options.listPresets)
        return options;

    requireInputFor (options, options.output.has_value(), "-o");
    requireInputFor (options, options.plot.has_value(), "--plot");
    requireInputFor (options, options.measureLoudness, "--loudness");

    if (! options.input && ! options.savePatch)
        throw UserError ("no MIDI file given (see --help)");

    if (options.input && ! options.output)
        options.output = NamedFile (options.input->withFileExtension ("wav"));

    checkFilesOfTheRun (options);

    if (options.output)
    {
        options.outputFormat = &audioFileFormatFor (*options.output);
        options.bitsPerSample = bitsPerSampleFor (*options.outputFormat, options.askedBitsPerSample);
    }

    if (options.plot)
        checkPlotName (*options.plot);

    return options;
}

juce::String usageText (const juce::StringArray& parameterLines)
{
    // Examples in the parameters' own names: a value in its unit, a choice by its item.
    const auto cutoffExample = juce::String (ParamID::filterCutoff) + "=400";
    const auto waveformExample = juce::String (ParamID::osc1Waveform) + "=" + ParamChoices::oscillatorWaveforms[3];

    return juce::String (R"(Usage: brulk-render song.mid [-o song.wav] [options]

Plays every note of a Standard MIDI File (type 0 or 1, all tracks, any channel) through the
Brulk Bass instrument, offline, and writes a sound file.

  -o, --output FILE      the sound file, in the format its extension names: .wav, .flac or
                         .ogg (Ogg Vorbis); WAV for a name without one and for "-", the
                         standard output (default: the MIDI file's name ending in .wav)
      --rate HZ          sample rate (default 48000)
      --block N          samples per processing block (default 512)
      --channels 1|2     mono or stereo (default 2)
      --format 16|24|32f 16- or 24-bit integer, or 32-bit float samples (default 24);
                         FLAC stores 16 or 24, Ogg Vorbis chooses for itself
      --tail SECONDS     longest ring-out after the last note event (default )" + formatNumber (RenderSettings{}.maxTailSeconds) + R"(); it
                         ends sooner once the output stays below )" + formatNumber (quietLevelDecibels) + R"( dBFS for )" + formatNumber (quietSeconds) + R"( s,
                         and a sound still ringing at its end fades out over )" + formatNumber (tailFadeSeconds * 1000.0) + R"( ms
      --set ID=VALUE     sets a parameter in its own units, e.g. )" + cutoffExample + R"( or
                         )" + waveformExample + R"(; repeatable, applied after the patches
      --preset NAME      starts from a factory preset, named in any case; applied before
                         the patches
      --list-presets     lists the factory presets with their categories and descriptions
      --patch FILE       loads a patch; repeatable, applied in order. A PARAMETERS XML
                         document (as --save-patch writes it, or written by hand) is read
                         as strictly as --set: an unknown parameter, or a value it cannot
                         take, is an error. A whole saved state, or a VST3 preset file a
                         host saved for the instrument, is restored as the instrument
                         restores it: what it does not know is ignored, values are kept
                         in range
      --save-patch FILE  writes the patch in effect (no MIDI file needed)
      --plot FILE        draws the render as a PNG picture: waveform above, spectrogram
                         below
      --loudness         prints the render's integrated loudness (EBU R128) and true
                         peak, also with --quiet
  -q, --quiet            prints nothing but errors (and the loudness, if asked for)
  -h, --help             shows this text
      --version          shows the version

Files: no output may be a file the run reads, or another output. "-" names the standard
output, and messages then go to the standard error. Everything is written to a hidden
temporary file (.brulk-render-*.partial) first, beside the output, or in the temporary
folder for the standard output, a device or a FIFO, and put in place once the whole run has
succeeded: a file is replaced, a symbolic link followed and its target replaced, a device or
a FIFO written to. A write that fails is an error: exit status 1. A later run removes the
temporary files older than a day that a killed run left in the folder it writes to.

Parameters (ID, values, default):
)") + "  " + parameterLines.joinIntoString ("\n  ") + "\n";
}
