#pragma once

#include <juce_core/juce_core.h>

// What the application is asked on its command line.
struct CommandLineOptions
{
    bool help = false;
    bool version = false;
    bool verbose = false;   // the JACK library's messages on the terminal
    juce::String error;     // a mistake in the arguments, said in one line
};

CommandLineOptions parseCommandLine (const juce::StringArray& arguments);

juce::String helpText();
juce::String versionText();
