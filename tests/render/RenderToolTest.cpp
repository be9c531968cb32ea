/*
 * Runs the render tool end to end, through runTool or as a child process, and checks what it
 * writes and what it says. Each test works in a fresh temporary folder that the fixture creates
 * and removes, writes its MIDI files and patches there, and compares the results with a direct
 * drive of the instrument, with each other, or with the folder's listing before the run. Runs that
 * fail must print one message line prefixed with the tool's name and leave the folder as it was;
 * runs that succeed are checked for their formats, links, FIFOs, standard output, leftover files,
 * signals and names in any script.
 */
#include "FactoryPresets.h"
#include "JsonLine.h"
#include "LoudnessMeter.h"
#include "OfflineRender.h"
#include "PatchFile.h"
#include "PluginProcessor.h"
#include "RenderToolRun.h"
#include "render/TestMidi.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
 #include <sys/sysmacros.h>
#endif

namespace
{
// One note: on at a quarter note's half, off a quarter later, at 120 bpm and 480 ticks per quarter.
constexpr int noteOnSample = 12000, noteOffSample = 36000;
constexpr double sampleRate = 48000.0;
// The block size both the tool and the direct drive use, so their blocks divide the note at the
// same samples.
constexpr int blockSize = 512;

// Ticks 240 and 720 at 480 per quarter and 120 bpm are 0.25 s and 0.75 s, samples 12000 and 36000,
// as noteOnSample and noteOffSample say.
MidiFileBuilder oneNote()
{
    MidiFileBuilder builder (1);
    builder.add (0, 240, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100))
           .add (0, 720, juce::MidiMessage::noteOff (1, 40));
    return builder;
}

// A sound file as the framework's readers see it; bits per sample 0 for a format that has none.
juce::AudioBuffer<float> readAudio (const juce::File& file, unsigned int expectedBits)
{
    // The framework's built-in readers, so WAV, FLAC and Ogg files can all be read back.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Read by their content, as a name may have no extension.
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file.createInputStream()));

    // A file no reader recognises fails the test and gives an empty buffer.
    EXPECT_NE (reader, nullptr) << file.getFileName();

    if (reader == nullptr)
        return {};

    EXPECT_EQ (reader->sampleRate, sampleRate);

    if (expectedBits != 0)
        EXPECT_EQ (reader->bitsPerSample, expectedBits);

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Every sample from the start; the two trues fill the left and right channels from the file's
    // own.
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// What the instrument gives when a host plays the one note to it in blocks of the same size.
juce::AudioBuffer<float> oneNoteDrivenDirectly (int numSamples)
{
    // A fresh instrument prepared as a host prepares it for offline rendering, at the tool's rate
    // and block size.
    BrulkBassAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> result (2, numSamples);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // Each block carries only the events whose sample falls inside it, at their offset: the
    // note-on at 12000 lands in the block from 11776, at offset 224.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        midi.clear();

        for (auto [position, message] : { std::pair { noteOnSample, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100) },
                                          { noteOffSample, juce::MidiMessage::noteOff (1, 40) } })
            if (position >= start && position < start + blockSize)
                midi.addEvent (message, position - start);

        processor.processBlock (block, midi);

        // The last block can reach past numSamples, so only the part that fits is copied.
        for (int channel = 0; channel < 2; ++channel)
            result.copyFrom (channel, start, block, channel, 0, std::min (blockSize, numSamples - start));
    }

    return result;
}

// Each test gets an empty folder of its own, created before it and removed with all its contents
// after.
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // The full path of a name in the test's folder, as the tool is given it.
    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

    // Replaces any file of that name, so a test can rewrite its inputs.
    juce::File write (const char* name, const juce::MemoryBlock& content) const
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (content.getData(), content.getSize());
        return file;
    }

    juce::File write (const char* name, const juce::String& text) const
    {
        return write (name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    // Hidden files included, so a left-over temporary file shows.
    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (folder));

        // Case-sensitive sort, so two listings of the same names compare equal.
        names.sort (false);
        return names;
    }

    // Each entry's name, kind and node, hidden ones included: a file made, removed or replaced
    // (even under the same name) shows.
    juce::StringArray nodesInFolder() const
    {
        juce::StringArray nodes;

        for (const auto& name : filesInFolder())
        {
            struct stat status {};
            // lstat describes a link itself rather than its target, so turning a link into a file,
            // or replacing a file under the same name, changes the kind or the node number.
            lstat (folder.getChildFile (name).getFullPathName().toRawUTF8(), &status);
            nodes.add (name + " " + juce::String ((int) (status.st_mode & S_IFMT)) + " " + juce::String ((juce::int64) status.st_ino));
        }

        return nodes;
    }

    // A name of its own, as tests run in parallel processes.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("brulk-render-test-" + juce::Uuid().toString());
};

// A file's bytes, following links.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// The tool run with only its standard output captured, byte for byte; what it says on the
// standard error goes to the test's.
juce::MemoryBlock standardOutputOf (const juce::StringArray& arguments)
{
    juce::StringArray command { BRULK_RENDER_TOOL };
    command.addArray (arguments);
    juce::ChildProcess process;
    juce::MemoryOutputStream out;

    // Only the standard output is captured; a tool that cannot start gives an empty block, which
    // the comparison then rejects.
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};

    char buffer[4096];

    // Reads until the process closes its output, then waits up to a minute for it to end before
    // its exit code is checked.
    for (int numRead; (numRead = process.readProcessOutput (buffer, sizeof (buffer))) > 0;)
        out.write (buffer, (size_t) numRead);

    process.waitForProcessToFinish (60000);
    EXPECT_EQ (process.getExitCode(), 0u);
    return out.getMemoryBlock();
}

