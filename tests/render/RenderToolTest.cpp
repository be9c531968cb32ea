#include "FactoryPresets.h"
#include "LoudnessMeter.h"
#include "PatchFile.h"
#include "PluginProcessor.h"
#include "RenderToolRun.h"
#include "render/TestMidi.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// One note: on at a quarter note's half, off a quarter later, at 120 bpm and 480 ticks per quarter.
constexpr int noteOnSample = 12000, noteOffSample = 36000;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

MidiFileBuilder oneNote()
{
    MidiFileBuilder builder (1);
    builder.add (0, 240, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100))
           .add (0, 720, juce::MidiMessage::noteOff (1, 40));
    return builder;
}

juce::AudioBuffer<float> readWav (const juce::File& file, unsigned int expectedBits)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    EXPECT_EQ (reader->sampleRate, sampleRate);
    EXPECT_EQ (reader->bitsPerSample, expectedBits);

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// What the instrument gives when a host plays the one note to it in blocks of the same size.
juce::AudioBuffer<float> oneNoteDrivenDirectly (int numSamples)
{
    BrulkBassAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> result (2, numSamples);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        midi.clear();

        for (auto [position, message] : { std::pair { noteOnSample, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100) },
                                          { noteOffSample, juce::MidiMessage::noteOff (1, 40) } })
            if (position >= start && position < start + blockSize)
                midi.addEvent (message, position - start);

        processor.processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            result.copyFrom (channel, start, block, channel, 0, std::min (blockSize, numSamples - start));
    }

    return result;
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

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

        names.sort (false);
        return names;
    }

    // A name of its own, as tests run in parallel processes.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("brulk-render-test-" + juce::Uuid().toString());
};
} // namespace

