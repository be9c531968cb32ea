/*
 * Tests loadPatch and patchDocument on files in the temp directory. A hand-written XML patch is
 * checked entry by entry, and a mistake is reported with its line. A binary block as a host saves
 * it is restored by the instrument's own rules, and the patch written afterwards must load back to
 * the same text. All of a test's cases write over one uniquely named file and share the fixture's
 * processor, so each refused patch is checked to leave that processor's saved state unchanged.
 */
#include "PatchFile.h"
#include "UserError.h"

#include <gtest/gtest.h>

namespace
{
class PatchFile : public ::testing::Test
{
protected:
    // Removes the single file this test's writes reuse, so temp files do not pile up across runs.
    void TearDown() override { file.deleteFile(); }

    juce::File write (const juce::String& text) const
    {
        // Written without a byte-order mark and with plain newlines, so the line numbers in the
        // messages match the text as written here.
        file.replaceWithText (text, false, false, "\n");
        return file;
    }

    juce::File write (const juce::MemoryBlock& data) const
    {
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    }

    float raw (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // A fresh Uuid per fixture keeps tests that run side by side from writing to each other's
    // file.
    juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("brulk-patch-test-" + juce::Uuid().toString() + ".xml");
    BrulkBassAudioProcessor processor;
};

juce::String patch (const juce::String& entries)
{
    return "<PARAMETERS>\n" + entries + "</PARAMETERS>\n";
}
} // namespace

// A patch a person wrote is read as strictly as a setting, and a mistake names its line.
TEST_F (PatchFile, AWrittenMistakeIsRefusedWithItsLineAndChangesNothing)
{
    struct Case { const char* name; juce::String text; juce::String message; };
    const Case cases[] = {
        { "misspelt identifier", patch ("  <PARAM id=\"filter_cutof\" value=\"400\"/>\n"),
          "line 2: unknown parameter 'filter_cutof' (did you mean 'filter_cutoff'?)" },
        { "value out of range", patch ("  <PARAM id=\"osc1_level\" value=\"0.5\"/>\n  <PARAM id=\"filter_cutoff\" value=\"90000\"/>\n"),
          "line 3: filter_cutoff=90000 is outside its range 20 to 20000" },
        { "name of no item", patch ("  <PARAM id=\"osc1_waveform\" value=\"Squar\"/>\n"),
          "line 2: osc1_waveform takes 0 Sine, 1 Triangle, 2 Saw, 3 Square, 4 Pulse (a name or its number), got 'Squar'"
          " (did you mean 'Square'?)" },
        { "value that is no number", patch ("  <PARAM id=\"amp_decay\" value=\"0.3s\"/>\n"),
          "line 2: amp_decay takes numbers from 0.001 to 5 seconds, got '0.3s'" },
        { "misspelt attribute", patch ("  <PARAM id=\"amp_decay\" valeu=\"0.3\"/>\n"),
          "line 2: unknown attribute 'valeu' (did you mean 'value'?)" },
        { "other element", patch ("  <PARM id=\"amp_decay\" value=\"0.3\"/>\n"),
          "line 2: unknown element <PARM>; a patch holds <PARAM> elements" },
        { "element inside an entry", patch ("  <PARAM id=\"amp_decay\" value=\"0.3\">\n    <PARAM id=\"legato\"/>\n  </PARAM>\n"),
          "line 2: a <PARAM> holds no elements" },
        { "entry without an id", patch ("  <PARAM value=\"0.3\"/>\n"), "line 2: a <PARAM> without an id" },
        { "parameter set twice", patch ("  <PARAM id=\"legato\" value=\"on\"/>\n  <PARAM id=\"amp_decay\" value=\"0.3\"/>\n"
                                        "  <PARAM id=\"legato\" value=\"off\"/>\n"),
          "line 4: legato is set twice, first on line 2" },
        { "lines before the declaration", "\n\n<?xml version=\"1.0\"?>\n" + patch ("  <PARAM id=\"voice_count\" value=\"17\"/>\n"),
          "line 5: voice_count=17 is outside its range 1 to 16" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock before, after;
        // The processor is shared across cases, so its state is taken anew before each attempt; a
        // patch applied only in part would show as a difference afterwards.
        processor.getStateInformation (before);

        try
        {
            loadPatch (processor, write (c.text));
            ADD_FAILURE() << "accepted";
        }
        catch (const UserError& error)
        {
            // Every message starts with the file's full path, so the path itself has to match as
            // well.
            EXPECT_EQ (juce::String (error.what()), "cannot read patch '" + file.getFullPathName() + "': " + c.message);
        }

        processor.getStateInformation (after);
        EXPECT_EQ (after, before);
    }
}

TEST_F (PatchFile, AWrittenPatchTakesNamesAndLeavesWhatItDoesNotName)
{
    // Sets a normalised value of 0.75; raw then reads it back in the parameter's own units,
    // whatever those are.
    processor.parameters.getParameter ("amp_release")->setValueNotifyingHost (0.75f);
    const auto release = raw ("amp_release");

    // The root element may carry attributes of its own. Item names are read without regard to
    // case, spaces around a value are trimmed, and an entry with no value resets its parameter to
    // the default, which for osc2_fine is -7.
    loadPatch (processor, write ("<PARAMETERS category=\"Sub\" description=\"A preset file's own attributes.\">\n"
                                 "  <PARAM id=\"osc1_waveform\" value=\"Square\"/>\n"
                                 "  <PARAM id=\"lfo_destination\" value=\"osc 2 pitch\"/>\n"
                                 "  <PARAM id=\"legato\" value=\"yes\"/>\n"
                                 "  <PARAM id=\"filter_cutoff\" value=\" 400 \"/>\n"
                                 "  <PARAM id=\"osc2_fine\"/>\n"
                                 "</PARAMETERS>\n"));

    EXPECT_EQ (raw ("osc1_waveform"), 3.0f);
    EXPECT_EQ (raw ("lfo_destination"), 5.0f);
    EXPECT_EQ (raw ("legato"), 1.0f);
    EXPECT_NEAR (raw ("filter_cutoff"), 400.0f, 0.01f);
    EXPECT_EQ (raw ("osc2_fine"), -7.0f) << "an entry without a value gives the default";
    EXPECT_EQ (raw ("amp_release"), release) << "a parameter the patch does not name keeps its value";
}

// What a host saved is restored as the instrument restores it, and the patch written afterwards
// holds the instrument's parameters only, each in range.
TEST_F (PatchFile, AHostsStateKeepsTheRestoreRulesAndSavesCleanly)
{
    // A host's block may hold what a hand-written patch may not, a value beyond the range and an
    // unknown id. Loading it raises no error, clamps 90000 to 20000, and the unknown 'bogus' does
    // not reach the saved patch.
    const juce::String state ("<PARAMETERS><PARAM id=\"filter_cutoff\" value=\"90000\"/><PARAM id=\"bogus\" value=\"3\"/>"
                              "<PARAM id=\"legato\" value=\"1\"/></PARAMETERS>");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (state), block);

    loadPatch (processor, write (block));

    EXPECT_EQ (raw ("filter_cutoff"), 20000.0f);
    EXPECT_EQ (raw ("legato"), 1.0f);

    const auto saved = patchDocument (processor);
    EXPECT_FALSE (saved.contains ("bogus")) << saved;
    EXPECT_TRUE (saved.contains ("<PARAM id=\"filter_cutoff\" value=\"20000.0\"/>")) << saved;

    BrulkBassAudioProcessor reloaded;
    loadPatch (reloaded, write (saved));
    // Writing, loading and writing again must give identical text, so the writer and the reader
    // agree on every parameter.
    EXPECT_EQ (patchDocument (reloaded), saved);
}
