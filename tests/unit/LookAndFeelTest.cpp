/*
 * Checks the custom look-and-feel and the waveform button by drawing them into cleared ARGB images
 * and testing single pixels, regions and whole images. The speckle texture is compared pixel for
 * pixel with a reference 48-bit linear congruential generator fed the same seed, so both must
 * consume draws in the same order. KnobDrawing draws a rotary slider once in its constructor and
 * keeps the canvas for the knob tests, while the fader and button tests build their own canvases.
 * Many colours are compared exactly, so a change to a palette value or a layout constant shows up
 * here.
 */
#include "BrulkLookAndFeel.h"
#include "WaveformButton.h"

#include <gtest/gtest.h>

namespace
{
// Reads one pixel as it sits in memory, premultiplied, instead of the unpremultiplied colour that
// getPixelAt returns, so comparisons are exact. The pointer is read as PixelARGB, so the image
// must be in ARGB format; the texture test asserts that first.
juce::uint32 rawPixel (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getNativeARGB();
}

// True when every pixel in the area has alpha 0; an empty area gives true. It stops at the first
// visible pixel.
bool isTransparent (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Classifies the pointer colour: fully opaque, strong red, middling green, little blue. For
// 0xffe07830, red 0xe0 > 0xc0, green 0x78 lies between 0x60 and 0xb0 and blue 0x30 < 0x80, so it
// passes; the knob face 0xff252723 fails on red.
bool isOrangeish (juce::Colour c)
{
    return c.getAlpha() == 0xff && c.getRed() > 0xc0 && c.getGreen() > 0x60 && c.getGreen() < 0xb0 && c.getBlue() < 0x80;
}

// The framework's documented generator: a 48-bit linear congruential sequence.
struct ReferenceGenerator
{
    // Only the low 48 bits matter; each step masks the product back to them.
    juce::uint64 state;

    int nextInt (int bound)
    {
        state = (state * 0x5deece66dULL + 11) & 0xffffffffffffULL;
        const auto output = (juce::uint32) (state >> 16);
        // Takes the top 32 of the 48 bits and scales them to [0, bound) by multiplying and keeping
        // the high word, so an output of 0x80000000 with bound 100 gives 50.
        return (int) (((juce::uint64) output * (juce::uint64) bound) >> 32);
    }
};

// Rebuilds one texture pixel. The first draw picks the alpha band: 0 to 34 leave the pixel empty,
// 35 to 64 give alpha 3 to 12, 65 to 84 give 2 to 7 and 85 to 99 give 5 to 22. An empty pixel
// skips the second draw, but every pixel still takes the colour draw, so the sequence stays in
// step with the texture's.
juce::Colour referenceSpeckle (ReferenceGenerator& generator)
{
    const int r = generator.nextInt (100);
    const int alpha = r < 35 ? 0
                    : r < 65 ? 3 + generator.nextInt (10)
                    : r < 85 ? 2 + generator.nextInt (6)
                             : 5 + generator.nextInt (18);
    // One colour draw in four picks the non-black value; the rest stay black.
    const juce::uint32 rgb = generator.nextInt (4) == 0 ? 0x63462d : 0x000000;
    return juce::Colour (rgb).withAlpha ((juce::uint8) alpha);
}

struct KnobDrawing
{
    // Draws a knob once at the origin with the slider's own rotary angles; the value goes both
    // into the slider and in as the drawn position, on a 0 to 1 range. The canvas is cleared to
    // transparent when it is created, so anything not drawn keeps alpha 0.
    explicit KnobDrawing (int width, int height, double value = 0.5)
        : canvas (juce::Image::ARGB, width, height, true)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setRange (0.0, 1.0);
        slider.setValue (value, juce::dontSendNotification);
        const auto rotary = slider.getRotaryParameters();

        juce::Graphics g (canvas);
        look.drawRotarySlider (g, 0, 0, width, height, (float) value, rotary.startAngleRadians,
                               rotary.endAngleRadians, slider);
    }

    BrulkLookAndFeel look;
    juce::Slider slider;
    juce::Image canvas;
};
} // namespace

