/*
 * Checks the plug-in editor window against its unscaled content, the host's resize limits, scaled
 * drawing, the width reported on closing, the opening scale chosen from a remembered scale and a
 * screen, and the width kept in a settings file. The fixture builds one processor and an editor on
 * it, and the drawing tests compare component snapshots.
 */
#include "EditorScale.h"
#include "EditorSizeSetting.h"
#include "PluginEditor.h"

#include <gtest/gtest.h>

namespace
{
// Snapshots the component at its own local bounds, so components of equal size give images of
// equal dimensions.
juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds());
}

// Walks only a's dimensions, so callers assert equal bounds first, as the first test does before
// counting.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;
    return count;
}

class EditorWindow : public ::testing::Test
{
protected:
    BrulkBassAudioProcessor processor;
    // Declared after the processor it is built on, since members are initialised in declaration
    // order.
    BrulkBassAudioProcessorEditor window { processor };
};
} // namespace

TEST_F (EditorWindow, AtFullSizeDrawsTheContentPixelForPixel)
{
    // A second content on the same processor, drawn on its own without any scaling, serves as the
    // reference picture.
    EditorContent content { processor };
    const auto drawn = snapshotOf (window);
    const auto own = snapshotOf (content);

    ASSERT_EQ (drawn.getBounds(), juce::Rectangle<int> (0, 0, 1400, 940));
    ASSERT_EQ (own.getBounds(), drawn.getBounds());
    EXPECT_EQ (differingPixels (drawn, own), 0);
}

TEST_F (EditorWindow, TheHostMayResizeItFromHalfToTwiceKeepingItsProportions)
{
    EXPECT_TRUE (window.isResizable());

    struct Case { juce::Rectangle<int> asked, given; };
    // Proportions are 1400 by 940. For 1050 by 900 the height is kept and the width becomes 900 ×
    // 1400 / 940 ≈ 1340.
    const Case cases[] = {
        { { 0, 0, 700, 470 }, { 0, 0, 700, 470 } },
        { { 0, 0, 300, 200 }, { 0, 0, 700, 470 } },       // no smaller than half
        { { 0, 0, 5000, 4000 }, { 0, 0, 2800, 1880 } },   // no larger than twice
        { { 0, 0, 1050, 900 }, { 0, 0, 1340, 900 } },     // narrower than its proportions: widened
        { { 0, 0, 1400, 940 }, { 0, 0, 1400, 940 } },
    };

    for (const auto& c : cases)
    {
        // Goes through the window's constrainer, as a host resize would, rather than setting the
        // bounds directly.
        window.setBoundsConstrained (c.asked);
        EXPECT_EQ (window.getBounds(), c.given) << c.asked.toString();
    }
}

// Drawn through a transform: the content keeps its size and its controls their places.
TEST_F (EditorWindow, DrawsTheContentAtTheWindowsScale)
{
    const juce::Colour headerBar { 0xff1c1c1a };
    const juce::Colour background { 0xff0e0f0d };

    // 75 % of 1400 by 940. At this scale the 54-high header bar ends near 40.5, so y 38 lies
    // inside it and y 43 below it.
    window.setSize (1050, 705);
    const auto drawn = snapshotOf (window);

    // The header bar is 54 high at full size.
    EXPECT_EQ (drawn.getPixelAt (750, 38), headerBar);
    EXPECT_EQ (drawn.getPixelAt (750, 43), background);
    EXPECT_EQ (drawn.getPixelAt (1049, 704), background) << "the scaled content reaches the corner";

    // Kept in the build folder: the picture of the window at 75 % in the documents is this one.
    juce::File file (BRULK_EDITOR_SNAPSHOT_75);
    // A juce::FileOutputStream on an existing file appends to it, so the old picture is deleted
    // first and the PNG replaces it.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (drawn, stream));
}

TEST (EditorWindowClosing, TellsTheWidthTheHostChoseSinceItOpened)
{
    BrulkBassAudioProcessor processor;

    for (const bool resized : { false, true })
    {
        std::optional<int> told;
        {
            // Opened at 0.75, which is 1050 by 705. The callback fires when this inner scope
            // destroys the window.
            BrulkBassAudioProcessorEditor window { processor, 0.75f };
            window.onClosedAtChosenWidth = [&told] (int width) { told = width; };
            if (resized)
                window.setSize (1400, 940);
        }
        // A window the host never resized reports nothing, and one set to 1400 reports that width.
        EXPECT_EQ (told, resized ? std::optional<int> (1400) : std::nullopt);
    }
}

TEST (EditorScale, OpensAtTheWishedScaleOrTheLargestThatFitsTheScreen)
{
    struct Case
    {
        std::optional<float> remembered;
        std::optional<juce::Rectangle<int>> screen;
        juce::Rectangle<int> window;
    };
    // A screen's height less 68 caps the window's height, for example 1080 gives 1012 at 1.5 and
    // 720 gives 652. The width follows the proportions, and the scale is kept between 0.5 and 2
    // (3.0 gives 2800 by 1880).
    const Case cases[] = {
        { {}, juce::Rectangle<int> (0, 0, 1920, 1080), { 1400, 940 } },
        { {}, juce::Rectangle<int> (1920, 0, 1366, 768), { 1043, 700 } },    // 768 less the host's frame
        { {}, juce::Rectangle<int> (0, 0, 1280, 720), { 971, 652 } },
        { {}, juce::Rectangle<int> (0, 0, 1024, 600), { 792, 532 } },
        { {}, juce::Rectangle<int> (0, 0, 800, 480), { 700, 470 } },         // never below half
        { 1.5f, juce::Rectangle<int> (0, 0, 3840, 2160), { 2100, 1410 } },
        { 1.5f, juce::Rectangle<int> (0, 0, 1920, 1080), { 1507, 1012 } },
        { 0.75f, juce::Rectangle<int> (0, 0, 1920, 1080), { 1050, 705 } },
        { 3.0f, {}, { 2800, 1880 } },                                         // no screen known
        { 0.1f, {}, { 700, 470 } },
        { {}, {}, { 1400, 940 } },
    };

    for (const auto& c : cases)
    {
        // opening chooses a scale, and windowBounds turns that scale into the window's rectangle.
        const auto window = EditorScale::windowBounds (EditorScale::opening (c.remembered, c.screen));
        EXPECT_EQ (window, c.window) << c.remembered.value_or (0.0f) << " on " << c.screen.value_or (juce::Rectangle<int>()).toString();
    }
}

TEST (EditorSizeSetting, KeepsTheWidthAndReadsNothingElse)
{
    // A fresh folder named by a new Uuid keeps runs apart, and it does not exist yet, so saveWidth
    // has to create it.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("editor-size-" + juce::Uuid().toString());
    const auto file = folder.getChildFile ("Plug-in Window.settings");

    EXPECT_EQ (EditorSizeSetting::loadWidth (file), std::nullopt) << "no file";
    ASSERT_TRUE (EditorSizeSetting::saveWidth (file, 1050)) << "into a folder not made yet";
    EXPECT_EQ (EditorSizeSetting::loadWidth (file), 1050);

    // Each text replaces the whole file. Negative, fractional, exponent, repeated and tagged forms
    // must all read back as no width.
    for (const auto* damaged : { "", "abc", "-700", "1050.5", "12345", "1e3", "1050 1050", "<width>1050</width>" })
    {
        ASSERT_TRUE (file.replaceWithText (damaged));
        EXPECT_EQ (EditorSizeSetting::loadWidth (file), std::nullopt) << damaged;
    }

    folder.deleteRecursively();
}
