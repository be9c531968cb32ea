/*
 * Renders the editor with createComponentSnapshot and checks chosen pixels against the colours
 * below: the header bar, the background, screw heads, the speckled plate under a diagonal sheen,
 * and orange title text. The bare-plate check reads the look-and-feel's noise texture to find the
 * pixels the speckles leave untouched, and compares those with the colour that plateUnderSheen
 * computes. A second snapshot taken with a plain LookAndFeel_V4 separates the layers that come
 * from the custom look-and-feel from those the editor paints itself. drawSection is also called on
 * a transparent canvas with empty areas.
 */
#include "EditorProbe.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
const juce::Colour headerBar { 0xff1c1c1a };
const juce::Colour background { 0xff0e0f0d };
const juce::Colour panel { 0xff1a1c19 };
const juce::Colour screwHead { 0xff2e3029 };
const juce::Colour orange { 0xffe07830 };

// A stretch of the oscillator 1 panel between its title and its waveform buttons.
const juce::Rectangle<int> osc1Area { 14, 68, 400, 400 };
// A 48 by 10 strip inside the oscillator 1 section, below its title.
const juce::Rectangle<int> bareOsc1Plate { 40, 98, 48, 10 };

// Counts exact colour matches in a half-open area, so the right and bottom edges are excluded.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}

// Counts distinct ARGB values, so two colours that differ only in alpha count as two.
int distinctColours (const juce::Image& image, juce::Rectangle<int> area)
{
    std::set<juce::uint32> colours;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

// The panel colour under the sheen, which runs from the panel's top-left to its bottom-right corner.
juce::Colour plateUnderSheen (juce::Point<int> pixel, juce::Rectangle<int> area)
{
    // along projects the pixel's centre onto the panel's diagonal, going from 0 at the top-left to
    // 1 at the bottom-right. For pixel (40, 98) in osc1Area, the offset is (26.5, 30.5), so along
    // = 22800 / 320000, which is about 0.071.
    const auto diagonal = (area.getBottomRight() - area.getPosition()).toFloat();
    const auto offset = pixel.toFloat() + juce::Point<float> (0.5f, 0.5f) - area.getPosition().toFloat();
    const float along = offset.getDotProduct (diagonal) / diagonal.getDotProduct (diagonal);
    // The two sheen colours are blended by along, and the result is laid over the panel grey.
    return panel.overlaidWith (juce::Colour (0x14ffffff).interpolatedWith (juce::Colour (0x22000000), along));
}

class EditorPainting : public ::testing::Test
{
protected:
    juce::Image snapshot() { return editor.createComponentSnapshot (editor.getLocalBounds()); }

    BrulkBassAudioProcessor processor;
    EditorContent editor { processor };
    EditorProbe probe { editor };
};
} // namespace

