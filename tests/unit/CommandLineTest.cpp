#include "standalone/CommandLine.h"

#include <gtest/gtest.h>

TEST (CommandLine, TakesItsOptionsAndRefusesAnythingElse)
{
    struct Case { juce::StringArray arguments; bool help, version, verbose; const char* error; };
    const Case cases[] = {
        { {}, false, false, false, "" },
        { { "--verbose" }, false, false, true, "" },
        { { "--help" }, true, false, false, "" },
        { { "--verbose", "--version" }, false, true, true, "" },
        { { "--verbose", "-v" }, false, false, true, "brulk-bass: unknown argument '-v' (brulk-bass --help lists the options)" },
        { { "song.mid" }, false, false, false, "brulk-bass: unknown argument 'song.mid' (brulk-bass --help lists the options)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto options = parseCommandLine (c.arguments);
        EXPECT_EQ (options.help, c.help);
        EXPECT_EQ (options.version, c.version);
        EXPECT_EQ (options.verbose, c.verbose);
        EXPECT_EQ (options.error, c.error);
    }
}
