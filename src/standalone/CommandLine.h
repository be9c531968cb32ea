#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What the application is asked on its command line.
struct CommandLineOptions
{
    bool help = false;
    bool version = false;
    bool verbose = false;                 // the JACK library's messages on the terminal
    bool listPresets = false;
    std::optional<juce::String> preset;   // the factory preset to start with, by name
    std::optional<juce::File> patch;      // or the patch file
    juce::String error;                   // a mistake in the arguments, said in one line
};

// Reads the arguments after the program's name; a relative path is taken from the working folder.
CommandLineOptions readCommandLine (const juce::StringArray& arguments, const juce::File& workingFolder);

// What is wrong with the sound asked for, in one line: a preset name that none has (with the
// nearest names), a patch file that cannot be read as a patch. Empty when nothing is.
juce::String soundProblem (const CommandLineOptions& options);

juce::String helpText();
juce::String versionText();
juce::String presetsText();   // one line per factory preset