TEST_F (RenderTool, TheWavHoldsWhatTheInstrumentGivesDrivenDirectly)
{
    write ("note.mid", oneNote().bytes (0));

    const auto run = runTool ({ path ("note.mid"), "-o", path ("note.wav"), "--format", "32f", "--tail", "0.5",
                                "--block", juce::String (blockSize), "--plot", path ("note.png"), "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "");

    const auto rendered = readWav (folder.getChildFile ("note.wav"), 32);
    ASSERT_EQ (rendered.getNumChannels(), 2);
    ASSERT_GE (rendered.getNumSamples(), noteOffSample);
    ASSERT_LE (rendered.getNumSamples(), noteOffSample + (int) (0.5 * sampleRate));

    const auto direct = oneNoteDrivenDirectly (rendered.getNumSamples());
    auto differences = 0;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            if (rendered.getSample (channel, i) != direct.getSample (channel, i) && differences++ == 0)
                ADD_FAILURE() << "first difference at channel " << channel << ", sample " << i << ": "
                              << rendered.getSample (channel, i) << " against " << direct.getSample (channel, i);

    EXPECT_EQ (differences, 0);

    const auto plot = juce::ImageFileFormat::loadFrom (folder.getChildFile ("note.png"));
    EXPECT_EQ (plot.getWidth(), 1200);
    EXPECT_EQ (plot.getHeight(), 720);
}

TEST_F (RenderTool, BadInputFailsWithOneLineNamingTheProblemAndWritesNothing)
{
    write ("note.mid", oneNote().bytes (0));
    write ("text.mid", juce::String ("these are not notes"));
    write ("other.xml", juce::String ("<OTHER><PARAM id=\"osc1_level\" value=\"0.5\"/></OTHER>"));
    write ("broken.xml", juce::String ("<PARAMETERS>\n<PARAM id=\"osc1_level\" value=\"0.5\"></PARAMETERS>"));
    const auto inputs = filesInFolder();

    struct Case { const char* name; juce::StringArray arguments; juce::String message; };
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
        { "patch that is not there", { path ("note.mid"), "-o", path ("out.wav"), "--patch", path ("gone.xml") },
          "cannot read patch '" + path ("gone.xml") + "': no such file" },
        { "output folder missing", { path ("note.mid"), "-o", path ("nowhere/out.wav") },
          "output folder '" + path ("nowhere") + "' does not exist" },
        { "plot folder missing", { path ("note.mid"), "-o", path ("out.wav"), "--plot", path ("nowhere/out.png") },
          "output folder '" + path ("nowhere") + "' does not exist" },
        { "patch folder missing", { path ("note.mid"), "-o", path ("out.wav"), "--save-patch", path ("nowhere/p.xml") },
          "output folder '" + path ("nowhere") + "' does not exist" },
        { "unknown option", { path ("note.mid"), "--loud" }, "unknown option '--loud' (see --help)" },
        { "unknown format", { path ("note.mid"), "--format", "20" }, "--format takes 16, 24 or 32f, got '20'" },
        { "option without its value", { path ("note.mid"), "--rate" }, "--rate needs a value: --rate HZ" },
        { "two presets", { path ("note.mid"), "--preset", "a", "--preset", "b" }, "one preset at a time: got 'a' and 'b'" },
        { "loudness of nothing", { "--loudness", "--save-patch", path ("p.xml") }, "--loudness needs a MIDI file to render" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runTool (c.arguments);

        EXPECT_NE (run.exitCode, 0);
        EXPECT_EQ (run.output, "brulk-render: " + c.message + "\n");
        EXPECT_EQ (filesInFolder(), inputs);
    }
}

TEST_F (RenderTool, ASavedPatchReproducesTheRender)
{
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
    EXPECT_EQ (raw ("osc1_waveform"), 3.0f);
    EXPECT_NEAR (raw ("filter_cutoff"), 400.0f, 0.01f);
    EXPECT_EQ (raw ("voice_mode"), 1.0f);
    EXPECT_EQ (raw ("legato"), 1.0f);
    EXPECT_EQ (raw ("osc2_fine"), -7.0f);
}

TEST_F (RenderTool, ASavedStateBlockServesAsAPatch)
{
    BrulkBassAudioProcessor saved;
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
    write ("note.mid", oneNote().bytes (0));

    const auto run = runTool ({ path ("note.mid"), "-o", path ("note.wav"), "--format", "32f", "--loudness", "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto rendered = readWav (folder.getChildFile ("note.wav"), 32);
    LoudnessMeter meter (sampleRate, rendered.getNumChannels());
    meter.add (rendered, rendered.getNumSamples());
    ASSERT_TRUE (meter.integratedLoudness().has_value());

    const auto decibels = [] (double value) { return juce::String (value, 1); };
    EXPECT_EQ (run.output, "Loudness: " + decibels (*meter.integratedLoudness()) + " LUFS integrated, true peak "
                               + decibels (meter.truePeakDecibels()) + " dBTP, sample peak "
                               + decibels (meter.samplePeakDecibels()) + " dBFS\n");
}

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
        ASSERT_NE (preset.patch, nullptr) << file.getFileName() << ": " << preset.error;

        const auto listed = std::any_of (lines.begin(), lines.end(), [&preset] (const juce::String& line)
        {
            return line.startsWith (preset.category + " ") && line.contains (" " + preset.name + " ")
                && line.endsWith (" " + preset.description);
        });
        EXPECT_TRUE (listed) << preset.name << " is not listed with its category and description";
    }
}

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
    EXPECT_TRUE (saved.contains ("<PARAMETERS>")) << saved;
}

TEST_F (RenderTool, AnUnknownPresetIsAnsweredWithTheNearestNames)
{
    const auto& name = factoryPresets().front().name;
    const auto mistyped = name.toLowerCase() + "s";

    const auto run = runTool ({ "--preset", mistyped, "--save-patch", path ("patch.xml") });

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.startsWith ("brulk-render: no factory preset is called '" + mistyped + "'; the nearest are '" + name + "', '"))
        << run.output;
    EXPECT_TRUE (run.output.endsWith ("' (see --list-presets)\n")) << run.output;
    EXPECT_TRUE (filesInFolder().isEmpty());
}
