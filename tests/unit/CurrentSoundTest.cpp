/*
 * Checks CurrentSound, which tracks the sound in the processor (a factory preset, a saved patch
 * file or the defaults) and the name shown for it. It mirrors both into a PropertySet, so a new
 * CurrentSound built on the same settings restores them. The Sound fixture gives each case a
 * processor with an open editor, an empty settings set and a uniquely named temporary folder that
 * TearDown removes. Helpers read and move parameters in real units, converting from and to the
 * 0..1 form. Moves go through setValueNotifyingHost, so they register as changes.
 */
#include "FactoryPresets.h"
#include "PluginEditor.h"
#include "UserError.h"
#include "standalone/CurrentSound.h"
#include "standalone/SettingsDocument.h"
#include "standalone/UserPatches.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Values = std::map<juce::String, float>;

class Sound : public ::testing::Test
{
protected:
    // Keyed by parameter ID, in real units; comparing two maps compares every ranged parameter at
    // once.
    Values values()
    {
        Values all;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                all[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());
        return all;
    }

    void move (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // Goes through setValueNotifyingHost, the path a host or control takes, so listeners see
        // the move.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    static const FactoryPreset& preset (const char* name) { return findFactoryPreset (name); }

    // Of its own: each test runs beside the others in a process of its own.
    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("patches-" + juce::Uuid().toString()) };
    // Declared before the editor and CurrentSound, which are built from it. Members are destroyed
    // in reverse order, so both go before it.
    BrulkBassAudioProcessor processor;
    // Open, as in the application, so that what its controls do on a change of sound counts too.
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    juce::PropertySet settings;
    // Needs processor and settings, both declared above it, to exist already.
    CurrentSound sound { processor, settings };

    // Removes whatever patch files the case wrote.
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F (Sound, AFactoryPresetSetsItsPatchAndNameUntilAParameterMoves)
{
    EXPECT_EQ (sound.shownName(), "Init Patch");
    const auto& growl = preset ("Brulk Growl");
    sound.choosePreset (growl);

    const auto now = values();
    for (const auto* param : growl.patch->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // The tolerance is 1e-4 of the parameter's range, e.g. 0.002 for a range of 20, since the
        // value passes through the 0..1 form.
        EXPECT_NEAR (now.at (id), param->getDoubleAttribute ("value"), 1.0e-4 * parameter->getNormalisableRange().getRange().getLength()) << id;
    }

    EXPECT_EQ (sound.shownName(), "Brulk Growl");
    EXPECT_TRUE (sound.isPreset ("Brulk Growl"));
    // Name and the changed flag are stored as settings, which is what lets a later CurrentSound
    // read them back.
    EXPECT_EQ (settings.getValue (SettingNames::soundName), "Brulk Growl");
    EXPECT_EQ (settings.getValue (SettingNames::soundChanged), "0");

    // Moving any parameter after a preset marks the sound as changed, both in the shown name and
    // in the settings.
    move ("filter_cutoff", 321.0f);
    EXPECT_EQ (sound.shownName(), "Brulk Growl (changed)");
    EXPECT_FALSE (sound.isPreset ("Brulk Growl"));
    EXPECT_EQ (settings.getValue (SettingNames::soundChanged), "1");

    // The next start reads the name back with the sound.
    EXPECT_EQ (CurrentSound (processor, settings).shownName(), "Brulk Growl (changed)");

    // Resets every parameter to its default, checked in the 0..1 form.
    sound.chooseInit();
    for (auto* parameter : processor.getParameters())
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);
    EXPECT_EQ (sound.shownName(), "Init Patch");
}

TEST_F (Sound, ASavedPatchLoadsBackAsItWasUnderItsFileName)
{
    sound.choosePreset (preset ("Wobble"));
    move ("lfo_rate", 4.5f);
    move ("voice_mode", 1.0f);
    const auto saved = values();
    const auto file = folder.getChildFile ("Late Night.xml");

    // Saving names the sound after the file name without its extension.
    sound.save (file);
    EXPECT_EQ (sound.shownName(), "Late Night");

    sound.choosePreset (preset ("Deep Sub"));
    // Asserted so that the reload below really has something to restore.
    ASSERT_NE (values(), saved);

    sound.load (file);
    EXPECT_EQ (sound.shownName(), "Late Night");
    for (const auto& [id, value] : saved)
        EXPECT_FLOAT_EQ (values().at (id), value) << id;

    // A name the settings could not keep is not taken as it is.
    for (const auto& [fileName, name] : { std::pair { "Late\nNight.xml", "Late Night" }, { " .xml", "Untitled" } })
    {
        // A line break in the file name comes back as a space, and a name of only a space becomes
        // Untitled.
        ASSERT_TRUE (file.copyFileTo (folder.getChildFile (fileName)));
        sound.load (folder.getChildFile (fileName));
        EXPECT_EQ (sound.shownName(), name);
    }
}

