#include "CommandLine.h"

#include <algorithm>

namespace
{
const juce::String command { "brulk-bass" };

struct Option
{
    const char* name;
    bool CommandLineOptions::*flag;
    const char* help;
};

const Option options[] = {
    { "--verbose", &CommandLineOptions::verbose, "also show what the JACK library prints while it looks for a server" },
    { "--help", &CommandLineOptions::help, "show this text and quit" },
    { "--version", &CommandLineOptions::version, "show the version and quit" },
};
} // namespace

CommandLineOptions parseCommandLine (const juce::StringArray& arguments)
{
    CommandLineOptions parsed;

    for (const auto& argument : arguments)
    {
        const auto* option = std::find_if (std::begin (options), std::end (options),
                                           [&] (const Option& o) { return argument == o.name; });

        if (option == std::end (options))
        {
            parsed.error = command + ": unknown argument '" + argument + "' (" + command + " --help lists the options)";
            return parsed;
        }

        parsed.*option->flag = true;
    }

    return parsed;
}

juce::String helpText()
{
    juce::String text;
    text << "Usage: " << command << " [--verbose]\n"
         << "       " << command << " --help | --version\n\n"
         << "Plays the " JucePlugin_Name " synthesizer in a window of its own, from the computer's MIDI inputs\n"
         << "through its audio output. The devices and the sound are remembered between runs.\n\n"
         << "Options:\n";

    for (const auto& option : options)
        text << "  " << juce::String (option.name).paddedRight (' ', 12) << option.help << "\n";

    return text;
}

juce::String versionText()
{
    return JucePlugin_Name " " JucePlugin_VersionString;
}
