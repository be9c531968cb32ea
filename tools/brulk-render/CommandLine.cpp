/*
 * Turns the program's arguments into RenderOptions and checks them as a whole. Each argument is
 * either the MIDI file or an option looked up in one table. The table entry parses the value into
 * the options through a Context, which also carries the folder relative paths start from and the
 * option's name as typed. After the loop, parseCommandLine returns early for help, version or the
 * preset list and sends a batch to its own checks. Otherwise it checks inputs against outputs,
 * fills in the default output and chooses its format. applyJobOption reuses the same table entries
 * for a batch job's keys.
 */
#include "CommandLine.h"

#include "NumberText.h"
#include "ParameterIDs.h"
#include "UserError.h"

#include <functional>

#include <unistd.h>

namespace
{
// Limits of the option values; numberIn treats each range as inclusive.
constexpr double lowestRate = 8000.0, highestRate = 384000.0;
constexpr double largestBlock = 65536.0;
constexpr double longestTail = 3600.0;
constexpr double mostThreads = 1024.0;

// Handed to each option's apply: the options being filled, the folder relative paths are taken
// from, and the name used in messages.
struct Context
{
    RenderOptions& options;
    const juce::File& workingFolder;
    juce::String shownName; // of the option being read, as messages name it
};

// Kind::whole parses the text with parseWholeNumber instead of parseNumber, and the message then
// asks for a whole number.
enum class Kind { number, whole };

// Returns the value when it parses and lies between low and high, both included. Otherwise it
// throws, naming the option and the range: "--channels 3" fails against 1 to 2 and the message
// quotes '3'.
double numberIn (const juce::String& option, const juce::String& text, double low, double high, Kind kind = Kind::number)
{
    const auto value = kind == Kind::whole ? parseWholeNumber (text) : parseNumber (text);

    if (! value || *value < low || *value > high)
        throw UserError (option + (kind == Kind::whole ? " takes a whole number from " : " takes a number from ") + formatNumber (low)
                           + " to " + formatNumber (high) + ", got '" + text + "'");

    return *value;
}

// bitsPerSampleNamed maps the text to a count; a name it does not know throws, listing the three
// accepted forms.
int bitsPerSampleOf (const juce::String& option, const juce::String& text)
{
    if (const auto bits = bitsPerSampleNamed (text))
        return *bits;

    throw UserError (option + " takes 16, 24 or 32f, got '" + text + "'");
}

// START,LENGTH,KEY[,VELOCITY]: seconds, seconds, MIDI key, MIDI velocity.
PlayedNote noteFrom (const juce::String& option, const juce::String& text)
{
    const auto fields = juce::StringArray::fromTokens (text, ",", "");
    std::vector<std::optional<double>> numbers;

    // Start and length, in seconds, may be fractional; key and velocity must be whole numbers.
    // Each field is trimmed, so "0, 1.5, 36" reads like "0,1.5,36".
    for (int i = 0; i < fields.size(); ++i)
        numbers.push_back (i < 2 ? parseNumber (fields[i].trim()) : parseWholeNumber (fields[i].trim()));

    // Fields are parsed before they are counted, so a field that does not parse, fewer than three
    // fields, or more than four all give the same message.
    if (fields.size() < 3 || fields.size() > 4 || std::find (numbers.begin(), numbers.end(), std::nullopt) != numbers.end())
        throw UserError (option + " takes START,LENGTH,KEY or START,LENGTH,KEY,VELOCITY (seconds, seconds, 0 to 127, 1 to 127), got '" + text + "'");

    // "0.5,2,36,90" gives a note at 0.5 s lasting 2 s on key 36 with velocity 90; with three
    // fields the velocity keeps PlayedNote's default.
    PlayedNote note { *numbers[0], *numbers[1], (int) *numbers[2] };

    if (numbers.size() == 4)
        note.velocity = (int) *numbers[3];

    checkPlayedNote (note);
    return note;
}

// "-" is the standard output.
NamedFile outputNamed (const Context& c, const juce::String& name)
{
    // Any other name is taken from the working folder, so "out/a.wav" is written relative to where
    // the program runs.
    return name == "-" ? NamedFile::standardOutput() : NamedFile (c.workingFolder.getChildFile (name));
}

// With the two overloads, setOnce can name both values, whether they are NamedFile outputs or
// plain folders and batch files.
juce::String describe (const NamedFile& file) { return file.describe(); }
juce::String describe (const juce::File& file) { return quoted (file); }

// An option naming the one file of its kind: given twice, one of the two would be ignored.
template <typename File>
void setOnce (std::optional<File>& file, const Context& c, File value)
{
    // "-o a.wav -o b.wav" fails and names both files, instead of quietly keeping one.
    if (file)
        throw UserError (c.shownName + " given twice, for " + describe (*file) + " and " + describe (value) + "; give it once");

    file = std::move (value);
}

// A preset is a whole patch: a second one would replace the first entirely.
void setPreset (RenderJob& job, const juce::String& name)
{
    // Unlike --patch, which adds to a list, a second --preset is an error that names both.
    if (job.preset)
        throw UserError ("one preset at a time: got '" + *job.preset + "' and '" + name + "'");

    job.preset = name;
}

// One command-line option: every spelling it answers to, the word shown after it in messages, and
// what it does to the options.
struct Option
{
    juce::StringArray names;
    juce::String valueName; // empty for a switch
    // Gets the value text; a switch gets an empty string.
    std::function<void (Context&, const juce::String&)> apply;
};

const std::vector<Option>& optionTable()
{
    // Built on the first call. --note, --set and --patch add to lists and may repeat. For --rate,
    // --block, --channels, --format, --tail and -j, a later use replaces the value. Options naming
    // a file go through setOnce and may not repeat.
    static const std::vector<Option> table {
        { { "-o", "--output" }, "FILE", [] (Context& c, const juce::String& v) { setOnce (c.options.output, c, outputNamed (c, v)); } },
        { { "--rate" }, "HZ", [] (Context& c, const juce::String& v) {
              // Whole hertz, 8000 to 384000.
              c.options.job.render.sampleRate = numberIn (c.shownName, v, lowestRate, highestRate, Kind::whole); } },
        { { "--block" }, "N", [] (Context& c, const juce::String& v) {
              c.options.job.render.blockSize = (int) numberIn (c.shownName, v, 1.0, largestBlock, Kind::whole); } },
        { { "--channels" }, "1|2", [] (Context& c, const juce::String& v) {
              c.options.job.render.numChannels = (int) numberIn (c.shownName, v, 1.0, 2.0, Kind::whole); } },
        { { "--format" }, "16|24|32f", [] (Context& c, const juce::String& v) { c.options.askedBitsPerSample = bitsPerSampleOf (c.shownName, v); } },
        { { "--tail" }, "SECONDS", [] (Context& c, const juce::String& v) {
              c.options.job.render.maxTailSeconds = numberIn (c.shownName, v, 0.0, longestTail); } },
        { { "--set" }, "ID=VALUE", [] (Context& c, const juce::String& v) { c.options.job.settings.add (v); } },
        { { "--note" }, "START,LENGTH,KEY", [] (Context& c, const juce::String& v) {
              c.options.job.notes.push_back (noteFrom (c.shownName, v)); } },
        { { "--preset" }, "NAME", [] (Context& c, const juce::String& v) { setPreset (c.options.job, v); } },
        { { "--list-presets" }, {}, [] (Context& c, const juce::String&) { c.options.listPresets = true; } },
        { { "--patch" }, "FILE", [] (Context& c, const juce::String& v) { c.options.job.patches.add (c.workingFolder.getChildFile (v)); } },
        { { "--save-patch" }, "FILE", [] (Context& c, const juce::String& v) { setOnce (c.options.savePatch, c, outputNamed (c, v)); } },
        { { "--plot" }, "FILE", [] (Context& c, const juce::String& v) { setOnce (c.options.plot, c, outputNamed (c, v)); } },
        { { "--batch" }, "FILE", [] (Context& c, const juce::String& v) { setOnce (c.options.batchFile, c, c.workingFolder.getChildFile (v)); } },
        { { "--out-dir" }, "DIR", [] (Context& c, const juce::String& v) { setOnce (c.options.outFolder, c, c.workingFolder.getChildFile (v)); } },
        { { "-j", "--jobs" }, "N", [] (Context& c, const juce::String& v) {
              // 1 to 1024 threads; without -j, numThreads stays 0.
              c.options.numThreads = (int) numberIn (c.shownName, v, 1.0, mostThreads, Kind::whole); } },
        { { "--loudness" }, {}, [] (Context& c, const juce::String&) { c.options.measureLoudness = true; } },
        { { "-q", "--quiet" }, {}, [] (Context& c, const juce::String&) { c.options.quiet = true; } },
        { { "-h", "--help" }, {}, [] (Context& c, const juce::String&) { c.options.showHelp = true; } },
        { { "--version" }, {}, [] (Context& c, const juce::String&) { c.options.showVersion = true; } },
    };
    return table;
}

// Compares the whole name, case included, with each spelling; null means there is no such option.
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
    // getFileExtension includes the dot, so "plot" and "plot.PNG" pass and "plot.jpg" throws.
    const auto extension = plot.file().getFileExtension();

