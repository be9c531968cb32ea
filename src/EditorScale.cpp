/*
 * Maps the editor's scale to window sizes and back, and picks the scale a new window opens at.
 * That scale is the remembered one, or 1, clamped to [smallest, largest], then lowered to what
 * fits the main screen less the host's frame, and clamped again.
 */
#include "EditorScale.h"

#include "EditorContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace EditorScale
{
namespace
{
// Room around the plug-in's view for the host's window: its title bar and the host's own bar above
// the view, and thin borders.
const juce::BorderSize<int> hostWindowFrame { 64, 4, 4, 4 };

float clamped (float scale)
{
    return std::clamp (scale, smallest, largest);
}

} // namespace

float fitting (juce::Rectangle<int> area, juce::Point<int> contentSize, juce::BorderSize<int> frame)
{
    const auto room = frame.subtractedFrom (area);
    // A 1920 x 1080 area leaves 1912 x 1012 inside the frame: 1912 / 1400 ≈ 1.37 and 1012 / 940 ≈
    // 1.08, so the height decides at 1.08. A frame larger than the area gives negative room, which
    // becomes 0.
    return std::max (0.0f, std::min ((float) room.getWidth() / (float) contentSize.x,
                                     (float) room.getHeight() / (float) contentSize.y));
}

juce::Rectangle<int> windowBounds (float scale)
{
    return { juce::roundToInt ((float) EditorContent::naturalWidth * scale),
             juce::roundToInt ((float) EditorContent::naturalHeight * scale) };
}

float ofWindowWidth (int width)
{
    return (float) width / (float) EditorContent::naturalWidth;
}

float opening (std::optional<float> remembered, std::optional<juce::Rectangle<int>> screenArea)
{
    const auto wished = clamped (remembered.value_or (1.0f));
    // Clamping again keeps the scale at 0.5 on a screen too small even for that.
    return screenArea.has_value() ? clamped (std::min (wished, fitting (*screenArea, { EditorContent::naturalWidth, EditorContent::naturalHeight }, hostWindowFrame))) : wished;
}

std::optional<juce::Rectangle<int>> mainScreenArea()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr || display->userArea.isEmpty())
        return std::nullopt;

    return display->userArea;
}
} // namespace EditorScale