TEST_F (EditorPainting, SavesTheWholeWindowAsSeen)
{
    const auto image = snapshot();
    ASSERT_EQ (image.getWidth(), 1400);
    ASSERT_EQ (image.getHeight(), 940);

    // Kept in the build folder, for a reviewer to compare with the picture in the docs.
    juce::File file (BRULK_EDITOR_SNAPSHOT);
    // Deleted first because a juce::FileOutputStream on an existing file writes from its end,
    // which would leave the old image in front of the new one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    juce::PNGImageFormat png;
    EXPECT_TRUE (png.writeImageToStream (image, stream));

    EXPECT_EQ (image.getPixelAt (1000, 10), headerBar);
    // Rows 0 to 53 are header bar, across the full width up to x = 1399, and row 54 is already
    // background.
    EXPECT_EQ (image.getPixelAt (1399, 53), headerBar);
    EXPECT_EQ (image.getPixelAt (1000, 54), background) << "the header bar is 54 high";
    EXPECT_EQ (image.getPixelAt (5, 500), background);

    // Screw heads: the first of "OSCILLATOR 1" and the last of "BRULK CIRCUIT".
    EXPECT_EQ (image.getPixelAt (23, 77), screwHead);
    EXPECT_EQ (image.getPixelAt (1379, 919), screwHead);

    // The plate: where the speckles leave it bare it is the panel grey under the sheen.
    const auto& texture = probe.lookAndFeel().getNoiseTexture();
    int barePixels = 0;
    for (int y = bareOsc1Plate.getY(); y < bareOsc1Plate.getBottom(); ++y)
    {
        for (int x = bareOsc1Plate.getX(); x < bareOsc1Plate.getRight(); ++x)
        {
            // The texture tiles every 64 pixels from one pixel inside the section's top-left
            // corner. Plate pixel (40, 98) therefore reads texture pixel (25, 29), and only pixels
            // where the texture is fully transparent are compared.
            if (texture.getPixelAt ((x - osc1Area.getX() - 1) % 64, (y - osc1Area.getY() - 1) % 64).getAlpha() != 0)
                continue;

            const auto seen = image.getPixelAt (x, y);
            const auto expected = plateUnderSheen ({ x, y }, osc1Area);
            // Each channel may differ by 2 to allow for rounding in the blend.
            EXPECT_NEAR (seen.getRed(), expected.getRed(), 2) << x << ", " << y;
            EXPECT_NEAR (seen.getGreen(), expected.getGreen(), 2) << x << ", " << y;
            EXPECT_NEAR (seen.getBlue(), expected.getBlue(), 2) << x << ", " << y;
            ++barePixels;
        }
    }
    // At least 50 of the strip's 480 pixels must be bare, so the comparison is not passed
    // vacuously.
    EXPECT_GT (barePixels, 50);
    EXPECT_GT (distinctColours (image, bareOsc1Plate), 4) << "speckled";

    // The orange title, solid in the strokes of its bold letters, and a section title.
    EXPECT_GT (countPixels (image, { 28, 13, 280, 30 }, orange), 300);
    // The stretch of the header from x = 320 to 560 must hold no orange at all.
    EXPECT_EQ (countPixels (image, { 320, 0, 240, 54 }, orange), 0);
    EXPECT_GT (countPixels (image, { 14, 68, 400, 28 }, orange), 30);
}

TEST_F (EditorPainting, PanelsWithoutTheTextureKeepEveryOtherLayer)
{
    const auto textured = snapshot();
    // With a plain look-and-feel, the texture should vanish while the screws, header and titles
    // remain, which shows that those are painted by the editor.
    juce::LookAndFeel_V4 plain;
    editor.setLookAndFeel (&plain);
    const auto bare = snapshot();
    editor.setLookAndFeel (nullptr);

    // Up to three colours are allowed, leaving room for steps in the sheen gradient across the
    // strip.
    EXPECT_LE (distinctColours (bare, bareOsc1Plate), 3) << "no speckles";
    EXPECT_GT (distinctColours (textured, bareOsc1Plate), 4);
    EXPECT_EQ (bare.getPixelAt (23, 77), screwHead);
    EXPECT_EQ (bare.getPixelAt (1000, 10), headerBar);
    EXPECT_GT (countPixels (bare, { 14, 68, 400, 28 }, orange), 30);
}

TEST_F (EditorPainting, AnEmptySectionDrawsNothing)
{
    // One area has zero width and the other zero height; both must leave the canvas untouched.
    for (auto area : { juce::Rectangle<int> (10, 10, 0, 50), juce::Rectangle<int> (10, 10, 80, 0) })
    {
        // The canvas starts fully transparent, so any pixel that drawSection draws would show a
        // non-zero alpha.
        juce::Image canvas (juce::Image::ARGB, 100, 100, true);
        {
            juce::Graphics g (canvas);
            editor.drawSection (g, area, "OSCILLATOR 1");
        }

        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ (canvas.getPixelAt (x, y).getAlpha(), 0) << area.toString() << " at " << x << ", " << y;
    }
}
