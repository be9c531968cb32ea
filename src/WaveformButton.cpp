/*
 * Paints a waveform button: a plate inset 1.5 pixels, filled only when the button is selected or
 * hovered, and over it either the line of one shape or, at the placeholder index, three dots. The
 * drawing box comes from the plate's size, and shapePath picks by index a sampled sine or a
 * polyline; any other index gives an empty path. Clicks never toggle the button, so its lit state
 * is whatever its owner sets.
 */
#include "WaveformButton.h"

#include "Palette.h"

#include <cmath>

namespace
{
// Where the shape is drawn inside the button, lines kept one pixel inside vertically.
struct DrawingBox
{
    float w, h, left, right, top, bottom, centreX, centreY;
};

// A plate of 40 by 30 gives w 30 and h 18: left 6.5, right 36.5, top 8.5, bottom 24.5, centre
// (21.5, 16.5). Plates under 10 wide or 12 high give a box of zero size rather than a negative
// one.
DrawingBox drawingBoxFor (float plateWidth, float plateHeight)
{
    const float w = juce::jmax (plateWidth - 10.0f, 0.0f);
    const float h = juce::jmax (plateHeight - 12.0f, 0.0f);
    return { w, h, 6.5f, 6.5f + w, 8.5f, 6.5f + h, 6.5f + w / 2.0f, 7.5f + h / 2.0f };
}

juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    path.startNewSubPath (*points.begin());
    for (auto p = points.begin() + 1; p != points.end(); ++p)
        path.lineTo (*p);
    return path;
}

// One full cycle through 33 points, rising first because y grows downward, with peaks 0.45 of the
// box height from the centre line.
juce::Path sinePath (const DrawingBox& b)
{
    constexpr int segments = 32;
    juce::Path path;
    path.startNewSubPath (b.left, b.centreY);

    for (int i = 0; i <= segments; ++i)
    {
        const float phase = (float) i / (float) segments;
        path.lineTo (b.left + b.w * phase,
                     b.centreY - 0.45f * b.h * std::sin (juce::MathConstants<float>::twoPi * phase));
    }

    return path;
}

juce::Path shapePath (int index, const DrawingBox& b)
{
    switch (index)
    {
        case 0: return sinePath (b);
        case 1: return polyline ({ { b.left, b.centreY }, { b.left + 0.25f * b.w, b.top },
                                   { b.left + 0.75f * b.w, b.bottom }, { b.right, b.centreY } });
        // Two rising ramps joined by one straight drop at the centre.
        case 2: return polyline ({ { b.left, b.bottom }, { b.centreX, b.top },
                                   { b.centreX, b.bottom }, { b.right, b.top } });
        case 3: return polyline ({ { b.left, b.centreY }, { b.left, b.top }, { b.centreX, b.top },
                                   { b.centreX, b.bottom }, { b.right, b.bottom }, { b.right, b.centreY } });
        // A narrow pulse, high only between 0.35 and 0.55 of the width.
        case 4: return polyline ({ { b.left, b.centreY }, { b.left, b.bottom },
                                   { b.left + 0.35f * b.w, b.bottom }, { b.left + 0.35f * b.w, b.top },
                                   { b.left + 0.55f * b.w, b.top }, { b.left + 0.55f * b.w, b.bottom },
                                   { b.right, b.bottom }, { b.right, b.centreY } });
        default: return {};
    }
}

void drawPlaceholderDots (juce::Graphics& g, const DrawingBox& b)
{
    constexpr float dotSize = 4.0f;
    // Dots 4 pixels wide, one at the centre and one 0.28 of the width to each side, which is 8.4
    // pixels at w 30.
    for (float offset : { -0.28f, 0.0f, 0.28f })
        g.fillEllipse (juce::Rectangle<float> (dotSize, dotSize).withCentre ({ b.centreX + offset * b.w, b.centreY }));
}
} // namespace

WaveformButton::WaveformButton (int index)
    : juce::Button (juce::String (index)),
      waveformIndex (index),
      placeholder (index == placeholderIndex)
{
    setClickingTogglesState (false);
}

void WaveformButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const juce::Rectangle<float> plate { 1.5f, 1.5f,
                                         juce::jmax ((float) getWidth() - 3.0f, 0.0f),
                                         juce::jmax ((float) getHeight() - 3.0f, 0.0f) };
    const bool on = getToggleState();

    if (! placeholder && (on || shouldDrawButtonAsHighlighted))
    {
        g.setColour (on ? Palette::selectedPlate : Palette::hoverPlate);
        g.fillRoundedRectangle (plate, 2.0f);
    }

    // The placeholder comes first, then selected, then hovered, so a selected button stays orange
    // under the mouse.
    const auto lineColour = placeholder ? Palette::screwHead
                          : on ? Palette::orange
                          : shouldDrawButtonAsHighlighted ? Palette::hoverLine
                          : Palette::idleLine;
    g.setColour (lineColour);

    const auto box = drawingBoxFor (plate.getWidth(), plate.getHeight());

    if (placeholder)
        drawPlaceholderDots (g, box);
    else
        g.strokePath (shapePath (waveformIndex, box), juce::PathStrokeType (1.5f));
}
