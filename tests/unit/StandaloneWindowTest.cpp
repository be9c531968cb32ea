#include "EditorScale.h"
#include "FactoryPresets.h"
#include "PluginEditor.h"
#include "standalone/CurrentSound.h"
#include "standalone/PlayerContent.h"
#include "standalone/PresetMenu.h"
#include "standalone/UserPatches.h"
#include "standalone/WindowZoom.h"
#include "ZoomedView.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A home folder of the test's own, where the player's patches folder is.
class ScratchHome
{
public:
    ScratchHome() { setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1); }
    ~ScratchHome()
    {
        setenv ("HOME", earlier.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

private:
    const juce::String earlier { std::getenv ("HOME") };
    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("home-" + juce::Uuid().toString()) };
};

// The window's content as the application builds it, without devices.
class StandaloneWindow : public ::testing::Test
{
protected:
    template <typename Part = juce::Component>
    Part& part (const char* id)
    {
        auto* found = dynamic_cast<Part*> (content.bar.findChildWithID (id));
        if (found == nullptr)
            throw std::logic_error (std::string ("the bar has no such part: ") + id);
        return *found;
    }

    juce::String notice() { return part<juce::Label> ("notice").getText(); }

    const ScratchHome home;
    BrulkBassAudioProcessor processor;
    juce::AudioDeviceManager devices;
    juce::MidiMessageCollector midi;
    int settingsShown = 0;
    PlayerParts parts { processor, devices, midi, [this] { ++settingsShown; } };
    juce::PropertySet settings;
    CurrentSound sound { processor, settings };
    PlayerContent content { parts, sound };
};

// How many pixels of two pictures of one size differ; all of them when the sizes differ.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;
    return differing;
}

juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text, std::vector<juce::String>* order = nullptr)
{
    juce::PopupMenu::Item* found = nullptr;
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        auto& each = item.getItem();
        if (order != nullptr && ! each.isSeparator)
            order->push_back ((each.isSectionHeader ? "# " : "") + each.text);
        if (each.text == text)
            found = &each;
    }
    return found;
}
} // namespace

TEST (WindowZoom, TheLargestScaleThatFitsTheScreenWithTheFrame)
{
    const juce::Point<int> content { 1400, 1034 };
    const juce::BorderSize<int> titleBar { 40, 2, 2, 2 };

    struct Case { juce::Rectangle<int> area; juce::BorderSize<int> frame; float scale; };
    const Case cases[] = {
        { { 0, 0, 1366, 768 }, titleBar, 726.0f / 1034.0f },
        { { 0, 27, 1366, 741 }, titleBar, 699.0f / 1034.0f },      // under a panel
        { { 0, 0, 1920, 1080 }, titleBar, 1038.0f / 1034.0f },
        { { 0, 0, 3840, 2160 }, {}, 2160.0f / 1034.0f },
        { { 0, 0, 1000, 4000 }, {}, 1000.0f / 1400.0f },           // a screen on its side
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (EditorScale::fitting (c.area, content, c.frame), c.scale) << c.area.toString();

    EXPECT_FLOAT_EQ (WindowZoom::shownScale (100, 0.7f), 0.7f);
    EXPECT_FLOAT_EQ (WindowZoom::shownScale (125, 2.0f), 1.25f);
    EXPECT_EQ (WindowZoom::stepFromText ("150"), 150);
    EXPECT_EQ (WindowZoom::stepFromText ("150 %"), std::nullopt);
}

// At 100 % the window adds nothing to the editor's pixels, which are those of the documents'
// picture; at another step all of it is drawn smaller or larger, in the same proportions.
TEST_F (StandaloneWindow, At100PercentTheEditorIsDrawnAsTheDocumentsShowIt)
{
    ZoomedView view { content };
    ASSERT_EQ (view.getWidth(), 1400);
    ASSERT_EQ (view.getHeight(), PlayerBar::height + 940 + KeyboardStrip::height);

    const auto drawn = view.createComponentSnapshot ({ 0, PlayerBar::height, 1400, 940 });
    BrulkBassAudioProcessor another;
    BrulkBassAudioProcessorEditor alone { another };
    EXPECT_EQ (differingPixels (drawn, alone.createComponentSnapshot (alone.getLocalBounds())), 0);

    // The documents' picture is drawn with the framework the package is built with; later versions
    // render text a little differently.
   #if JUCE_MAJOR_VERSION == 7
    EXPECT_EQ (differingPixels (drawn, juce::ImageFileFormat::loadFrom (juce::File (BRULK_EDITOR_PICTURE))), 0);
   #endif

    // The editor's header bar ends 54 pixels down, 88 below the window's top: at 75 %, 66 below it.
    const juce::Colour headerBar { 0xff1c1c1a }, background { 0xff0e0f0d };
    ASSERT_EQ (drawn.getPixelAt (1000, 53), headerBar);
    view.setScale (0.75f);
    EXPECT_EQ (view.getWidth(), 1050);
    EXPECT_EQ (view.getHeight(), 776);
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1400, 1034)) << "the content keeps its own size";
    const auto small = view.createComponentSnapshot (view.getLocalBounds());
    EXPECT_EQ (small.getPixelAt (750, 64), headerBar);
    EXPECT_EQ (small.getPixelAt (750, 68), background);
}

