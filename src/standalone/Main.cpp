#include "CommandLine.h"
#include "DisplayConnection.h"
#include "JackMessages.h"
#include "StandaloneApp.h"

#include <iostream>

// The application's own entry point: the command line is answered, and a missing display told in
// one line, before the framework touches the display or the audio devices.
int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto options = parseCommandLine (arguments);

    if (options.error.isNotEmpty())
    {
        std::cerr << options.error << std::endl;
        return 2;
    }

    if (options.help || options.version)
    {
        std::cout << (options.help ? helpText() : versionText() + "\n");
        return 0;
    }

    if (const auto problem = displayProblem(); problem.isNotEmpty())
    {
        std::cerr << problem << std::endl;
        return 1;
    }

    if (! options.verbose)
        hideJackMessages();

    juce::JUCEApplicationBase::createInstance = &createStandaloneApp;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
