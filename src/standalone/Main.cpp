#include "CommandLine.h"
#include "DisplayConnection.h"
#include "JackMessages.h"
#include "StandaloneApp.h"

#include <iostream>

// The application's own entry point: the command line is answered, and a mistake in it or a missing
// display told in one line, before the framework touches the display or the audio devices.
int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto options = readCommandLine (arguments, juce::File::getCurrentWorkingDirectory());
    const auto fails = [] (const juce::String& problem)
    {
        if (problem.isNotEmpty())
            std::cerr << problem << std::endl;

        return problem.isNotEmpty();
    };

    if (fails (options.error))
        return 1;

    if (options.help || options.version || options.listPresets)
    {
        std::cout << (options.help      ? helpText()
                      : options.version ? versionText() + "\n"
                                        : presetsText());
        return 0;
    }

    if (fails (soundProblem (options)) || fails (displayProblem()))
        return 1;

    if (! options.verbose)
        hideJackMessages();

    juce::JUCEApplicationBase::createInstance = &createStandaloneApp;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