TEST (SpeckleTexture, IsExactlyWhatTheSeededGeneratorYields)
{
    // The texture is expected to be 64 x 64 ARGB; the loops below rely on that size.
    const BrulkLookAndFeel look;
    const auto& texture = look.getNoiseTexture();
    ASSERT_EQ (texture.getWidth(), 64);
    ASSERT_EQ (texture.getHeight(), 64);
    ASSERT_EQ (texture.getFormat(), juce::Image::ARGB);

    // Uses the same seed the texture must use; the loop walks rows with x fastest, so the texture
    // has to be filled in that order for the draws to line up.
    ReferenceGenerator generator { 0xabcd1234 };

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ (rawPixel (texture, x, y), referenceSpeckle (generator).getPixelARGB().getNativeARGB())
                << "at " << x << ", " << y;
}

// Passes only if each instance starts its generator from the same seed rather than carrying state
// over.
TEST (SpeckleTexture, IsTheSameInEveryInstance)
{
    const BrulkLookAndFeel first, second;

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ (rawPixel (first.getNoiseTexture(), x, y), rawPixel (second.getNoiseTexture(), x, y));
}

TEST (SpeckleTexture, IsAThirdEmptyAndOtherwiseFaintDarkOrBrown)
{
    const BrulkLookAndFeel look;
    int empty = 0, faintest = 255, strongest = 0, clearSpeckles = 0, clearBrown = 0;

    for (int y = 0; y < 64; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            const auto pixel = look.getNoiseTexture().getPixelAt (x, y);
            const int alpha = pixel.getAlpha();

            if (alpha == 0)
            {
                ++empty;
                continue;
            }

            faintest = std::min (faintest, alpha);
            strongest = std::max (strongest, alpha);

            // Only the stronger speckles keep enough colour to tell brown from dark.
            if (alpha >= 8)
            {
                ++clearSpeckles;
                // Brown has more red than blue; black has neither, so only the coloured speckles
                // are counted.
                if (pixel.getRed() > pixel.getBlue())
                    ++clearBrown;
            }
        }
    }

    // The expected values follow from the reference bands: 35 in 100 empty, faintest alpha 2 from
    // 2 + 0, strongest 22 from 5 + 17, and one colour draw in four giving brown.
    EXPECT_NEAR (empty / 4096.0, 0.35, 0.03);
    EXPECT_EQ (faintest, 2);
    EXPECT_EQ (strongest, 22);
    EXPECT_NEAR (clearBrown / (double) clearSpeckles, 0.25, 0.05);
}

TEST (Knob, TooSmallAnAreaDrawsNothing)
{
    // radius = min ((height - 14) / 2, width / 2) - 3 falls below 3.
    for (auto [width, height] : { std::pair { 20, 20 }, std::pair { 11, 60 }, std::pair { 60, 25 } })
    {
        // For 20 x 20 the radius is min (3, 10) - 3 = 0; for 11 x 60 it is min (23, 5.5) - 3 =
        // 2.5; for 60 x 25 it is min (5.5, 30) - 3 = 2.5.
        const KnobDrawing knob (width, height);
        EXPECT_TRUE (isTransparent (knob.canvas, { width, height })) << width << " x " << height;
    }
}

TEST (Knob, ASmallKnobDrawsOnlyItsTrackAndRangeTexts)
{
    // radius 5.5: no body and no pointer, but the track and both range texts.
    const KnobDrawing knob (17, 40);
    const auto& canvas = knob.canvas;

    // Radius 5.5 is min ((40 - 14) / 2, 17 / 2) - 3 = min (13, 8.5) - 3, around (8.5, 13). The
    // probe at (3, 13) lies on the ring's left side, 5.5 from the centre, and the bottom 14 rows
    // hold the texts.
    EXPECT_TRUE (isTransparent (canvas, { 7, 11, 3, 4 })) << "no body at the centre";
    EXPECT_GT (canvas.getPixelAt (3, 13).getAlpha(), 0) << "track at the left of the ring";
    EXPECT_FALSE (isTransparent (canvas, { 0, 26, 17, 14 })) << "range texts";

    // No pixel anywhere may pass the pointer test, so no pointer is drawn at this size.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_FALSE (isOrangeish (canvas.getPixelAt (x, y))) << "pointer at " << x << ", " << y;
}