    if (extension.isNotEmpty() && ! extension.equalsIgnoreCase (".png"))
        throw UserError ("cannot write " + plot.describe() + " (--plot): the plot is a PNG picture (.png)");
}

bool hasInput (const RenderOptions& options)
{
    // Notes count as input, so a --note run needs no MIDI file.
    return options.job.midiFile.has_value() || ! options.job.notes.empty();
}

void requireInputFor (const RenderOptions& options, bool given, const char* option)
{
    // An option that needs a render fails when there is neither a MIDI file nor a note, as
    // "--loudness" alone does.
    if (given && ! hasInput (options))
        throw UserError (juce::String (option) + " needs a MIDI file to render");
}

// A batch's jobs name their inputs and outputs; the command line may give settings they share.
void checkBatchOptions (const RenderOptions& options)
{
    // A batch takes each job's inputs and outputs from its file, so any of these given here is
    // refused. Settings such as --rate pass and become every job's starting options.
    if (hasInput (options) || options.output || options.plot || options.savePatch || options.measureLoudness)
        throw UserError ("--batch takes the jobs' inputs and outputs from its file: no MIDI file, --note, -o, --plot, --save-patch or --loudness");

    if (! options.outFolder)
        throw UserError ("--batch needs an output folder: --out-dir DIR");
}