// What is written into a FIFO while the work runs. The reader never waits for a writer, so a
// writer that never comes fails the test rather than hanging it.
juce::MemoryBlock readFifoWhile (const juce::String& fifo, const std::function<void()>& work)
{
    // With O_NONBLOCK the open returns at once though no writer has the FIFO open yet; a blocking
    // open would wait here for the tool that only starts later.
    const auto input = open (fifo.toRawUTF8(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE (input, 0);
    std::atomic<bool> done { false };
    juce::MemoryOutputStream received;

    // The reader drains the FIFO while the work runs, since a writer stalls once the pipe is full
    // and the tool would never finish.
    std::thread reader ([&]
    {
        char buffer[4096];
        auto finished = false;

        while (! finished)
        {
            // done is read before the drain, so after the work has ended one more full drain runs
            // before the loop stops; reading it after the drain could lose what the tool wrote
            // last.
            finished = done; // what the pipe still holds after the work is read too
            ssize_t numRead;

            // read gives 0 while no writer is attached and -1 while an open pipe is empty; either
            // way the loop sleeps a millisecond and tries again.
            while ((numRead = read (input, buffer, sizeof (buffer))) > 0)
                received.write (buffer, (size_t) numRead);

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    work();
    done = true;
    reader.join();
    close (input);
    return received.getMemoryBlock();
}
} // namespace

// Rendered with the same block size, the tool's output must equal, sample for sample, what the
// instrument gives when driven directly, up to the fade at the end.
TEST_F (RenderTool, TheWavHoldsWhatTheInstrumentGivesDrivenDirectly)
{
    write ("note.mid", oneNote().bytes (0));

    // --tail 0.5 at 48 kHz adds 24000 samples after the note-off at 36000, 60000 in all; --quiet
    // keeps the run from printing anything.
    const auto run = runTool ({ path ("note.mid"), "-o", path ("note.wav"), "--format", "32f", "--tail", "0.5",
                                "--block", juce::String (blockSize), "--plot", path ("note.png"), "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "");

    // The release still sounds when the tail's half second has passed, so its last samples fade.
    const auto rendered = readAudio (folder.getChildFile ("note.wav"), 32);
    ASSERT_EQ (rendered.getNumChannels(), 2);
    ASSERT_EQ (rendered.getNumSamples(), noteOffSample + (int) (0.5 * sampleRate));

    const auto direct = oneNoteDrivenDirectly (rendered.getNumSamples());
    // The tool's own fade length, tailFadeSeconds, in samples.
    const auto fadeLength = (int) std::llround (tailFadeSeconds * sampleRate);
    const auto fadeStart = rendered.getNumSamples() - fadeLength;
    auto differences = 0;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
        {
            const auto gain = i < fadeStart ? 1.0f : 1.0f - (float) (i - fadeStart) / (float) fadeLength;
            const auto expected = direct.getSample (channel, i) * gain;
            // Before the fade the samples must be equal to the bit; within it a difference below
            // 1e-7 is allowed.
            const auto matches = i < fadeStart ? rendered.getSample (channel, i) == expected
                                               : std::abs (rendered.getSample (channel, i) - expected) < 1.0e-7f;

            // Every difference is counted but only the first is reported, so a shifted render does
            // not flood the log.
            if (! matches && differences++ == 0)
                ADD_FAILURE() << "first difference at channel " << channel << ", sample " << i << ": "
                              << rendered.getSample (channel, i) << " against " << expected;
        }

    EXPECT_EQ (differences, 0);

    const auto plot = juce::ImageFileFormat::loadFrom (folder.getChildFile ("note.png"));
    EXPECT_EQ (plot.getWidth(), 1200);
    EXPECT_EQ (plot.getHeight(), 720);
}

// Each bad argument or input must give a nonzero exit and exactly one message line, and the folder
// must list the same entries as before, so no output and no temporary file is left.
TEST_F (RenderTool, BadInputFailsWithOneLineNamingTheProblemAndWritesNothing)
{
    write ("note.mid", oneNote().bytes (0));
    write ("text.mid", juce::String ("these are not notes"));
    write ("other.xml", juce::String ("<OTHER><PARAM id=\"osc1_level\" value=\"0.5\"/></OTHER>"));
    write ("broken.xml", juce::String ("<PARAMETERS>\n<PARAM id=\"osc1_level\" value=\"0.5\"></PARAMETERS>"));
    write ("misspelt.xml", juce::String ("<PARAMETERS>\n  <PARAM id=\"filter_cutof\" value=\"400\"/>\n</PARAMETERS>\n"));
    write ("many.mid", RawMidi::file (1, 65535, RawMidi::track (RawMidi::oneNote)));
    write ("long meta.mid", RawMidi::file (1, 1, RawMidi::track (RawMidi::oneNote.substr (0, 4) + std::string ("\x00\xff\x01\x7f" "ab", 6))));
    ASSERT_TRUE (folder.getChildFile ("patches").createDirectory());
    // The listing each run is compared with, taken once every input exists.
    const auto inputs = filesInFolder();

    struct Case { const char* name; juce::StringArray arguments; juce::String message; };
    // Paths are quoted back as given, so each expected message is built from path(); a misspelt
    // parameter name gets the nearest real one as a suggestion, and a name with nothing close to
    // it is told so.
    const Case cases[] = {
        { "missing input", { path ("gone.mid"), "-o", path ("out.wav") }, "cannot read '" + path ("gone.mid") + "': no such file" },
        { "input that is not MIDI", { path ("text.mid"), "-o", path ("out.wav") }, "'" + path ("text.mid") + "' is not a Standard MIDI File" },
        { "unknown parameter", { path ("note.mid"), "-o", path ("out.wav"), "--set", "filter_cutof=400" },
          "unknown parameter 'filter_cutof' (did you mean 'filter_cutoff'?)" },
        { "value out of range", { path ("note.mid"), "-o", path ("out.wav"), "--set", "filter_cutoff=30000" },
          "filter_cutoff=30000 is outside its range 20 to 20000" },
        { "patch of another kind", { path ("note.mid"), "-o", path ("out.wav"), "--patch", path ("other.xml") },
          "cannot read patch '" + path ("other.xml") + "': it is neither a PARAMETERS document nor a saved state" },
        { "patch that is not well-formed", { path ("note.mid"), "-o", path ("out.wav"), "--patch", path ("broken.xml") },
          "cannot read patch '" + path ("broken.xml") + "': line 2: mismatched tag" },
        { "patch with a misspelt parameter", { path ("note.mid"), "-o", path ("out.wav"), "--patch", path ("misspelt.xml") },
          "cannot read patch '" + path ("misspelt.xml") + "': line 2: unknown parameter 'filter_cutof' (did you mean 'filter_cutoff'?)" },
        { "patch that is not there", { path ("note.mid"), "-o", path ("out.wav"), "--patch", path ("gone.xml") },
          "cannot read patch '" + path ("gone.xml") + "': no such file" },
        { "output folder missing", { path ("note.mid"), "-o", path ("nowhere/out.wav") },
          "output folder '" + path ("nowhere") + "' does not exist" },
        { "plot folder missing", { path ("note.mid"), "-o", path ("out.wav"), "--plot", path ("nowhere/out.png") },
          "output folder '" + path ("nowhere") + "' does not exist" },
        { "patch folder missing", { path ("note.mid"), "-o", path ("out.wav"), "--save-patch", path ("nowhere/p.xml") },
          "output folder '" + path ("nowhere") + "' does not exist" },
        { "MIDI file declaring more tracks than it holds", { path ("many.mid"), "-o", path ("out.wav") },
          "'" + path ("many.mid") + "' is damaged: its header declares 65535 tracks, but it holds 1" },
        { "MIDI file with a meta event longer than its track", { path ("long meta.mid"), "-o", path ("out.wav") },
          "'" + path ("long meta.mid") + "' is damaged: track 1, event 2: a meta event of 127 bytes runs past the track's end" },
        { "folder as the MIDI file", { path ("patches"), "-o", path ("out.wav") }, "cannot read '" + path ("patches") + "': it is a folder" },
        { "folder as a patch", { path ("note.mid"), "-o", path ("out.wav"), "--patch", path ("patches") },
          "cannot read patch '" + path ("patches") + "': it is a folder" },
        { "parameter with no name like it", { path ("note.mid"), "-o", path ("out.wav"), "--set", "drift=0.5" },
          "unknown parameter 'drift': the instrument has no parameter of that name or one like it" },
        { "typographic minus", { path ("note.mid"), "--set", juce::String::fromUTF8 ("osc1_fine=\xe2\x88\x92" "5") },
          juce::String::fromUTF8 ("osc1_fine takes numbers from -100 to 100 cents, got '\xe2\x88\x92" "5' (its minus is the typographic one; write '-')") },
        { "rate between whole numbers", { path ("note.mid"), "--rate", "44100.5" }, "--rate takes a whole number from 8000 to 384000, got '44100.5'" },
        { "two outputs", { path ("note.mid"), "-o", path ("a.wav"), "-o", path ("b.wav") },
          "-o given twice, for '" + path ("a.wav") + "' and '" + path ("b.wav") + "'; give it once" },
        { "two plots", { path ("note.mid"), "--plot", path ("a.png"), "--plot=" + path ("b.png") },
          "--plot given twice, for '" + path ("a.png") + "' and '" + path ("b.png") + "'; give it once" },
        { "unknown option", { path ("note.mid"), "--loud" }, "unknown option '--loud' (see --help)" },
        { "unknown format", { path ("note.mid"), "--format", "20" }, "--format takes 16, 24 or 32f, got '20'" },
        { "option without its value", { path ("note.mid"), "--rate" }, "--rate needs a value: --rate HZ" },
        { "two presets", { path ("note.mid"), "--preset", "a", "--preset", "b" }, "one preset at a time: got 'a' and 'b'" },
        { "loudness of nothing", { "--loudness", "--save-patch", path ("p.xml") }, "--loudness needs a MIDI file to render" },
        // Inputs are read up to their limit and a byte more, whatever they are: a device without an
        // end is refused at once instead of filling the memory.
        { "endless MIDI file", { "/dev/zero", "-o", path ("out.wav") },
          "'/dev/zero' is larger than 16 MB, the most brulk-render reads of a MIDI file" },
        { "endless patch", { path ("note.mid"), "-o", path ("out.wav"), "--patch", "/dev/zero" },
          "cannot read patch '/dev/zero': it is larger than 1024 kB, the most a patch file may be" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runTool (c.arguments);

        EXPECT_NE (run.exitCode, 0);
        EXPECT_EQ (run.output, "brulk-render: " + c.message + "\n");
        // After every refusal the folder holds exactly the inputs.
        EXPECT_EQ (filesInFolder(), inputs);
    }
}

// A MIDI file without notes is rendered as asked, into silence, with a warning even with --quiet.
TEST_F (RenderTool, AMidiFileWithoutNotesRendersSilenceWithAWarning)
{
    // A track holding only its end, so the file is well formed but has no notes.
    write ("empty.mid", RawMidi::file (1, 1, RawMidi::track (RawMidi::endOnly)));

    // -q is given, yet the warning still comes, as the run's only output.
    const auto run = runTool ({ path ("empty.mid"), "-o", path ("empty.wav"), "--format", "32f", "-q" });

    EXPECT_EQ (run.exitCode, 0);
    EXPECT_EQ (run.output, "brulk-render: warning: '" + path ("empty.mid") + "' holds no notes: the render is silent\n");
    const auto audio = readAudio (folder.getChildFile ("empty.wav"), 32);
    EXPECT_GT (audio.getNumSamples(), 0);
    // Every sample of the render is zero.
    EXPECT_EQ (audio.getMagnitude (0, audio.getNumSamples()), 0.0f);
}

// A patch saved by one run and loaded by another must give the same bytes of audio and, saved
// again, the same text; its parameters are then read back into an instrument.
TEST_F (RenderTool, ASavedPatchReproducesTheRender)
{
    // A type 1 file here, where the other tests write type 0.
    write ("note.mid", oneNote().bytes (1));

    const auto first = runTool ({ path ("note.mid"), "-o", path ("first.wav"), "--format", "32f", "-q",
                                  "--set", "osc1_waveform=Square", "--set", "filter_cutoff=400",
                                  "--set", "voice_mode=1", "--set", "legato=on", "--save-patch", path ("patch.xml") });
    ASSERT_EQ (first.exitCode, 0) << first.output;

    const auto second = runTool ({ path ("note.mid"), "-o", path ("second.wav"), "--format", "32f", "-q",
                                   "--patch", path ("patch.xml"), "--save-patch", path ("again.xml") });
    ASSERT_EQ (second.exitCode, 0) << second.output;

    EXPECT_EQ (folder.getChildFile ("again.xml").loadFileAsString(), folder.getChildFile ("patch.xml").loadFileAsString());

    juce::MemoryBlock firstWav, secondWav;
    folder.getChildFile ("first.wav").loadFileAsData (firstWav);
    folder.getChildFile ("second.wav").loadFileAsData (secondWav);
    EXPECT_GT (firstWav.getSize(), 0u);
    EXPECT_EQ (firstWav, secondWav);

    BrulkBassAudioProcessor processor;
    loadPatch (processor, folder.getChildFile ("patch.xml"));
    auto raw = [&processor] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };
    // The waveform choice comes back as its index, and osc2_fine, set on neither command line, as
    // -7.
    EXPECT_EQ (raw ("osc1_waveform"), 3.0f);
    EXPECT_NEAR (raw ("filter_cutoff"), 400.0f, 0.01f);
    EXPECT_EQ (raw ("voice_mode"), 1.0f);
    EXPECT_EQ (raw ("legato"), 1.0f);
    EXPECT_EQ (raw ("osc2_fine"), -7.0f);
}

// The state block the instrument writes for a host's project is accepted by --patch; the run is
// given no MIDI file, only the state and a place for the patch.
TEST_F (RenderTool, ASavedStateBlockServesAsAPatch)
{
    BrulkBassAudioProcessor saved;
    // 0.625 is an exact binary fraction, so the round trip can be compared with EXPECT_EQ.
    saved.parameters.getParameter ("sub_grind")->setValueNotifyingHost (0.625f);
    juce::MemoryBlock state;
    saved.getStateInformation (state);
    write ("project.state", state);

    const auto run = runTool ({ "--patch", path ("project.state"), "--save-patch", path ("patch.xml"), "-q" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    BrulkBassAudioProcessor loaded;
    loadPatch (loaded, folder.getChildFile ("patch.xml"));
    EXPECT_EQ (loaded.parameters.getRawParameterValue ("sub_grind")->load(), 0.625f);
}

// Asked for, the loudness of the file written is printed, even when nothing else is.
TEST_F (RenderTool, MeasuresTheLoudnessOfWhatItWrote)
{
    // The test re-measures the written file, and the printed line must carry the same three
    // figures at one decimal.
    write ("note.mid", oneNote().bytes (0));

    const auto run = runTool ({ path ("note.mid"), "-o", path ("note.wav"), "--format", "32f", "--loudness", "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto rendered = readAudio (folder.getChildFile ("note.wav"), 32);
    LoudnessMeter meter (sampleRate, rendered.getNumChannels());
    meter.add (rendered, rendered.getNumSamples());
    ASSERT_TRUE (meter.integratedLoudness().has_value());

    // One decimal place, as the tool prints them.
    const auto decibels = [] (double value) { return juce::String (value, 1); };
    EXPECT_EQ (run.output, "Loudness: " + decibels (*meter.integratedLoudness()) + " LUFS integrated, true peak "
                               + decibels (meter.truePeakDecibels()) + " dBTP, sample peak "
                               + decibels (meter.samplePeakDecibels()) + " dBFS\n");
}

// One line per .xml file of the presets folder, each starting with the preset's category, holding
// its name between spaces and ending with its description.
TEST_F (RenderTool, ListsThePresetsOfThePresetsFolder)
{
    const auto run = runTool ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    const auto files = juce::File (BRULK_FACTORY_PRESETS_FOLDER).findChildFiles (juce::File::findFiles, false, "*.xml");
    ASSERT_FALSE (files.isEmpty());
    EXPECT_EQ (lines.size(), files.size());

    for (const auto& file : files)
    {
        const auto preset = readFactoryPreset (file);
        // A preset the reader cannot parse fails here with the reader's own error.
        ASSERT_NE (preset.patch, nullptr) << file.getFileName() << ": " << preset.error;

        const auto listed = std::any_of (lines.begin(), lines.end(), [&preset] (const juce::String& line)
        {
            return line.startsWith (preset.category + " ") && line.contains (" " + preset.name + " ")
                && line.endsWith (" " + preset.description);
        });
        EXPECT_TRUE (listed) << preset.name << " is not listed with its category and description";
    }
}

// The first factory preset, named in upper case, must render the same bytes as its file given to
// --patch.
TEST_F (RenderTool, APresetNamedInAnyCasePlaysAsItsPatchFile)
{
    write ("note.mid", oneNote().bytes (0));
    const auto& preset = factoryPresets().front();
    const auto file = juce::File (BRULK_FACTORY_PRESETS_FOLDER).getChildFile (preset.name + ".xml");

    const auto byName = runTool ({ path ("note.mid"), "-o", path ("preset.wav"), "--format", "32f", "-q",
                                   "--preset", preset.name.toUpperCase(), "--save-patch", path ("preset.xml") });
    ASSERT_EQ (byName.exitCode, 0) << byName.output;

    const auto byFile = runTool ({ path ("note.mid"), "-o", path ("file.wav"), "--format", "32f", "-q",
                                   "--patch", file.getFullPathName() });
    ASSERT_EQ (byFile.exitCode, 0) << byFile.output;

    juce::MemoryBlock presetWav, fileWav;
    folder.getChildFile ("preset.wav").loadFileAsData (presetWav);
    folder.getChildFile ("file.wav").loadFileAsData (fileWav);
    EXPECT_GT (presetWav.getSize(), 0u);
    EXPECT_EQ (presetWav, fileWav);

    // The category and the description tell about the file, not the sound: the patch in effect
    // keeps neither.
    const auto saved = folder.getChildFile ("preset.xml").loadFileAsString();
    // The saved patch is a plain PARAMETERS document.
    EXPECT_TRUE (saved.contains ("<PARAMETERS>")) << saved;
}

// The first preset's name lower-cased with an s added gets exit code 1 and a message naming the
// nearest presets, the right one first.
TEST_F (RenderTool, AnUnknownPresetIsAnsweredWithTheNearestNames)
{
    const auto& name = factoryPresets().front().name;
    const auto mistyped = name.toLowerCase() + "s";

    const auto run = runTool ({ "--preset", mistyped, "--save-patch", path ("patch.xml") });

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.startsWith ("brulk-render: no factory preset is called '" + mistyped + "'; the nearest are '" + name + "', '"))
        << run.output;
    EXPECT_TRUE (run.output.endsWith ("' (see --list-presets)\n")) << run.output;
    // Nothing was written, so the folder is still empty.
    EXPECT_TRUE (filesInFolder().isEmpty());
}

// An output that is an input, another output, a folder or a full device is refused with a message,
// and leaves everything as it was: the inputs, the links, no temporary file.
TEST_F (RenderTool, RefusesAnOutputItWouldDestroyOrCannotFinish)
{
    // A case may prepare the folder, then the tool runs with the MIDI file followed by the case's
    // arguments.
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& folder)> prepare;
        juce::StringArray arguments; // after the MIDI file, F/ standing for the folder
        juce::String message;        // after "brulk-render: "
    };

    // Makes a preparation that creates a symbolic link called name pointing at target, relative to
    // the folder.
    const auto link = [] (const char* name, const char* target)
    {
        return [=] (const juce::File& f) { ASSERT_EQ (symlink (target, f.getChildFile (name).getFullPathName().toRawUTF8()), 0); };
    };

    // Outputs are compared with the inputs after links and .. are resolved, so a symbolic link, a
    // hard link and a path through a subfolder all reach note.mid; the message gives the path with
    // the .. removed.
    const Case cases[] = {
        { "the MIDI file", {}, { "-o", "F/note.mid" }, "cannot write 'F/note.mid' (-o): it is the MIDI file being rendered" },
        { "a link to the MIDI file", link ("link.wav", "note.mid"), { "-o", "F/link.wav" },
          "cannot write 'F/link.wav' (-o): it is the MIDI file being rendered" },
        { "a hard link to the MIDI file",
          [] (const juce::File& f) { ASSERT_EQ (::link (f.getChildFile ("note.mid").getFullPathName().toRawUTF8(),
                                                       f.getChildFile ("hard.wav").getFullPathName().toRawUTF8()), 0); },
          { "-o", "F/hard.wav" }, "cannot write 'F/hard.wav' (-o): it is the MIDI file being rendered" },
        { "the MIDI file through ..", [] (const juce::File& f) { f.getChildFile ("sub").createDirectory(); },
          { "--save-patch", "F/sub/../note.mid" }, "cannot write 'F/note.mid' (--save-patch): it is the MIDI file being rendered" },
        { "the patch read", {}, { "--patch", "F/patch.xml", "--save-patch", "F/patch.xml" },
          "cannot write 'F/patch.xml' (--save-patch): it is a patch read by --patch" },
        { "two outputs", {}, { "-o", "F/out.wav", "--save-patch", "F/out.wav" }, "cannot write 'F/out.wav' with both -o and --save-patch" },
        { "a folder", [] (const juce::File& f) { f.getChildFile ("folder.wav").createDirectory(); }, { "-o", "F/folder.wav" },
          "cannot write 'F/folder.wav': it is a folder" },
        { "an extension nobody writes", {}, { "-o", "F/out.mp3" }, "cannot write 'F/out.mp3': brulk-render writes .wav, .flac and .ogg files" },
        { "a plot that is no PNG", {}, { "--plot", "F/out.jpg" }, "cannot write 'F/out.jpg' (--plot): the plot is a PNG picture (.png)" },
        { "32-bit FLAC", {}, { "-o", "F/out.flac", "--format", "32F" }, "FLAC files take --format 16 or 24, got 32f" },
        { "Ogg Vorbis at 384 kHz", {}, { "-o", "F/out.ogg", "--rate", "384000" }, "Ogg Vorbis files cannot hold 2 channels at 384000 Hz" },
       #ifdef __linux__
        // A device node of the test's own as root, who could replace the system's /dev/full.
        { "a full device", [] (const juce::File& f)
          {
              const auto node = f.getChildFile ("full.wav").getFullPathName();
              // As root the test makes a character device node of its own; otherwise a symbolic
              // link to /dev/full serves, and either makes every write fail for want of space.
              ASSERT_EQ (geteuid() == 0 ? mknod (node.toRawUTF8(), S_IFCHR | 0666, makedev (1, 7)) : symlink ("/dev/full", node.toRawUTF8()), 0);
          },
          { "-o", "F/full.wav" }, "cannot write 'F/full.wav': No space left on device" },
       #endif
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The folder is rebuilt for each case, so what one case prepared cannot reach the next.
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        const auto midi = write ("note.mid", oneNote().bytes (0));
        const auto patch = write ("patch.xml", juce::String ("<PARAMETERS><PARAM id=\"legato\" value=\"on\"/></PARAMETERS>"));

        if (c.prepare)
            c.prepare (folder);

        // Taken after the preparation, so the links a case made are part of what must stay.
        const auto before = nodesInFolder();
        // bytesOf follows links, so the contents of the MIDI file and the patch are compared,
        // whatever names point at them.
        const auto midiBytes = bytesOf (midi), patchBytes = bytesOf (patch);

        // F/ stands for the folder.
        const auto inFolder = [this] (const juce::String& text) { return text.replace ("F/", folder.getFullPathName() + "/"); };
        juce::StringArray arguments { path ("note.mid") };

        for (const auto& argument : c.arguments)
            arguments.add (inFolder (argument));

        const auto run = runTool (arguments);

        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.output, "brulk-render: " + inFolder (c.message) + "\n");
        EXPECT_EQ (nodesInFolder(), before);
        EXPECT_EQ (bytesOf (midi), midiBytes);
        EXPECT_EQ (bytesOf (patch), patchBytes);
    }
}

// A write that fails halfway through the render, here at a limit on the size of files, ends the
// run with a message and takes the unfinished file away.
TEST_F (RenderTool, AWriteThatFailsDuringTheRenderLeavesNothing)
{
    write ("note.mid", oneNote().bytes (0));
    const auto before = filesInFolder();

    juce::ChildProcess process;
    // ulimit -f caps the size of the files the shell and what it runs may write; exec then
    // replaces bash with the tool, $0 being the tool's path and $@ its arguments, so the cap holds
    // for the render, whose 2 s tail takes it past the cap.
    ASSERT_TRUE (process.start (juce::StringArray { "bash", "-c", "ulimit -f 16; exec \"$0\" \"$@\"", BRULK_RENDER_TOOL,
                                                    path ("note.mid"), "-o", path ("note.wav"), "--tail", "2" }));
    // All output is read before waiting, so a full pipe cannot stall the tool.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);

    EXPECT_EQ (process.getExitCode(), 1u);
    EXPECT_EQ (output, "brulk-render: cannot write '" + path ("note.wav") + "': File too large\n");
    // The unfinished file is gone and nothing else appeared.
    EXPECT_EQ (filesInFolder(), before);
}

// A symbolic link is followed and its target replaced; a FIFO and the standard output are written
// through, and receive exactly the file a plain render writes.
TEST_F (RenderTool, FollowsLinksAndWritesThroughFifosAndTheStandardOutput)
{
    write ("note.mid", oneNote().bytes (0));
    const juce::StringArray render { path ("note.mid"), "--tail", "0.2", "-q" };

    // A plain render to a new file gives the bytes every other destination must receive.
    auto plain = render;
    plain.addArray ({ "-o", path ("plain.wav") });
    ASSERT_EQ (runTool (plain).exitCode, 0);
    const auto expected = bytesOf (folder.getChildFile ("plain.wav"));
    // More than 44 bytes, the size of a bare WAV header, so the file holds samples.
    ASSERT_GT (expected.getSize(), 44u);

    write ("target.wav", juce::String ("old"));
    ASSERT_EQ (symlink ("target.wav", path ("link.wav").toRawUTF8()), 0);
    // made.wav does not exist yet; the run through dangling.wav must create it.
    ASSERT_EQ (symlink ("made.wav", path ("dangling.wav").toRawUTF8()), 0);

    for (const auto* name : { "link.wav", "dangling.wav" })
    {
        auto arguments = render;
        arguments.addArray ({ "-o", path (name) });
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << name << ": " << run.output;
        // The links stay links: what they point at was written, not the links replaced.
        EXPECT_TRUE (folder.getChildFile (name).isSymbolicLink()) << name;
        EXPECT_EQ (bytesOf (folder.getChildFile (name)), expected) << name;
    }

    EXPECT_EQ (bytesOf (folder.getChildFile ("target.wav")), expected);
    EXPECT_EQ (bytesOf (folder.getChildFile ("made.wav")), expected);

    const auto fifo = path ("fifo.wav");
    ASSERT_EQ (mkfifo (fifo.toRawUTF8(), 0600), 0);
    auto toFifo = render;
    toFifo.addArray ({ "-o", fifo });
    ToolRun run;
    // Read while the tool writes, as the tool would otherwise wait for a reader.
    const auto received = readFifoWhile (fifo, [&] { run = runTool (toFifo); });

    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (received, expected);

    struct stat status {};
    ASSERT_EQ (lstat (fifo.toRawUTF8(), &status), 0);
    // Still a FIFO: written through, not replaced by a file.
    EXPECT_TRUE (S_ISFIFO (status.st_mode));

    // The loudness goes to the standard error, so that the standard output holds the file alone.
    auto toStandardOutput = render;
    // "-" sends the sound file to the standard output.
    toStandardOutput.addArray ({ "-o", "-", "--loudness" });
    EXPECT_EQ (standardOutputOf (toStandardOutput), expected);

    // Only these names, so none of the runs left a temporary file.
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "dangling.wav", "fifo.wav", "link.wav", "made.wav", "note.mid",
                                                     "plain.wav", "target.wav" }));
}

// Each extension is its format, read back by the framework's readers and checked with the codecs'
// own tools; FLAC holds exactly the samples of the WAV file.
TEST_F (RenderTool, WritesTheFormatItsExtensionNames)
{
    write ("note.mid", oneNote().bytes (0));

    // A FLAC file is read as the FLAC tools (which scripts/dependencies.sh installs) decode it,
    // checking the samples against the file's own checksum: the framework's FLAC reader shifts
    // negative numbers, which the undefined-behaviour sanitizer stops at.
    struct Case { const char* name; const char* format; unsigned int bits; const char* decodedName; };
    // Each case gives the file name, the --format value or none for the default, the bits the
    // reader must find (0 to skip the check), and for FLAC the name of the WAV the flac tool
    // decodes it into. "unnamed" has no extension and "24.WAV" an upper-case one.
    const Case cases[] = {
        { "16.wav", "16", 16, nullptr }, { "24.WAV", "24", 24, nullptr }, { "float.wav", "32f", 32, nullptr },
        { "unnamed", nullptr, 24, nullptr }, { "16.flac", "16", 16, "16-decoded.wav" }, { "24.flac", nullptr, 24, "24-decoded.wav" },
        { "sound.ogg", nullptr, 0, nullptr },
    };

    std::map<juce::String, juce::AudioBuffer<float>> rendered;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray arguments { path ("note.mid"), "-o", path (c.name), "--tail", "0.2", "-q" };

        if (c.format != nullptr)
            arguments.addArray ({ "--format", c.format });

        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        // A nonzero exit from flac fails the case before its decoded copy is read.
        if (c.decodedName != nullptr)
            ASSERT_EQ (verdictOf ({ "flac", "--decode", "--silent", "--output-name", path (c.decodedName), path (c.name) }), 0);

        // Kept by name, so the FLAC files can be compared with their WAV twins afterwards.
        const auto& audio = rendered[c.name] = readAudio (folder.getChildFile (c.decodedName != nullptr ? c.decodedName : c.name), c.bits);
        EXPECT_EQ (audio.getNumChannels(), 2);
        // At least up to the note-off at sample 36000.
        EXPECT_GE (audio.getNumSamples(), noteOffSample);
    }

    for (const auto& [wavName, flacName] : { std::pair { "16.wav", "16.flac" }, { "24.WAV", "24.flac" } })
    {
        SCOPED_TRACE (flacName);
        const auto& wav = rendered[wavName];
        const auto& flac = rendered[flacName];
        ASSERT_EQ (flac.getNumSamples(), wav.getNumSamples());

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (std::memcmp (flac.getReadPointer (channel), wav.getReadPointer (channel), sizeof (float) * (size_t) wav.getNumSamples()), 0);
    }

    // A zero exit from ogginfo is the verdict that the Ogg file is sound.
    EXPECT_EQ (verdictOf ({ "ogginfo", "-q", path ("sound.ogg") }), 0) << "ogginfo (vorbis-tools) finds the file damaged";
}

// A temporary file a killed run left behind goes once it is a day old; anything else stays.
TEST_F (RenderTool, RemovesItsOwnLeftoversOnceTheyAreADayOld)
{
    write ("note.mid", oneNote().bytes (0));
    // Two days is past the one-day age at which the tool removes its own leftovers.
    const auto twoDaysAgo = juce::Time::getCurrentTime() - juce::RelativeTime::days (2);

    // Only names with the tool's prefix and the .partial suffix count as its own; .other.partial
    // and keep.wav do not.
    for (const auto* name : { ".brulk-render-0123456789abcdef.partial", ".brulk-render-fresh.partial", ".other.partial", "keep.wav" })
        write (name, juce::String ("left"));

    // The fresh leftover keeps its new time, so only its age spares it.
    for (const auto* name : { ".brulk-render-0123456789abcdef.partial", ".other.partial", "keep.wav" })
        ASSERT_TRUE (folder.getChildFile (name).setLastModificationTime (twoDaysAgo));

    ASSERT_EQ (runTool ({ path ("note.mid"), "-o", path ("note.wav"), "--tail", "0.2", "-q" }).exitCode, 0);

    // Only the aged leftover with the tool's prefix is gone, next to the new note.wav.
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ ".brulk-render-fresh.partial", ".other.partial", "keep.wav", "note.mid", "note.wav" }));
}