TEST (Knob, PointsAlongTheRotaryRangeAndKeepsTheRangeTextsBelow)
{
    // An 87 x 126 knob: track radius 40.5 around (43.5, 56), body radius 37.
    struct Case { double value; juce::Point<int> onPointer; juce::Point<int> offPointer; };
    // Track radius 40.5 is min ((126 - 14) / 2, 87 / 2) - 3 = 43.5 - 3, around (43.5, 56). The
    // probes for values 0 and 1 mirror each other about x 43.5, and at 0.5 the probe lies 16
    // pixels straight above the centre.
    const Case cases[] = {
        { 0.0, { 32, 70 }, { 54, 70 } },   // about seven o'clock
        { 0.5, { 43, 40 }, { 32, 70 } },   // straight up
        { 1.0, { 54, 70 }, { 32, 70 } },   // about five o'clock
    };

    for (const auto& c : cases)
    {
        const KnobDrawing knob (87, 126, c.value);
        EXPECT_TRUE (isOrangeish (knob.canvas.getPixelAt (c.onPointer.x, c.onPointer.y))) << c.value;
        EXPECT_FALSE (isOrangeish (knob.canvas.getPixelAt (c.offPointer.x, c.offPointer.y))) << c.value;
        // (60, 56) lies 16.5 right of the centre, inside the body of radius 37, for every value
        // tried.
        EXPECT_EQ (knob.canvas.getPixelAt (60, 56), juce::Colour (0xff252723)) << "knob face";
        EXPECT_EQ (knob.canvas.getPixelAt (1, 56), juce::Colour (0xff080908)) << "track at the left of the ring";

        // Rows 100 to 111 stay empty and the texts fill rows 112 to 125, split at x 43 into the
        // minimum on the left and the maximum on the right.
        EXPECT_TRUE (isTransparent (knob.canvas, { 0, 100, 87, 12 })) << "gap above the range texts";
        EXPECT_FALSE (isTransparent (knob.canvas, { 0, 112, 43, 14 })) << "minimum text";
        EXPECT_FALSE (isTransparent (knob.canvas, { 43, 112, 44, 14 })) << "maximum text";
    }
}

TEST (Fader, DrawsItsThumbBarAtTheValuePosition)
{
    BrulkLookAndFeel look;
    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    juce::Image canvas (juce::Image::ARGB, 40, 238, true);
    juce::Graphics g (canvas);

    // Position 50 in a 238-high area: the index bar is drawn on row 50 at the centre, the thumb
    // body reaches up to row 45, and the well below stays bare with nothing beside it.
    look.drawLinearSlider (g, 0, 0, 40, 238, 50.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, fader);

    EXPECT_EQ (canvas.getPixelAt (20, 50), juce::Colour (0xffe07830)) << "index bar";
    EXPECT_EQ (canvas.getPixelAt (8, 45), juce::Colour (0xff252723)) << "thumb body";
    EXPECT_EQ (canvas.getPixelAt (20, 150), juce::Colour (0xff080908)) << "empty well";
    EXPECT_TRUE (isTransparent (canvas, { 0, 150, 8, 10 })) << "nothing beside the well";
}

TEST (Fader, OtherLinearStylesLookLikeTheFrameworkDefault)
{
    // These styles must render pixel for pixel like LookAndFeel_V4 given the same arguments.
    for (auto style : { juce::Slider::LinearHorizontal, juce::Slider::TwoValueHorizontal })
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        juce::Image ours (juce::Image::ARGB, 200, 30, true), framework (juce::Image::ARGB, 200, 30, true);
        BrulkLookAndFeel look;
        juce::LookAndFeel_V4 plain;

        {
            // Each Graphics lives in its own scope, so it is gone before its image is read back.
            juce::Graphics g (ours);
            look.drawLinearSlider (g, 0, 0, 200, 30, 80.0f, 40.0f, 120.0f, style, slider);
        }
        {
            juce::Graphics g (framework);
            plain.drawLinearSlider (g, 0, 0, 200, 30, 80.0f, 40.0f, 120.0f, style, slider);
        }

        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ (rawPixel (ours, x, y), rawPixel (framework, x, y)) << "style " << style << " at " << x << ", " << y;
    }
}