// Throws a UserError when an output would overwrite a file the run reads, or another output, or
// when a picture or sound would be written to a terminal. Links, ".." and hard links are seen
// through.
void checkFilesOfTheRun (const RenderOptions& options)
{
    // An input with its role, or an output with the option that named it; file is empty when not
    // given.
    struct Named
    {
        std::optional<NamedFile> file;
        juce::String what; // an input's role, an output's option
    };

    // The MIDI file's entry is always there and is empty for a --note run, which is why the loop
    // below tests input.file.
    std::vector<Named> inputs { { options.job.midiFile ? std::optional (NamedFile (*options.job.midiFile)) : std::nullopt, "the MIDI file being rendered" } };

    for (const auto& patch : options.job.patches)
        inputs.push_back ({ NamedFile (patch), "a patch read by --patch" });

    // Each output is compared only with the outputs before it in this order, so every pair is
    // checked once and the message names the earlier option first.
    const Named outputs[] { { options.output, "-o" }, { options.plot, "--plot" }, { options.savePatch, "--save-patch" } };

    for (auto output = std::begin (outputs); output != std::end (outputs); ++output)
    {
        if (! output->file)
            continue;

        const auto cannotWrite = "cannot write " + output->file->describe();

        for (const auto& input : inputs)
            if (input.file && output->file->isSameFileAs (*input.file))
                throw UserError (cannotWrite + " (" + output->what + "): it is " + input.what);

        // With -o and --plot naming one file, the message reads "cannot write ... with both -o and
        // --plot".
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

// A value may follow as "--rate 44100" or be joined as "--rate=44100". In the first form the next
// argument is taken whatever it starts with, so "-o -" names the standard output. Arguments are
// read left to right, so where an option may be given again, the later value wins.
RenderOptions parseCommandLine (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    RenderOptions options;
    Context context { options, workingFolder, {} };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A bare "-" is a positional argument, not an option.
        if (! argument.startsWith ("-") || argument == "-")
        {
            // A second positional argument throws rather than replacing the first.
            if (options.job.midiFile)
                throw UserError ("one MIDI file at a time: got '" + options.job.midiFile->getFileName() + "' and '" + argument + "'");

            options.job.midiFile = workingFolder.getChildFile (argument);
            continue;
        }

        // The name is everything before the first "=", so "--rate=44100" looks up "--rate"; with
        // no "=" it is the whole argument.
        const auto name = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto* option = findOption (name);

        if (option == nullptr)
            throw UserError ("unknown option '" + name + "' (see --help)");

        if (option->valueName.isEmpty())
        {
            // "--quiet=yes" is refused rather than having its value ignored.
            if (name != argument)
                throw UserError (name + " takes no value");

            // Set before every apply, so a message says "-j" or "--jobs" just as it was typed.
            context.shownName = name;
            option->apply (context, {});
        }
        else if (name != argument)
        {
            context.shownName = name;
            option->apply (context, argument.fromFirstOccurrenceOf ("=", false, false));
        }
        else
        {
            // The value is the next argument. At the end of the list there is none, and the
            // message shows the form, e.g. "--rate needs a value: --rate HZ".
            if (++i >= arguments.size())
                throw UserError (name + " needs a value: " + name + " " + option->valueName);

            context.shownName = name;
            option->apply (context, arguments[i]);
        }
    }

    // Help, version and the preset list return before any check below, so "--help" works even on
    // an otherwise incomplete command line.
    if (options.showHelp || options.showVersion || options.listPresets)
        return options;

    // A batch skips the single-render checks and the format choice; checkBatchOptions covers what
    // the batch itself needs.
    if (options.batchFile)
    {
        checkBatchOptions (options);
        return options;
    }

    if (options.job.midiFile && ! options.job.notes.empty())
        throw UserError ("a MIDI file or --note, not both");

    // These run before the default output is filled in below, so they only see an -o the user
    // gave.
    requireInputFor (options, options.output.has_value(), "-o");
    requireInputFor (options, options.plot.has_value(), "--plot");
    requireInputFor (options, options.measureLoudness, "--loudness");

    // --save-patch with no input is a valid run that only writes the patch.
    if (! hasInput (options) && ! options.savePatch)
        throw UserError ("no MIDI file given (see --help)");

    // A --note run has no MIDI file name to derive an output from.
    if (! options.output && ! options.job.notes.empty())
        throw UserError ("--note needs an output: -o FILE");

    // song.mid gives song.wav in the same folder.
    if (options.job.midiFile && ! options.output)
        options.output = NamedFile (options.job.midiFile->withFileExtension ("wav"));

    // Runs after the default output is set, so a derived name that clashes with an input or
    // another output is caught too.
    checkFilesOfTheRun (options);

    // A run that only saves a patch has no output, and outputFormat stays null.
    if (options.output)
        chooseOutputFormat (options);

    if (options.plot)
        checkPlotName (*options.plot);

    return options;
}

bool applyJobOption (RenderOptions& options, const juce::String& name, const juce::String& text,
                     const juce::File& folder, const juce::String& shownName)
{
    // Each name here has a "--" entry in the option table, so the findOption call below finds one.
    // Options that name outputs, folders or the batch are not job options.
    static const juce::StringArray jobOptions { "note", "rate", "block", "channels", "format", "tail", "set", "preset", "patch" };

    if (! jobOptions.contains (name))
        return false;

    // The given folder takes the working folder's place, so a job's relative patch path is read
    // from it.
    Context context { options, folder, shownName };
    findOption ("--" + name)->apply (context, text);
    return true;
}

void chooseOutputFormat (RenderOptions& options)
{
    // The format is chosen first, because the bits per sample are chosen for it.
    options.outputFormat = &audioFileFormatFor (*options.output);
    options.bitsPerSample = bitsPerSampleFor (*options.outputFormat, options.askedBitsPerSample);
}

juce::String usageText (const juce::StringArray& parameterLines)
{
    // Examples in the parameters' own names: a value in its unit, a choice by its item.
    const auto cutoffExample = juce::String (ParamID::filterCutoff) + "=400";
    // Index 3 is the fourth waveform choice, written by its item name as --set takes it.
    const auto waveformExample = juce::String (ParamID::osc1Waveform) + "=" + ParamChoices::oscillatorWaveforms[3];

    // The defaults and thresholds shown come from RenderSettings and the tail constants, so the
    // help follows them when they change. The fade is shown in milliseconds: tailFadeSeconds times
    // 1000.
    return juce::String (R"(Usage: brulk-render song.mid [-o song.wav] [options]
       brulk-render --note START,LENGTH,KEY [--note ...] -o FILE [options]
       brulk-render --batch jobs.jsonl --out-dir DIR [-j N] [options]
       brulk-render --make-jobs [presets=all] [keys=36-48] [length=1] [velocity=100] > jobs.jsonl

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
      --note START,LENGTH,KEY[,VELOCITY]
                         plays a note instead of a MIDI file: start and length in seconds,
                         MIDI key, velocity (default 100); repeatable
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
      --batch FILE       renders the jobs of a batch file, one JSON object a line, e.g.
                         {"notes": [[0, 1, 36]], "preset": "Wobble", "output": "w36.wav"}
                         {"midi": "song.mid", "set": {"filter_cutoff": 400}, "rate": 44100}
                         keys: midi or notes ([start, length, key(, velocity)] each),
                         preset, patch (a file or a list), set (an object), rate, block,
                         channels, format, tail, output (default job-LINE.wav); files
                         read are taken from the batch file's folder. The options above
                         given with --batch apply to every job. A job that cannot be
                         rendered is reported with its line and the others go on (exit
                         status 1); DIR/summary.jsonl lists each job's output or error
      --out-dir DIR      the folder the batch's outputs are written in, and only there;
                         made with its parents if missing
      --make-jobs FIELD=VALUE...
                         writes a batch file's lines: a note of the length on each of the
                         keys (a range like 36-48, or a list) with each of the presets
                         ("all", or names with commas between), named PRESET-KEY.wav
  -j, --jobs N           jobs rendered at once (default: one per core)
  -q, --quiet            prints nothing but errors and warnings (and the loudness, if
                         asked for)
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