TEST_F (Sound, APatchThatCannotBeLoadedLeavesTheSoundAndItsNameAsTheyWere)
{
    sound.choosePreset (preset ("Fuzz Saw"));
    move ("master_level", 0.5f);
    const auto before = values();

    const auto write = [this] (const char* name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (folder.createDirectory() && file.replaceWithText (text));
        return file;
    };

    // Missing file, unterminated XML, the wrong root element, another preset format, and a folder:
    // each must throw UserError and leave values and name untouched.
    const juce::File cases[] = {
        folder.getChildFile ("missing.xml"),
        write ("cut.xml", R"(<PARAMETERS><PARAM id="filter_cutoff" value="400"/>)"),
        write ("settings.xml", "<PROPERTIES/>"),
        write ("other.vstpreset", "VST3\x01\x00\x00\x00" + juce::String::repeatedString ("0", 32)),
        folder,
    };

    for (const auto& file : cases)
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_THROW (sound.load (file), UserError);
        EXPECT_EQ (values(), before);
        EXPECT_EQ (sound.shownName(), "Fuzz Saw (changed)");
    }

    // Nor can a patch be saved where no file can be written.
    const auto blocked = write ("file", "not a folder").getChildFile ("mine.xml");
    EXPECT_THROW (sound.save (blocked), UserError);
    EXPECT_EQ (sound.shownName(), "Fuzz Saw (changed)");
}

TEST (SoundName, IsUntitledForASoundKeptWithoutOne)
{
    BrulkBassAudioProcessor processor;
    juce::PropertySet settings;
    // Settings that hold a sound but no name give Untitled.
    settings.setValue (SettingNames::sound, "1.AA");
    EXPECT_EQ (CurrentSound (processor, settings).shownName(), "Untitled");
}

// A patch saved under a factory preset's name is that file, on this start and the next: the preset
// of its name is not taken for it, and Save... suggests another name for a sound without a file.
TEST_F (Sound, APatchFileIsNeverTakenForTheFactoryPresetOfItsName)
{
    sound.choosePreset (preset ("Wobble"));
    // A preset with no file gets a suggestion that avoids the preset's own name, here Wobble
    // 2.xml.
    EXPECT_EQ (suggestedPatchFile (folder, sound.name(), sound.file()), folder.getChildFile ("Wobble 2.xml"));

    move ("filter_cutoff", 500.0f);
    const auto mine = folder.getChildFile ("Wobble.xml");
    sound.save (mine);

    // Built on the same settings, standing for the next start of the application.
    const CurrentSound nextStart { processor, settings };
    for (const auto* current : std::initializer_list<const CurrentSound*> { &sound, &nextStart })
    {
        EXPECT_FALSE (current->isPreset ("Wobble"));
        EXPECT_TRUE (current->isPatch (mine));
        EXPECT_EQ (current->file(), mine);
    }
    // A sound that has a file is offered that same file.
    EXPECT_EQ (suggestedPatchFile (folder, sound.name(), sound.file()), mine);

    sound.choosePreset (preset ("Wobble"));
    EXPECT_TRUE (sound.isPreset ("Wobble"));
    EXPECT_FALSE (sound.isPatch (mine));
    // Choosing a preset removes the stored file key, so the next start will not take the old file.
    EXPECT_FALSE (settings.containsKey (SettingNames::soundFile));
}

TEST_F (Sound, SaveSuggestsANameThatIsNeitherTakenNorAFactoryPresets)
{
    ASSERT_TRUE (folder.createDirectory() && folder.getChildFile ("Late Night.xml").create());

    struct Case { const char* soundName; const char* suggested; };
    // An unused name is kept as given, and a taken one gets " 2". A factory preset name counts as
    // taken regardless of case, and so does Init Patch. A slash is dropped.
    const Case cases[] = {
        { "Dark", "Dark.xml" },
        { "Late Night", "Late Night 2.xml" },
        { "wobble", "wobble 2.xml" },
        { "Init Patch", "Init Patch 2.xml" },
        { "a/b", "ab.xml" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (suggestedPatchFile (folder, c.soundName, {}), folder.getChildFile (c.suggested)) << c.soundName;
}
