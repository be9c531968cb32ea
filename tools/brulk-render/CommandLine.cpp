#include "CommandLine.h"

#include "NumberText.h"
#include "ParameterIDs.h"
#include "UserError.h"

#include <functional>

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
    for (auto [name, bits] : { std::pair { "16", 16 }, { "24", 24 }, { "32f", 32 } })
        if (text == name)
            return bits;

    throw UserError ("--format takes 16, 24 or 32f, got '" + text + "'");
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
        { { "-o", "--output" }, "FILE", [] (Context& c, const juce::String& v) { c.options.output = c.workingFolder.getChildFile (v); } },
        { { "--rate" }, "HZ", [] (Context& c, const juce::String& v) {
              c.options.render.sampleRate = numberIn ("--rate", v, lowestRate, highestRate, parseWholeNumber); } },
        { { "--block" }, "N", [] (Context& c, const juce::String& v) {
              c.options.render.blockSize = (int) numberIn ("--block", v, 1.0, largestBlock, parseWholeNumber); } },
        { { "--channels" }, "1|2", [] (Context& c, const juce::String& v) {
              c.options.render.numChannels = (int) numberIn ("--channels", v, 1.0, 2.0, parseWholeNumber); } },
        { { "--format" }, "16|24|32f", [] (Context& c, const juce::String& v) { c.options.bitsPerSample = bitsPerSampleOf (v); } },
        { { "--tail" }, "SECONDS", [] (Context& c, const juce::String& v) {
              c.options.render.maxTailSeconds = numberIn ("--tail", v, 0.0, longestTail, parseNumber); } },
        { { "--set" }, "ID=VALUE", [] (Context& c, const juce::String& v) { c.options.settings.add (v); } },
        { { "--preset" }, "NAME", [] (Context& c, const juce::String& v) { setPreset (c.options, v); } },
        { { "--list-presets" }, {}, [] (Context& c, const juce::String&) { c.options.listPresets = true; } },
        { { "--patch" }, "FILE", [] (Context& c, const juce::String& v) { c.options.patches.add (c.workingFolder.getChildFile (v)); } },
        { { "--save-patch" }, "FILE", [] (Context& c, const juce::String& v) { c.options.savePatch = c.workingFolder.getChildFile (v); } },
        { { "--plot" }, "FILE", [] (Context& c, const juce::String& v) { c.options.plot = c.workingFolder.getChildFile (v); } },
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

void requireInputFor (const RenderOptions& options, bool given, const char* option)
{
    if (given && ! options.input)
        throw UserError (juce::String (option) + " needs a MIDI file to render");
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
        options.output = options.input->withFileExtension ("wav");

    return options;
}

juce::String usageText (const juce::StringArray& parameterLines)
{
    // Examples in the parameters' own names: a value in its unit, a choice by its item.
    const auto cutoffExample = juce::String (ParamID::filterCutoff) + "=400";
    const auto waveformExample = juce::String (ParamID::osc1Waveform) + "=" + ParamChoices::oscillatorWaveforms[3];

    return juce::String (R"(Usage: brulk-render song.mid [-o song.wav] [options]

Plays every note of a Standard MIDI File (type 0 or 1, all tracks, any channel) through the
Brulk Bass instrument, offline, and writes a WAV file.

  -o, --output FILE      the WAV file (default: the MIDI file's name ending in .wav)
      --rate HZ          sample rate (default 48000)
      --block N          samples per processing block (default 512)
      --channels 1|2     mono or stereo (default 2)
      --format 16|24|32f 16- or 24-bit integer, or 32-bit float samples (default 24)
      --tail SECONDS     longest ring-out after the last note event (default 2); it ends
                         sooner once the output stays below -90 dBFS for 0.1 s
      --set ID=VALUE     sets a parameter in its own units, e.g. )" + cutoffExample + R"( or
                         )" + waveformExample + R"(; repeatable, applied after the patches
      --preset NAME      starts from a factory preset, named in any case; applied before
                         the patches
      --list-presets     lists the factory presets with their categories and descriptions
      --patch FILE       loads a patch: the PARAMETERS XML document the instrument saves,
                         a whole saved state, or a VST3 preset file a host saved for the
                         instrument; repeatable, applied in order
      --save-patch FILE  writes the patch in effect (no MIDI file needed)
      --plot FILE        draws the render as PNG: waveform above, spectrogram below
      --loudness         prints the render's integrated loudness (EBU R128) and true
                         peak, also with --quiet
  -q, --quiet            prints nothing but errors (and the loudness, if asked for)
  -h, --help             shows this text
      --version          shows the version

Parameters (ID, values, default):
)") + "  " + parameterLines.joinIntoString ("\n  ") + "\n";
}
