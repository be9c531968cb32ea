/*
 * Draws the instrument's knobs and vertical faders from layered circles, arcs, lines and
 * rectangles in the palette's colours, and builds a 64-pixel speckle image once, in the
 * constructor, for the panels to tile. The constructor also sets the framework's colour ids for
 * combo boxes, popup menus, slider text boxes and toggle buttons. drawRotarySlider keeps a strip
 * at the bottom for the range texts, draws the track, and draws the body and pointer only when
 * there is room for them. drawLinearSlider draws its own fader only for the vertical style and
 * hands every other style to LookAndFeel_V4. makeFont picks the Font constructor by the
 * framework's major version.
 */
#include "BrulkLookAndFeel.h"

#include "Palette.h"

#include <cmath>

namespace
{
constexpr int textureSize = 64;
// The seed is fixed, so the texture repeats exactly; changing it changes the pattern on every
// panel.
constexpr juce::int64 textureSeed = 0xabcd1234;
// The alpha bytes are zero here; each pixel takes its alpha from speckleAlpha through withAlpha.
constexpr juce::uint32 brownSpeckle = 0x0063462d;
constexpr juce::uint32 darkSpeckle = 0x00000000;

// Under each knob: its formatted minimum and maximum.
constexpr float rangeTextHeight = 14.0f;

// Most pixels get a faint speckle, a few a stronger one, about a third none at all.
int speckleAlpha (juce::Random& random)
{
    // r runs 0..99: below 35 gives no speckle (35%), 35..64 gives alpha 3..12 (30%), 65..84 gives
    // 2..7 (20%), and 85..99 gives 5..22 (15%).
    const int r = random.nextInt (100);

    if (r < 35)
        return 0;
    if (r < 65)
        return 3 + random.nextInt (10);
    if (r < 85)
        return 2 + random.nextInt (6);
    return 5 + random.nextInt (18);
}

// The same seed always yields the same texture, so every panel looks alike in every session.
juce::Image makeSpeckleTexture()
{
    // The last argument clears the image, so pixels are transparent until they are set.
    juce::Image texture (juce::Image::ARGB, textureSize, textureSize, true);
    juce::Random random (textureSeed);

    for (int y = 0; y < textureSize; ++y)
    {
        for (int x = 0; x < textureSize; ++x)
        {
            // The random draws come in a fixed order: one or two for the alpha, then one for the
            // colour. Reordering them changes the texture. One pixel in four, on average, is
            // brown.
            const auto alpha = (juce::uint8) speckleAlpha (random);
            const auto rgb = random.nextInt (4) == 0 ? brownSpeckle : darkSpeckle;
            texture.setPixelAt (x, y, juce::Colour (rgb).withAlpha (alpha));
        }
    }

    return texture;
}

void fillCircle (juce::Graphics& g, float cx, float cy, float radius, juce::Colour colour)
{
    g.setColour (colour);
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float fromAngle, float toAngle,
                juce::Colour colour, const juce::PathStrokeType& stroke)
{
    juce::Path arc;
    // Angles are in radians, clockwise from twelve o'clock; the final true starts a new subpath,
    // so the arc is not joined to anything before it.
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.setColour (colour);
    g.strokePath (arc, stroke);
}

void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to,
                 juce::Colour colour, float thickness)
{
    juce::Path line;
    line.startNewSubPath (from);
    line.lineTo (to);
    g.setColour (colour);
    g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void drawKnobBody (juce::Graphics& g, float cx, float cy, float body)
{
    // The circles are drawn from largest to smallest, each covering the middle of the one before.
    // This leaves rings 1, 1 and 0.5 pixels wide in deep, metal-edge and highlight around the
    // face.
    fillCircle (g, cx, cy, body + 2.5f, Palette::deep);
    fillCircle (g, cx, cy, body + 1.5f, Palette::metalEdge);
    fillCircle (g, cx, cy, body + 0.5f, Palette::highlight);
    fillCircle (g, cx, cy, body, Palette::metalFace);

    // Light from the upper left, shade to the lower right of the rim.
    const float rim = body - 1.5f;
    strokeArc (g, cx, cy, rim, -2.1f, -0.2f, Palette::highlight.withAlpha ((juce::uint8) 0x73),
               juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    strokeArc (g, cx, cy, rim, 0.6f, 2.1f, Palette::deep.withAlpha ((juce::uint8) 0x8c),
               juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void drawKnobPointer (juce::Graphics& g, float cx, float cy, float body, float angle)
{
    // Angle 0 points straight up because x uses sin and y subtracts cos, with screen y growing
    // downward. At π/2 the pointer points right. It runs from 12% to 88% of the body radius.
    const float s = std::sin (angle);
    const float c = std::cos (angle);
    const juce::Point<float> inner { cx + s * body * 0.12f, cy - c * body * 0.12f };
    const juce::Point<float> outer { cx + s * body * 0.88f, cy - c * body * 0.88f };
    const juce::Point<float> shadowOffset { 0.6f, 0.6f };

    // A shadow offset 0.6 pixels down and right goes first, then the 3-pixel orange line, then a
    // 1-pixel brighter line over its centre.
    strokeLine (g, inner + shadowOffset, outer + shadowOffset, Palette::deep.withAlpha ((juce::uint8) 0xb2), 3.5f);
    strokeLine (g, inner, outer, Palette::orange, 3.0f);
    strokeLine (g, inner, outer, Palette::orange.brighter (0.5f).withAlpha ((juce::uint8) 0xb2), 1.0f);
}

void drawRangeTexts (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider)
{
    // The minimum is drawn in the left half and the maximum in the right. With an odd width, such
    // as 61, the halves are 30 and 31 pixels.
    const int half = width / 2;
    const int textY = y + height - (int) rangeTextHeight;

    g.setColour (Palette::valueText);
    g.setFont (makeFont (8.0f));
    // Text is limited to one line and may be squeezed to 60% of its width before it is truncated.
    g.drawFittedText (slider.getTextFromValue (slider.getMinimum()),
                      juce::Rectangle<int> (x, textY, half, (int) rangeTextHeight),
                      juce::Justification::centredLeft, 1, 0.6f);
    g.drawFittedText (slider.getTextFromValue (slider.getMaximum()),
                      juce::Rectangle<int> (x + half, textY, width - half, (int) rangeTextHeight),
                      juce::Justification::centredRight, 1, 0.6f);
}

void drawFaderWell (juce::Graphics& g, float cx, float y, float height)
{
    g.setColour (Palette::deep);
    // The outer well is 11 pixels wide and reaches 1 pixel past each end; the inner one is 8 wide.
    g.fillRoundedRectangle ({ cx - 5.5f, y - 1.0f, 11.0f, height + 2.0f }, 3.0f);
    g.setColour (Palette::deep.withAlpha ((juce::uint8) 0xf2));
    g.fillRoundedRectangle ({ cx - 4.0f, y, 8.0f, height }, 2.0f);

    g.setColour (Palette::highlight.withAlpha ((juce::uint8) 0x66));
    // A light 1-pixel line on the left edge and a dark one on the right, each inset 2 pixels from
    // the ends, give the well a bevel.
    g.fillRect (juce::Rectangle<float> (cx - 4.0f, y + 2.0f, 1.0f, height - 4.0f));
    g.setColour (juce::Colour (0x66000000));
    g.fillRect (juce::Rectangle<float> (cx + 3.0f, y + 2.0f, 1.0f, height - 4.0f));
    g.setColour (Palette::highlight.withAlpha ((juce::uint8) 0x38));
    g.drawRoundedRectangle ({ cx - 4.0f, y, 8.0f, height }, 2.0f, 0.8f);

    g.setColour (Palette::highlight.withAlpha ((juce::uint8) 0x59));
    // Ticks sit at a quarter, a half and three quarters of the height, 5 pixels long, just outside
    // the well on each side.
    for (float fraction : { 0.25f, 0.5f, 0.75f })
    {
        const float t = y + height * fraction - 0.5f;
        g.fillRect (juce::Rectangle<float> (cx - 10.0f, t, 5.0f, 1.0f));
        g.fillRect (juce::Rectangle<float> (cx + 5.0f, t, 5.0f, 1.0f));
    }
}

void drawFaderThumb (juce::Graphics& g, float cx, float width, float sliderPos)
{
    constexpr float thumbHeight = 14.0f;
    // The thumb is at most 28 pixels wide and keeps 2 pixels clear on each side; a width of 20
    // gives 16.
    const float tw = juce::jmin (width - 4.0f, 28.0f);
    const float tx = cx - tw / 2.0f;
    // The thumb is centred on sliderPos, and the orange bar drawn at 781 marks that exact
    // position.
    const float ty = sliderPos - thumbHeight / 2.0f;
    const juce::Rectangle<float> thumb { tx, ty, tw, thumbHeight };

    g.setColour (juce::Colour (0xa6000000));
    g.fillRoundedRectangle (thumb.translated (1.5f, 2.5f), 3.0f);
    g.setColour (Palette::metalFace);
    g.fillRoundedRectangle (thumb, 3.0f);

    g.setColour (Palette::highlight.withAlpha ((juce::uint8) 0xa6));
    g.fillRect (juce::Rectangle<float> (tx + 3.0f, ty + 1.0f, tw - 6.0f, 1.5f));
    g.setColour (Palette::deep.withAlpha ((juce::uint8) 0x8c));
    g.fillRect (juce::Rectangle<float> (tx + 3.0f, ty + 11.5f, tw - 6.0f, 1.5f));
    g.setColour (Palette::highlight.withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (thumb, 3.0f, 1.0f);

    g.setColour (Palette::orange);
    g.fillRect (juce::Rectangle<float> (tx + 4.0f, sliderPos - 1.5f, tw - 8.0f, 3.0f));
    g.setColour (Palette::orange.brighter (0.4f).withAlpha ((juce::uint8) 0x99));
    g.fillRect (juce::Rectangle<float> (tx + 4.0f, sliderPos - 1.5f, tw - 8.0f, 1.0f));
}
} // namespace

juce::Font makeFont (float height, int styleFlags)
{
#if JUCE_MAJOR_VERSION >= 8
    // From major version 8 on, the font is described through FontOptions.
    return juce::Font (juce::FontOptions (height, styleFlags));
#else
    return juce::Font (height, styleFlags);
#endif
}

BrulkLookAndFeel::BrulkLookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, Palette::deep);
    setColour (juce::ComboBox::outlineColourId, Palette::highlight);
    setColour (juce::ComboBox::textColourId, Palette::lightText);
    setColour (juce::ComboBox::arrowColourId, Palette::orange);
    setColour (juce::PopupMenu::backgroundColourId, Palette::popupBackground);
    setColour (juce::PopupMenu::textColourId, Palette::lightText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::metalFace);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::orange);
    setColour (juce::Slider::textBoxTextColourId, Palette::valueText);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ToggleButton::tickColourId, Palette::orange);
    setColour (juce::ToggleButton::tickDisabledColourId, Palette::valueText);

    noiseTexture = makeSpeckleTexture();
}

void BrulkLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPosProportional, float rotaryStartAngle,
                                         float rotaryEndAngle, juce::Slider& slider)
{
    // For example, height 80 and width 60 give h = 66 and radius = min(33, 30) − 3 = 27, so the
    // body below is 23.5.
    const float h = (float) height - rangeTextHeight;
    const float radius = juce::jmin (h / 2.0f, (float) width / 2.0f) - 3.0f;

    // Below this size nothing is drawn, not even the range texts.
    if (radius < 3.0f)
        return;

    const float cx = (float) x + (float) width / 2.0f;
    const float cy = (float) y + h / 2.0f;

    // The track always spans the whole range; only the pointer shows the value.
    strokeArc (g, cx, cy, radius, rotaryStartAngle, rotaryEndAngle, Palette::deep,
               juce::PathStrokeType (4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    strokeArc (g, cx, cy, radius, rotaryStartAngle, rotaryEndAngle, Palette::highlight.withAlpha ((juce::uint8) 0x2e),
               juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float body = radius - 3.5f;

    // The track can still show when the body would be too small to draw.
    if (body > 2.0f)
    {
        drawKnobBody (g, cx, cy, body);
        // The pointer angle is interpolated linearly: a proportion of 0.5 points midway between
        // the start and end angles.
        drawKnobPointer (g, cx, cy, body,
                         rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle));
    }

    drawRangeTexts (g, x, y, width, height, slider);
}

void BrulkLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only vertical faders get the custom look; every other style keeps the framework's drawing.
    if (style != juce::Slider::LinearVertical)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const float cx = (float) x + (float) width / 2.0f;

    // No value fill: only the thumb shows the value.
    drawFaderWell (g, cx, (float) y, (float) height);
    // sliderPos is already a pixel position, so the thumb needs no scaling.
    drawFaderThumb (g, cx, (float) width, sliderPos);
}
