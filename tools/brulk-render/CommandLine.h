#pragma once

#include "OfflineRender.h"

#include <juce_core/juce_core.h>

#include <optional>

struct RenderOptions
{
    std::optional<juce::File> input, output, plot, savePatch;
    std::optional<juce::String> preset;
    juce::Array<juce::File> patches;
    juce::StringArray settings;
    RenderSettings render;
    int bitsPerSample = 24; // 32 is written as floating point
    bool quiet = false;
    bool measureLoudness = false;
    bool showHelp = false;
    bool showVersion = false;
    bool listPresets = false;
};

// Reads the arguments after the program name; relative paths are taken from the working folder.
// Throws a UserError for anything it cannot use.
RenderOptions parseCommandLine (const juce::StringArray& arguments, const juce::File& workingFolder);

// The help text; the parameter lines come from the instrument.
juce::String usageText (const juce::StringArray& parameterLines);
