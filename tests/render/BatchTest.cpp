/*
 * Runs the render tool's batch mode as a child process and checks the files it writes, its
 * messages and its exit status. Each test gets a fresh temporary folder holding a copy of the
 * standard phrase, a patch dark.xml that sets filter_cutoff to 300, and an empty out folder.
 * writeJobs puts the JSON lines into jobs.jsonl there, and runBatch points --batch and --out-dir
 * at them. Relative names in a job resolve against that folder, as the expected messages for
 * gone.mid and out/read.wav show. filesIn lists a folder, so a test can prove what was written and
 * what was not.
 */
#include "RenderToolRun.h"
#include "render/TestMidi.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
class Batch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion here keeps the test body from running on a half-built folder.
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (out().createDirectory());
        ASSERT_TRUE (juce::File (BRULK_STANDARD_PHRASE).copyFileTo (folder.getChildFile ("phrase.mid")));
        folder.getChildFile ("dark.xml").replaceWithText ("<PARAMETERS>\n  <PARAM id=\"filter_cutoff\" value=\"300\"/>\n</PARAMETERS>\n", false, false, "\n");
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File out() const { return folder.getChildFile ("out"); }
    juce::String path (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }

    juce::File writeJobs (const juce::StringArray& lines) const
    {
        const auto file = folder.getChildFile ("jobs.jsonl");
        // Lines are joined with bare newlines and end with one, so the tool reads exactly one job
        // per given string; each call overwrites the same jobs.jsonl.
        file.replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, "\n");
        return file;
    }

    ToolRun runBatch (const juce::StringArray& lines, const juce::StringArray& extra = {}) const
    {
        // -q comes before the extra arguments, so a test can add -j without repeating the rest;
        // the tests show that -q still leaves errors and warnings on the output.
        juce::StringArray arguments { "--batch", writeJobs (lines).getFullPathName(), "--out-dir", out().getFullPathName(), "-q" };
        arguments.addArray (extra);
        return runTool (arguments);
    }

    juce::StringArray filesIn (const juce::File& where) const
    {
        juce::StringArray names;

        // Not recursive: only the folder's direct entries, including folders and links such as
        // out's "up".
        for (const auto& entry : juce::RangedDirectoryIterator (where, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        // Case-sensitive sort, so capitalised names come first: "Deep-Sub-36.wav" and
        // "Wobble-36.wav" precede "summary.jsonl".
        names.sort (false);
        return names;
    }

    // A name of its own, as tests run in parallel processes.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("brulk-batch-test-" + juce::Uuid().toString());
};

// Whether two files hold the same bytes, as cmp tells.
bool sameBytes (const juce::File& a, const juce::File& b)
{
    // cmp -s prints nothing and exits 0 only when the contents match.
    return verdictOf ({ "cmp", "-s", a.getFullPathName(), b.getFullPathName() }) == 0;
}
} // namespace