TEST_F (StandaloneWindow, TheZoomBoxOffersTheStepsThatFitAndSaysWhenTheWindowIsSmaller)
{
    auto& zoom = part<juce::ComboBox> ("zoom");
    std::vector<int> chosen;
    content.bar.onZoomChosen = [&] (int step) { chosen.push_back (step); };

    // The fitting scales of a large screen, and of 1366 x 768, 1280 x 720 and 1024 x 600 screens
    // with a title bar: each still has steps to choose, and those too large say why.
    struct Case { int step; float fitting; int largestOffered; const char* shown; };
    const Case cases[] = {
        { 125, 1.3f, 125, "125 %" },
        { 100, 0.702f, 67, "70 %" },
        { 100, 0.676f, 67, "68 %" },
        { 100, 0.56f, 50, "56 %" },
    };
    for (const auto& c : cases)
    {
        content.bar.showZoom (c.step, c.fitting);
        EXPECT_EQ (zoom.getText(), c.shown);
        for (const auto step : WindowZoom::steps)
        {
            const auto offered = step <= c.largestOffered;
            EXPECT_EQ (zoom.isItemEnabled (step), offered) << step << " at " << c.fitting;
            EXPECT_EQ (zoom.getItemText (zoom.indexOfItemId (step)),
                       WindowZoom::textOf (step) + (offered ? "" : " (needs a larger screen)"));
        }
    }

    zoom.setSelectedId (50, juce::sendNotificationSync);
    EXPECT_EQ (chosen, std::vector<int> { 50 });
}