// Reading a FIFO nobody writes to waits; Ctrl-C and termination still end the program at once, as
// their signals do, since no output has been started.
TEST_F (RenderTool, ASignalEndsARunWaitingForAnInput)
{
    write ("note.mid", oneNote().bytes (0));
    // A FIFO no one writes to, so reading it waits.
    ASSERT_EQ (mkfifo (path ("input").toRawUTF8(), 0600), 0);
    const auto before = filesInFolder();

    struct Case { const char* signal; int number; juce::StringArray arguments; };
    // One case waits on the MIDI input, the other on a patch.
    const Case cases[] = {
        { "TERM", SIGTERM, { path ("input"), "-o", path ("out.wav") } },
        { "INT", SIGINT, { path ("note.mid"), "-o", path ("out.wav"), "--patch", path ("input") } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.signal);
        // The signal after half a second; one that does not end it is followed by SIGKILL.
        juce::StringArray command { "timeout", "--preserve-status", "-s", c.signal, "-k", "10", "0.5", BRULK_RENDER_TOOL };
        command.addArray (c.arguments);

        // With --preserve-status timeout reports the tool's own status, 128 plus the signal's
        // number for a process the signal ended; nothing may be left in the folder.
        EXPECT_EQ (verdictOf (command), 128 + c.number);
        EXPECT_EQ (filesInFolder(), before);
    }
}

