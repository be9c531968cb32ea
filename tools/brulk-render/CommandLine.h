#pragma once

#include "AudioFileFormat.h"
#include "NamedFile.h"
#include "OfflineRender.h"

#include <juce_core/juce_core.h>

#include <optional>

struct RenderOptions
{
    std::optional<juce::File> input;
    std::optional<NamedFile> output, plot, savePatch;
    std::optional<juce::String> preset;
    juce::Array<juce::File> patches;
    juce::StringArray settings;
    RenderSettings render;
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

// The help text; the parameter lines come from the instrument.
juce::String usageText (const juce::StringArray& parameterLines);