// The menu lists what brulk-render has built in, by category, then the player's own patches, and
// a patch that does not load leaves the sound and says why in the bar.
TEST_F (StandaloneWindow, ThePresetsMenuChoosesFactoryPresetsAndThePlayersOwnPatches)
{
    const auto folder = userPatchesFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Dark.xml").replaceWithText (R"(<PARAMETERS><PARAM id="filter_cutoff" value="300"/></PARAMETERS>)"));
    ASSERT_TRUE (folder.getChildFile (juce::CharPointer_UTF8 ("br\xc3\xb6ken.xml")).replaceWithText ("<PARAMETERS>"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a patch"));
    ASSERT_TRUE (folder.getChildFile ("Live/Wobble.xml").create());
    ASSERT_TRUE (folder.getChildFile ("Live/Wobble.xml").replaceWithText (R"(<PARAMETERS><PARAM id="filter_cutoff" value="500"/></PARAMETERS>)"));
    ASSERT_TRUE (folder.getChildFile ("Live/Old/Growl.xml").create());
    ASSERT_TRUE (folder.getChildFile ("Notes/notes.txt").create());

    std::vector<juce::String> order;
    const auto menu = makePresetMenu (sound, folder, [this] (const juce::File& patch) { content.bar.loadPatch (patch); });
    findItem (menu, {}, &order);

    std::vector<juce::String> expected { "Init Patch" };
    juce::String category;
    for (const auto& preset : factoryPresets())
    {
        if (preset.category != category)
            expected.push_back ("# " + (category = preset.category));
        expected.push_back (preset.name);
    }
    for (const auto* rest : { "# Your patches", "Live", "br\xc3\xb6ken (cannot be read)", "Dark" })
        expected.push_back (juce::CharPointer_UTF8 (rest));
    EXPECT_EQ (order, expected);

    findItem (menu, "Stutter Wobble")->action();
    EXPECT_EQ (part<juce::Label> ("sound_name").getText(), "Stutter Wobble");
    EXPECT_TRUE (findItem (makePresetMenu (sound, folder, {}), "Stutter Wobble")->isTicked);

    // The whole message, its file's name read as UTF-8, goes to the terminal too.
    testing::internal::CaptureStderr();
    findItem (menu, juce::CharPointer_UTF8 ("br\xc3\xb6ken (cannot be read)"))->action();
    const auto printed = juce::String::fromUTF8 (testing::internal::GetCapturedStderr().c_str());
    const auto brokenPath = folder.getChildFile (juce::CharPointer_UTF8 ("br\xc3\xb6ken.xml")).getFullPathName();
    EXPECT_TRUE (notice().startsWith ("Cannot read patch '" + brokenPath + "': line 1")) << notice();
    EXPECT_EQ (printed, "Brulk Bass: " + notice() + "\n");
    EXPECT_EQ (part<juce::Label> ("sound_name").getText(), "Stutter Wobble");

    findItem (menu, "Dark")->action();
    EXPECT_EQ (notice(), "");
    EXPECT_EQ (part<juce::Label> ("sound_name").getText(), "Dark");
    EXPECT_NEAR (processor.parameters.getRawParameterValue ("filter_cutoff")->load(), 300.0f, 0.01f);

    // A patch in a sub-folder, named as a factory preset, is ticked alone, in its sub-menu.
    auto* live = findItem (menu, "Live");
    ASSERT_NE (live, nullptr);
    ASSERT_NE (live->subMenu, nullptr);
    std::vector<juce::String> inLive;
    findItem (*live->subMenu, {}, &inLive);
    EXPECT_EQ (inLive, (std::vector<juce::String> { "Old", "Wobble" }));
    findItem (*live->subMenu, "Wobble")->action();
    const auto after = makePresetMenu (sound, folder, {});
    EXPECT_FALSE (findItem (after, "Wobble")->isTicked);
    EXPECT_TRUE (findItem (after, "Live")->isTicked);
    EXPECT_TRUE (findItem (*findItem (after, "Live")->subMenu, "Wobble")->isTicked);

    folder.deleteRecursively();
    EXPECT_NE (findItem (makePresetMenu (sound, folder, {}), "None yet: Save... keeps them in ~/.local/share/Brulk Bass/Patches"), nullptr);
}

// The picture of the documents: the window at 100 %, its Presets menu open over the editor.
TEST_F (StandaloneWindow, DrawsItselfWithThePresetsMenuOpen)
{
    const auto folder = userPatchesFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Late Night.xml").replaceWithText ("<PARAMETERS/>"));
    sound.choosePreset (findFactoryPreset ("Brulk Growl"));
    content.bar.showZoom (100, 1.0f);
    content.keys.keyPressed (juce::KeyPress ('c'), nullptr);

    content.bar.showPresetMenu();
    juce::Component* menu = nullptr;
    for (auto* child : content.getChildren())
        if (child->getName() == "menu")
            menu = child;
    ASSERT_NE (menu, nullptr);
    ASSERT_TRUE (menu->isVisible());
    EXPECT_TRUE (content.getLocalBounds().contains (menu->getBounds()));

    const auto picture = content.createComponentSnapshot (content.getLocalBounds());
    juce::PopupMenu::dismissAllActiveMenus();
    content.keys.releaseKeys();

    juce::File file (BRULK_STANDALONE_PICTURE);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, stream));
}
