#pragma once

#include "AudioFileFormat.h"
#include "NamedFile.h"
#include "RenderJob.h"

#include <juce_core/juce_core.h>

#include <optional>

struct RenderOptions
{
    RenderJob job; // its MIDI file or notes are the input
    std::optional<NamedFile> output, plot, savePatch;
    std::optional<juce::File> batchFile, outFolder; // --batch: the jobs, and where they write
    int numThreads = 0;                             // for a batch; 0 for every core
    std::optional<int> askedBitsPerSample; // --format
    const AudioFileFormat* outputFormat = nullptr; // with an output, the format its name asks for
    int bitsPerSample = 0;                         // and the bits it stores (32 is floating point)
    bool quiet = false;
    bool measureLoudness = false;
    bool showHelp = false;
    bool showVersion = false;
    bool listPresets = false;
};

// Reads the arguments after the program name; relative paths are taken from the working folder.
// Throws a UserError for anything it cannot use, and for an output that would overwrite a file the
// run reads or another output (through links, ".." and hard links).
RenderOptions parseCommandLine (const juce::StringArray& arguments, const juce::File& workingFolder);

// Sets one of the options a job of a batch takes, named as on the command line without the dashes
// ("rate", "block", "channels", "format", "tail", "set", "preset", "patch"), from its text; a relative
// patch path is taken from the folder. Messages name the option as shownName. Returns false for a
// name that is not one of these; throws a UserError for a value it cannot use.
bool applyJobOption (RenderOptions& options, const juce::String& name, const juce::String& text,
                     const juce::File& folder, const juce::String& shownName);

// Chooses the output's format from its name, and the bits per sample from --format or the format's
// default. Throws a UserError when the format cannot store what was asked for.
void chooseOutputFormat (RenderOptions& options);

// The help text; the parameter lines come from the instrument.
juce::String usageText (const juce::StringArray& parameterLines);