// Each job, rendered among others on two threads, gives the file it gives rendered alone on the
// command line: different presets, rates, block sizes, channels, formats, notes and MIDI files.
TEST_F (Batch, EveryOutputIsWhatItsJobGivesRenderedAlone)
{
    // job is the batch line and alone holds the command-line arguments expected to give the same
    // render; the pairs are spelled differently, "poly stab" against "Poly Stab", true against on,
    // the number 16 against the string "16", so the batch reader must treat these spellings as
    // equal.
    struct Case { juce::String job; juce::StringArray alone; };
    const Case cases[] = {
        { R"({"notes": [[0, 0.5, 36]], "preset": "Wobble", "format": "32f", "output": "wobble.wav"})",
          { "--note", "0,0.5,36", "--preset", "Wobble", "--format", "32f" } },
        { R"({"notes": [[0, 1, 40, 30], [0.5, 0.25, 52]], "preset": "poly stab", "rate": 44100, "block": 64, "output": "stab.wav"})",
          { "--note", "0,1,40,30", "--note", "0.5,0.25,52", "--preset", "Poly Stab", "--rate", "44100", "--block", "64" } },
        { R"({"midi": "phrase.mid", "preset": "Brulk Growl", "rate": 96000, "block": 1000, "channels": 1, "format": 16, "output": "growl.wav"})",
          { path ("phrase.mid"), "--preset", "Brulk Growl", "--rate", "96000", "--block", "1000", "--channels", "1", "--format", "16" } },
        { R"({"midi": "phrase.mid", "patch": ["dark.xml"], "set": {"osc1_waveform": "Square", "legato": true, "voice_mode": 1}, "tail": 0.3, "output": "dark.flac"})",
          { path ("phrase.mid"), "--patch", path ("dark.xml"), "--set", "osc1_waveform=Square", "--set", "legato=on", "--set", "voice_mode=1", "--tail", "0.3" } },
        { R"({"notes": [[0.1, 0.4, 33]], "preset": "Noise Edge", "output": "noise.wav"})",
          { "--note", "0.1,0.4,33", "--preset", "Noise Edge" } },
    };

    juce::StringArray jobs;

    for (const auto& c : cases)
        jobs.add (c.job);

    // Two threads, so jobs render side by side and any state shared between renders would show up
    // as differing bytes.
    const auto batch = runBatch (jobs, { "-j", "2" });
    ASSERT_EQ (batch.exitCode, 0) << batch.output;
    // With -q, a batch in which every job succeeds prints nothing.
    EXPECT_EQ (batch.output, "");

    const auto alone = folder.getChildFile ("alone");
    ASSERT_TRUE (alone.createDirectory());

    for (const auto& c : cases)
    {
        // Takes the text between "output": " and the next quote, so each job must spell that key
        // with exactly one space after the colon.
        const auto name = c.job.fromFirstOccurrenceOf ("\"output\": \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        SCOPED_TRACE (name);

        auto arguments = c.alone;
        // The single render writes into its own folder, so its file cannot overwrite the batch's
        // file.
        arguments.addArray ({ "-o", alone.getChildFile (name).getFullPathName(), "-q" });
        const auto single = runTool (arguments);
        ASSERT_EQ (single.exitCode, 0) << single.output;

        // Requiring more than 1000 bytes stops two empty or header-only files from passing the
        // byte comparison.
        EXPECT_GT (out().getChildFile (name).getSize(), 1000);
        EXPECT_TRUE (sameBytes (out().getChildFile (name), alone.getChildFile (name)));
    }
}

// A job that cannot be rendered is told with its line, in the summary and on the standard error;
// the others are written, and the exit status is 1.
TEST_F (Batch, ReportsEachBadJobWithItsLineAndRendersTheOthers)
{
    // A link named up inside the output folder, pointing back at the test folder, for the case
    // whose output goes through it.
    ASSERT_EQ (symlink (folder.getFullPathName().toRawUTF8(), out().getChildFile ("up").getFullPathName().toRawUTF8()), 0);
    // Any existing file will do here; it gives the 21st job an input that sits exactly where its
    // own output would be written.
    ASSERT_TRUE (folder.getChildFile ("phrase.mid").copyFileTo (out().getChildFile ("read.wav")));

    struct Case { juce::String job; juce::String error; };
    const Case cases[] = {
        { R"({"notes": [[0, 0.5, 36]]})", {} },
        { R"({"notes": [[0, 0.5, 36]], "output": "second.ogg"})", {} },
        { "{\"notes\": [[0, 0.5, 36]]", "not a JSON line: ',' expected at column 25" },
        { R"(["notes"])", "a job is a JSON object, got a list" },
        { R"({"midi": "gone.mid"})", "cannot read '" + path ("gone.mid") + "': no such file" },
        { R"({"notes": [[0, 0.5, 36]], "set": {"filter_cutof": 400}})", "unknown parameter 'filter_cutof' (did you mean 'filter_cutoff'?)" },
        { R"({"notes": [[0, 0.5, 36]], "set": {"filter_cutoff": 30000}})", "filter_cutoff=30000 is outside its range 20 to 20000" },
        { R"({"notes": [[0, 0.5, 36]], "rate": 5})", "rate takes a whole number from 8000 to 384000, got '5'" },
        { R"({"notes": [[0, 0.5, 36]], "rate": "48000"})", "rate takes a number, got a string" },
        { R"({"notes": [[0, 0.5, 36]], "sustain": 1})", "unknown key 'sustain' (keys: midi, notes, preset, patch, set, format, rate, block, channels, tail, output)" },
        { R"({"notes": [[0, 0.5, 200]]})", "a note has key 200; keys go from 0 to 127" },
        { R"({"notes": [[0, 0.5]]})", "a note takes START,LENGTH,KEY or START,LENGTH,KEY,VELOCITY (seconds, seconds, 0 to 127, 1 to 127), got '0,0.5'" },
        { R"({"midi": "phrase.mid", "notes": [[0, 0.5, 36]]})", "a job plays a MIDI file (\"midi\") or notes (\"notes\"), not both" },
        { R"({"preset": "Wobble"})", "a job needs something to play: a MIDI file (\"midi\") or notes (\"notes\")" },
        { R"({"notes": [[0, 0.5, 36]], "patch": "gone.xml"})", "cannot read patch '" + path ("gone.xml") + "': no such file" },
        { R"({"notes": [[0, 0.5, 36]], "format": "32f", "output": "a.flac"})", "FLAC files take --format 16 or 24, got 32f" },
        { R"({"notes": [[0, 0.5, 36]], "output": "/elsewhere/a.wav"})", "output '/elsewhere/a.wav' is not a name inside the output folder" },
        { R"({"notes": [[0, 0.5, 36]], "output": "x/../../a.wav"})", "output 'x/../../a.wav' has a '..' in it; outputs stay inside the output folder" },
        { R"({"notes": [[0, 0.5, 36]], "output": "up/a.wav"})", "output 'up/a.wav' leads outside the output folder through a link" },
        { R"({"notes": [[0, 0.5, 36]], "output": "second.ogg"})", "cannot write '" + out().getChildFile ("second.ogg").getFullPathName() + "': line 2 writes it" },
        { R"({"midi": "out/read.wav", "output": "read.wav"})", "cannot write '" + out().getChildFile ("read.wav").getFullPathName() + "': it is read by line 21" },
        { "{\"notes\": [[0, 0.5, 36]], \"output\": \"" + juce::String::repeatedString ("a", 1024 * 1024) + ".wav\"}", "the line is longer than 1024 kB" },
        { R"({"notes": [[0, 0.5, 36]], "rate": 44100.5})", "rate takes a whole number from 8000 to 384000, got '44100.5'" },
        { R"({"notes": []})", "notes lists no note; a note is [start, length, key] or [start, length, key, velocity]" },
    };

    juce::StringArray jobs, summary, messages;

    for (const auto& c : cases)
    {
        jobs.add (c.job);
        // Taken after the add, so it is the job's 1-based line in the file.
        const auto line = jobs.size();

        if (c.error.isEmpty())
            continue;

        // juce::JSON::toString quotes and escapes the message, which is the form the summary line
        // is expected to hold.
        summary.add ("{\"line\": " + juce::String (line) + ", \"error\": " + juce::JSON::toString (c.error) + "}");
        messages.add ("brulk-render: line " + juce::String (line) + ": " + c.error);
    }

    const auto run = runBatch (jobs);
    // The exit status is 1 when any job fails, even though the good jobs still render.
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (run.output, messages.joinIntoString ("\n") + "\n");

    juce::StringArray written;
    written.addLines (out().getChildFile ("summary.jsonl").loadFileAsString());
    written.removeEmptyStrings();
    // There is one summary line per job, failed jobs included.
    ASSERT_EQ (written.size(), (int) std::size (cases));
    // A job without "output" is named after its line, here job-1.wav; the seconds value varies, so
    // only the start of the line is compared.
    EXPECT_TRUE (written[0].startsWith (R"({"line": 1, "output": "job-1.wav", "seconds": )")) << written[0];
    EXPECT_TRUE (written[1].startsWith (R"({"line": 2, "output": "second.ogg", "seconds": )")) << written[1];
    // What remains are the error lines, in job order.
    written.removeRange (0, 2);
    EXPECT_EQ (written, summary);

    // Besides the two entries prepared above, only the two good jobs' files and the summary exist:
    // no rejected job wrote anything.
    EXPECT_EQ (filesIn (out()), juce::StringArray ({ "job-1.wav", "read.wav", "second.ogg", "summary.jsonl", "up" }));
    // Nothing escaped the output folder either: x/../../a.wav would resolve from out to the test
    // folder's a.wav, and up/a.wav would land there through the link.
    EXPECT_EQ (filesIn (folder), juce::StringArray ({ "dark.xml", "jobs.jsonl", "out", "phrase.mid" }));
}

TEST_F (Batch, RefusesABatchItCannotRunBeforeRenderingAnything)
{
    struct Case { const char* name; juce::StringArray arguments; juce::String message; };
    // /dev/zero never ends, so the tool must stop at its size limit instead of reading forever;
    // dark.xml blocks the output folder both as the folder itself and as its parent.
    const Case cases[] = {
        { "no output folder", { "--batch", path ("jobs.jsonl") }, "--batch needs an output folder: --out-dir DIR" },
        { "an output of its own", { "--batch", path ("jobs.jsonl"), "--out-dir", path ("out"), "-o", path ("x.wav") },
          "--batch takes the jobs' inputs and outputs from its file: no MIDI file, --note, -o, --plot, --save-patch or --loudness" },
        { "a file where the output folder's parent goes", { "--batch", path ("jobs.jsonl"), "--out-dir", path ("dark.xml/clips") },
          "cannot make output folder '" + path ("dark.xml/clips") + "': '" + path ("dark.xml") + "' is a file, not a folder" },
        { "a file where the output folder goes", { "--batch", path ("jobs.jsonl"), "--out-dir", path ("dark.xml") },
          "cannot make output folder '" + path ("dark.xml") + "': '" + path ("dark.xml") + "' is a file, not a folder" },
        { "missing batch file", { "--batch", path ("gone.jsonl"), "--out-dir", path ("out") }, "cannot read batch file '" + path ("gone.jsonl") + "': no such file" },
        { "endless batch file", { "--batch", "/dev/zero", "--out-dir", path ("out") }, "cannot read batch file '/dev/zero': it is larger than 256 MB; split it into several" },
        { "no threads", { "--batch", path ("jobs.jsonl"), "--out-dir", path ("out"), "-j", "0" }, "-j takes a whole number from 1 to 1024, got '0'" },
        { "two output folders", { "--batch", path ("jobs.jsonl"), "--out-dir", path ("out"), "--out-dir", path ("other") },
          "--out-dir given twice, for '" + path ("out") + "' and '" + path ("other") + "'; give it once" },
    };

    // A single valid job, so each failure below comes only from the arguments or the files they
    // name.
    writeJobs ({ R"({"notes": [[0, 0.5, 36]]})" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runTool (c.arguments);

        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.output, "brulk-render: " + c.message + "\n");
        // out was created empty by SetUp and stays empty even for runs that name it, so every
        // refusal happens before any file is written.
        EXPECT_EQ (filesIn (out()), juce::StringArray());
    }
}

// As mkdir -p does: the folder and its missing parents.
TEST_F (Batch, MakesTheOutputFolderAndItsParents)
{
    // Neither new nor clips exists yet.
    const auto clips = folder.getChildFile ("new/clips");
    const auto run = runTool ({ "--batch", writeJobs ({ R"({"notes": [[0, 0.5, 36]]})" }).getFullPathName(),
                                "--out-dir", clips.getFullPathName(), "-q" });

    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (filesIn (clips), juce::StringArray ({ "job-1.wav", "summary.jsonl" }));
}

// Some editors begin a UTF-8 file with a byte order mark.
TEST_F (Batch, ReadsABatchFileThatBeginsWithAByteOrderMark)
{
    // writeJobs saves the text as UTF-8, so U+FEFF becomes the bytes EF BB BF ahead of the brace.
    const auto run = runBatch ({ juce::String::charToString (0xfeff) + R"({"notes": [[0, 0.5, 36]], "output": "first.wav"})" });
    juce::MemoryBlock written;
    folder.getChildFile ("jobs.jsonl").loadFileAsData (written);
    // Proves the mark really reached the file, so the test cannot pass because the mark was
    // dropped when writing.
    ASSERT_EQ (std::string (static_cast<const char*> (written.getData()), 4), "\xef\xbb\xbf{");

    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (filesIn (out()), juce::StringArray ({ "first.wav", "summary.jsonl" }));
}

// A MIDI file without notes renders silence, as asked, with a warning in its line of the summary
// and on the standard error.
TEST_F (Batch, WarnsOfAMidiFileWithoutNotes)
{
    const auto empty = RawMidi::file (1, 1, RawMidi::track (RawMidi::endOnly));
    // A MIDI file holding no note events, built in memory.
    folder.getChildFile ("empty.mid").replaceWithData (empty.getData(), empty.getSize());

    const auto run = runBatch ({ R"({"midi": "empty.mid"})" });
    const auto warning = "'" + path ("empty.mid") + "' holds no notes: the render is silent";

    EXPECT_EQ (run.exitCode, 0);
    // A warning carries the same line prefix as an error, with "warning: " after it, yet the exit
    // status stays 0.
    EXPECT_EQ (run.output, "brulk-render: line 1: warning: " + warning + "\n");
    const auto summary = out().getChildFile ("summary.jsonl").loadFileAsString();
    EXPECT_TRUE (summary.startsWith (R"({"line": 1, "output": "job-1.wav", "seconds": )")) << summary;
    // The warning is the last field of the job's summary line, JSON-quoted.
    EXPECT_TRUE (summary.endsWith (", \"warning\": " + juce::JSON::toString (warning) + "}\n")) << summary;
}

TEST_F (Batch, MakesJobsOfPresetsAndKeysThatRender)
{
    juce::ChildProcess maker;
    // Started directly rather than through runTool, so that only standard output is captured and
    // the lines can be fed back in as a batch.
    ASSERT_TRUE (maker.start (juce::StringArray { BRULK_RENDER_TOOL, "--make-jobs", "presets=wobble,Deep Sub", "keys=36-37,40", "length=0.5" },
                              juce::ChildProcess::wantStdOut));
    const auto lines = maker.readAllProcessOutput();
    ASSERT_TRUE (maker.waitForProcessToFinish (60000));
    EXPECT_EQ (maker.getExitCode(), 0u);

    // Presets form the outer loop and keys the inner one; the range 36-37 expands to 36 and 37;
    // names take the factory spelling ("wobble" becomes "Wobble") with spaces turned to hyphens in
    // file names; the velocity, not given, comes out as 100.
    EXPECT_EQ (lines, R"({"notes": [[0, 0.5, 36, 100]], "preset": "Wobble", "output": "Wobble-36.wav"}
{"notes": [[0, 0.5, 37, 100]], "preset": "Wobble", "output": "Wobble-37.wav"}
{"notes": [[0, 0.5, 40, 100]], "preset": "Wobble", "output": "Wobble-40.wav"}
{"notes": [[0, 0.5, 36, 100]], "preset": "Deep Sub", "output": "Deep-Sub-36.wav"}
{"notes": [[0, 0.5, 37, 100]], "preset": "Deep Sub", "output": "Deep-Sub-37.wav"}
{"notes": [[0, 0.5, 40, 100]], "preset": "Deep Sub", "output": "Deep-Sub-40.wav"}
)");

    juce::StringArray jobs;
    // trimEnd drops the final newline, which would otherwise add an empty job line.
    jobs.addLines (lines.trimEnd());
    const auto run = runBatch (jobs);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (filesIn (out()), juce::StringArray ({ "Deep-Sub-36.wav", "Deep-Sub-37.wav", "Deep-Sub-40.wav",
                                                     "Wobble-36.wav", "Wobble-37.wav", "Wobble-40.wav", "summary.jsonl" }));

    struct Case { juce::StringArray fields; juce::String message; };
    // keys=36-200 is refused at 128, the first key out of range. The duplicate checks ignore case
    // for presets and also catch keys inside ranges, such as 38 within 36-40.
    const Case mistakes[] = {
        { { "keys=36-200" }, "a note has key 128; keys go from 0 to 127" },
        { { "presets=Wobbel" }, "no factory preset is called 'Wobbel'; the nearest are 'Wobble', 'Saw Bass', 'Wood Pluck' (see --list-presets)" },
        { { "length=long" }, "length takes a number, got 'long'" },
        { { "colour=red" }, "--make-jobs takes presets=, keys=, length= and velocity=, got 'colour=red'" },
        { { "keys=60-36" }, "keys=60-36 runs downwards; write the lower key first, as keys=36-60" },
        { { "keys=" }, "keys= names no key; write keys=36-48 or keys=36,40,43" },
        { { "presets=" }, "presets= names no preset; write presets=all or names with commas between" },
        { { "keys=36,36" }, "keys= names key 36 twice; each key's job writes one file" },
        { { "keys=36-40,38" }, "keys= names key 38 twice; each key's job writes one file" },
        { { "presets=wobble,Deep Sub,WOBBLE" }, "presets= names 'Wobble' twice; each preset's job writes one file a key" },
    };

    for (const auto& c : mistakes)
    {
        juce::StringArray arguments { "--make-jobs" };
        arguments.addArray (c.fields);
        const auto refused = runTool (arguments);

        EXPECT_EQ (refused.exitCode, 1);
        EXPECT_EQ (refused.output, "brulk-render: " + c.message + "\n");
    }
}

// Termination stops every render at once and ends the program as the signal does, once each partial
// file is removed; a job waiting for its input (a FIFO nobody writes to) does not hold it up.
TEST_F (Batch, TerminationStopsEveryJobAndLeavesNoPartialFile)
{
    // Opening a FIFO for reading blocks until a writer appears, and none ever does.
    ASSERT_EQ (mkfifo (path ("fifo.mid").toRawUTF8(), 0600), 0);
    // Notes 3000 seconds long keep both renders busy long after the signal arrives.
    writeJobs ({ R"({"notes": [[0, 3000, 36]], "tail": 0})", R"({"midi": "fifo.mid"})", R"({"notes": [[0, 3000, 40]], "tail": 0})" });

    // timeout sends TERM after one second, and KILL twenty seconds later if the tool is still
    // running. --preserve-status makes timeout's status the tool's own, so 128 plus SIGTERM shows
    // the tool was ended by TERM and not by KILL; -j 3 lets all three jobs start together.
    const auto status = verdictOf ({ "timeout", "--preserve-status", "-s", "TERM", "-k", "20", "1", BRULK_RENDER_TOOL,
                                     "--batch", path ("jobs.jsonl"), "--out-dir", out().getFullPathName(), "-j", "3" });

    EXPECT_EQ (status, 128 + SIGTERM);
    // Not even summary.jsonl remains.
    EXPECT_EQ (filesIn (out()), juce::StringArray());
}