TEST (WaveformButtonDrawing, ShowsItsStateInPlateAndLineColours)
{
    struct Case
    {
        const char* what;
        int index, width, height;
        bool on, highlighted;
        juce::Point<int> linePixel;
        juce::uint32 line;
        juce::uint32 plate;   // at (3, 3); 0 for no plate
    };
    // One row per state: line is the colour at linePixel and plate is the ARGB at (3, 3), where 0
    // means the corner stays fully transparent. Off and not highlighted draws no plate,
    // highlighting alone draws a dark plate, and selection draws the selected plate and the accent
    // line with or without the mouse. Index 5 keeps the same dim line and no plate in every state.
    const Case cases[] = {
        { "sine off", 0, 60, 30, false, false, { 18, 8 }, 0xff585a55, 0 },
        { "sine under the mouse", 0, 60, 30, false, true, { 18, 8 }, 0xff8a8880, 0xff1a1b18 },
        { "sine selected", 0, 60, 30, true, false, { 18, 8 }, 0xffe07830, 0xff221508 },
        { "sine selected under the mouse", 0, 60, 30, true, true, { 41, 21 }, 0xffe07830, 0xff221508 },
        { "saw's upright edge", 2, 49, 26, true, false, { 24, 12 }, 0xffe07830, 0xff221508 },
        { "placeholder off", 5, 60, 30, false, false, { 29, 14 }, 0xff2e3029, 0 },
        { "placeholder on", 5, 60, 30, true, false, { 29, 14 }, 0xff2e3029, 0 },
        { "placeholder under the mouse", 5, 60, 30, true, true, { 29, 14 }, 0xff2e3029, 0 },
    };

    for (const auto& c : cases)
    {
        // paintButton is called directly, so the toggle state set without notification and the
        // highlighted flag are the only inputs.
        WaveformButton button (c.index);
        button.setSize (c.width, c.height);
        button.setToggleState (c.on, juce::dontSendNotification);

        juce::Image canvas (juce::Image::ARGB, c.width, c.height, true);
        juce::Graphics g (canvas);
        button.paintButton (g, c.highlighted, false);

        EXPECT_EQ (canvas.getPixelAt (c.linePixel.x, c.linePixel.y), juce::Colour (c.line)) << c.what;
        EXPECT_EQ (canvas.getPixelAt (3, 3).getARGB(), c.plate) << c.what;
    }
}

TEST (WaveformButtonDrawing, TheSineSpansTheDrawingBox)
{
    WaveformButton button (0);
    button.setSize (60, 30);
    juce::Image canvas (juce::Image::ARGB, 60, 30, true);
    juce::Graphics g (canvas);
    button.paintButton (g, false, false);

    // From x 6.5 to 53.5 around y 15, peaks 6.75 above and below: nothing drawn beyond them.
    EXPECT_TRUE (isTransparent (canvas, { 0, 0, 5, 30 }));
    EXPECT_TRUE (isTransparent (canvas, { 55, 0, 5, 30 }));
    EXPECT_TRUE (isTransparent (canvas, { 0, 0, 60, 7 }));
    EXPECT_TRUE (isTransparent (canvas, { 0, 23, 60, 7 }));
    // The curve begins and ends on the midline, so its two end pixels are visible.
    EXPECT_GT (canvas.getPixelAt (6, 15).getAlpha(), 0);
    EXPECT_GT (canvas.getPixelAt (53, 15).getAlpha(), 0);
}

TEST (WaveformButtonDrawing, UnknownIndicesDrawNothing)
{
    // Indices outside the drawn set still get the selected plate when toggled on, but no line, so
    // the centre pixel is the plain plate colour. The name is the index as text, whatever its
    // value.
    for (int index : { -1, 6, 9 })
    {
        WaveformButton button (index);
        button.setSize (60, 30);
        button.setToggleState (true, juce::dontSendNotification);
        juce::Image canvas (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (canvas);
        button.paintButton (g, false, false);

        EXPECT_EQ (canvas.getPixelAt (30, 15), juce::Colour (0xff221508)) << index << ": only the plate";
        EXPECT_EQ (button.getName(), juce::String (index));
    }
}