// Names in any script come through whole, whatever the locale: files read and written, a batch's
// outputs and its summary, and the names quoted back in messages.
TEST_F (RenderTool, NamesInAnyScriptSurviveWholeInEveryLocale)
{
    struct Name { const char* script; juce::String text; };
    const Name names[] = {
        { "Cyrillic", juce::String::fromUTF8 ("фраза ♪") },
        { "CJK", juce::String::fromUTF8 ("低音 ベース") },
        { "accented Latin", juce::String::fromUTF8 ("bäss façade") },
        { "combining accents", juce::String::fromUTF8 ("e\xcc\x81te\xcc\x81") },
        { "emoji", juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8 bass") },
    };

    // The plain C locale and a UTF-8 one, so names must come through whether or not the locale
    // knows their encoding.
    for (const auto* locale : { "C", "C.UTF-8" })
    {
        for (const auto& name : names)
        {
            SCOPED_TRACE (juce::String (locale) + ", " + name.script);
            folder.deleteRecursively();
            ASSERT_TRUE (folder.createDirectory());

            const auto in = [this] (const juce::String& file) { return folder.getChildFile (file).getFullPathName(); };
            // env sets LC_ALL for the tool's run alone.
            const auto run = [locale] (const juce::StringArray& arguments)
            {
                juce::StringArray command { "env", juce::String ("LC_ALL=") + locale, BRULK_RENDER_TOOL };
                command.addArray (arguments);
                return runCommand (command);
            };

            const auto& n = name.text;
            const auto midi = oneNote().bytes (0);
            folder.getChildFile (n + ".mid").replaceWithData (midi.getData(), midi.getSize());
            folder.getChildFile (n + ".xml").replaceWithText ("<PARAMETERS><PARAM id=\"legato\" value=\"on\"/></PARAMETERS>");

            // Reads a MIDI file and a patch named in the script and writes a FLAC file and a saved
            // patch named in it too; each written file is reported with its path whole.
            const auto rendered = run ({ in (n + ".mid"), "-o", in (n + " out.flac"), "--patch", in (n + ".xml"),
                                         "--save-patch", in (n + " saved.xml"), "--tail", "0.2" });
            ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
            EXPECT_TRUE (rendered.output.startsWith ("Wrote " + in (n + " out.flac") + ": ")) << rendered.output;
            EXPECT_TRUE (rendered.output.endsWith ("\nWrote " + in (n + " saved.xml") + "\n")) << rendered.output;
            juce::StringArray written { n + " out.flac", n + " saved.xml", n + ".mid", n + ".xml" };
            written.sort (false);
            EXPECT_EQ (filesInFolder(), written);

            // A batch whose file, output folder and outputs carry the name, one job failing.
            folder.getChildFile (n + ".jsonl").replaceWithText ("{\"notes\": [[0, 0.2, 36]], \"output\": " + jsonQuoted (n + ".wav") + "}\n"
                                                                + "{\"midi\": " + jsonQuoted (n + " gone.mid") + "}\n");
            ASSERT_TRUE (folder.getChildFile (n + " clips").createDirectory());
            const auto batch = run ({ "--batch", in (n + ".jsonl"), "--out-dir", in (n + " clips"), "-q" });
            const auto missing = "cannot read '" + in (n + " gone.mid") + "': no such file";
            EXPECT_EQ (batch.exitCode, 1);
            EXPECT_EQ (batch.output, "brulk-render: line 2: " + missing + "\n");
            EXPECT_TRUE (folder.getChildFile (n + " clips/" + n + ".wav").existsAsFile());
            const auto summary = juce::StringArray::fromLines (folder.getChildFile (n + " clips/summary.jsonl").loadFileAsString().trimEnd());
            ASSERT_EQ (summary.size(), 2);
            EXPECT_TRUE (summary[0].startsWith ("{\"line\": 1, \"output\": " + jsonQuoted (n + ".wav") + ", \"seconds\": ")) << summary[0];
            // jsonQuoted builds the expected JSON text, so the names are escaped the same way on
            // both sides.
            EXPECT_EQ (summary[1], "{\"line\": 2, \"error\": " + jsonQuoted (missing) + "}");

            // Messages quote what they were given as it was given.
            folder.getChildFile (n + " bad.xml").replaceWithText ("<PARAMETERS><PARAM id=\"" + n + "\" value=\"1\"/></PARAMETERS>");
            struct Mistake { juce::StringArray arguments; juce::String message; };
            // The osc1_fine message is taken from the tool's own answer to the value 'x' with the
            // name put in its place, so only the quoting of the name is checked, not the wording.
            const Mistake mistakes[] = {
                { { in (n + " gone.mid"), "-o", in ("out.wav") }, "cannot read '" + in (n + " gone.mid") + "': no such file" },
                { { in (n + ".mid"), "--patch", in (n + " gone.xml") }, "cannot read patch '" + in (n + " gone.xml") + "': no such file" },
                { { in (n + ".mid"), "--set", "osc1_fine=" + n }, run ({ in (n + ".mid"), "--set", "osc1_fine=x" }).output
                                                                       .fromFirstOccurrenceOf ("brulk-render: ", false, false).trimEnd()
                                                                       .replace ("'x'", "'" + n + "'") },
                { { "--set", n + "=1", "--save-patch", in ("p.xml") }, "unknown parameter '" + n + "'" },
                { { "--make-jobs", "presets=" + n }, "no factory preset is called '" + n + "'" },
                { { in (n + ".mid"), "--patch", in (n + " bad.xml") }, "cannot read patch '" + in (n + " bad.xml") + "': line 1: unknown parameter '" + n + "'" },
            };

            for (const auto& mistake : mistakes)
            {
                const auto refused = run (mistake.arguments);
                EXPECT_EQ (refused.exitCode, 1);
                // startsWith, as a message may go on past the part given, with suggestions of
                // names for one.
                EXPECT_TRUE (refused.output.startsWith ("brulk-render: " + mistake.message)) << refused.output;
            }
        }
    }
}
