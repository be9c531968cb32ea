/*
 * Table-driven checks of readCommandLine and soundProblem. The first case table fixes which flags
 * and values the parser accepts and the exact one-line error for anything else. The second checks
 * that a requested preset or patch is looked up, and that any failure is described in one line
 * before startup. Relative patch paths are resolved against workingFolder, so expected paths are
 * written in full.
 */
#include "standalone/CommandLine.h"

#include <gtest/gtest.h>

namespace
{
// It need not exist. A relative --patch value is joined onto it, so mine.xml becomes
// /home/player/sounds/mine.xml.
const juce::File workingFolder { "/home/player/sounds" };
} // namespace

TEST (CommandLine, TakesItsOptionsAndRefusesAnythingElse)
{
    // A null preset or patch means none is expected, and an empty error means the arguments were
    // accepted.
    struct Case { juce::StringArray arguments; bool help, version, verbose, list; const char* preset; const char* patch; const char* error; };
    // Both "--preset NAME" and "--preset=NAME" are accepted. When a second sound is refused, the
    // first one given is still kept, e.g. Wobble and a.xml.
    const Case cases[] = {
        { {}, false, false, false, false, nullptr, nullptr, "" },
        { { "--verbose" }, false, false, true, false, nullptr, nullptr, "" },
        { { "--help" }, true, false, false, false, nullptr, nullptr, "" },
        { { "--verbose", "--version" }, false, true, true, false, nullptr, nullptr, "" },
        { { "--list-presets" }, false, false, false, true, nullptr, nullptr, "" },
        { { "--preset", "brulk growl", "--verbose" }, false, false, true, false, "brulk growl", nullptr, "" },
        { { "--preset=Wobble" }, false, false, false, false, "Wobble", nullptr, "" },
        { { "--patch", "mine.xml" }, false, false, false, false, nullptr, "/home/player/sounds/mine.xml", "" },
        { { "--patch=/media/player/a b.vstpreset" }, false, false, false, false, nullptr, "/media/player/a b.vstpreset", "" },
        { { "--verbose", "-v" }, false, false, true, false, nullptr, nullptr,
          "brulk-bass: unknown argument '-v' (brulk-bass --help lists the options)" },
        { { "song.mid" }, false, false, false, false, nullptr, nullptr,
          "brulk-bass: unknown argument 'song.mid' (brulk-bass --help lists the options)" },
        { { "--preset" }, false, false, false, false, nullptr, nullptr, "brulk-bass: --preset needs a value: --preset NAME" },
        { { "--help=yes" }, false, false, false, false, nullptr, nullptr, "brulk-bass: --help takes no value" },
        { { "--preset", "Wobble", "--patch", "mine.xml" }, false, false, false, false, "Wobble", nullptr,
          "brulk-bass: one sound at a time: got --preset 'Wobble' and --patch '/home/player/sounds/mine.xml'" },
        { { "--patch", "a.xml", "--patch", "b.xml" }, false, false, false, false, nullptr, "/home/player/sounds/a.xml",
          "brulk-bass: one sound at a time: got --patch '/home/player/sounds/a.xml' and --patch '/home/player/sounds/b.xml'" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto options = readCommandLine (c.arguments, workingFolder);
        EXPECT_EQ (options.help, c.help);
        EXPECT_EQ (options.version, c.version);
        EXPECT_EQ (options.verbose, c.verbose);
        EXPECT_EQ (options.listPresets, c.list);
        // A placeholder for the absent case lets one comparison cover both an absent and a present
        // value.
        EXPECT_EQ (options.preset.value_or ("(none)"), c.preset != nullptr ? c.preset : "(none)");
        EXPECT_EQ (options.patch.has_value() ? options.patch->getFullPathName() : "(none)", c.patch != nullptr ? c.patch : "(none)");
        EXPECT_EQ (options.error, c.error);
    }
}

// The sound asked for is found, or refused in one line, before the application starts.
TEST (CommandLine, FindsTheSoundAskedForOrSaysWhatIsWrong)
{
    // Well-formed XML, but neither of the two accepted document kinds; the file is deleted when
    // the TemporaryFile goes out of scope.
    const juce::TemporaryFile notAPatch (".xml");
    ASSERT_TRUE (notAPatch.getFile().replaceWithText ("<SETTINGS/>"));
    const juce::TemporaryFile patch (".xml");
    ASSERT_TRUE (patch.getFile().replaceWithText (R"(<PARAMETERS><PARAM id="filter_cutoff" value="400"/></PARAMETERS>)"));
    const auto missing = workingFolder.getChildFile ("missing.xml");

    struct Case { juce::StringArray arguments; juce::String problem; };
    // Preset names match regardless of case and surrounding spaces; a misspelling lists the three
    // nearest names; a missing file is reported under its resolved path.
    const Case cases[] = {
        { {}, "" },
        { { "--preset", "  sQuElCh GLIDE " }, "" },
        { { "--patch", patch.getFile().getFullPathName() }, "" },
        { { "--preset", "wobbel" },
          "brulk-bass: no factory preset is called 'wobbel'; the nearest are 'Wobble', 'Saw Bass', 'Wood Pluck' (see --list-presets)" },
        { { "--patch", "missing.xml" }, "brulk-bass: cannot read patch '" + missing.getFullPathName() + "': no such file" },
        { { "--patch", notAPatch.getFile().getFullPathName() },
          "brulk-bass: cannot read patch '" + notAPatch.getFile().getFullPathName() + "': it is neither a PARAMETERS document nor a saved state" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto options = readCommandLine (c.arguments, workingFolder);
        // Asserted so that a parse error cannot pass for an empty problem.
        ASSERT_EQ (options.error, "");
        EXPECT_EQ (soundProblem (options), c.problem);
    }
}
