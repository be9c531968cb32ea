#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// How large the plug-in window is: a scale of the editor's content, kept between half and twice its
// size. A new window opens at the scale last chosen, or at full size, unless the screen is too
// small for it; then it opens at the largest scale that fits, though never below the smallest.
namespace EditorScale
{
inline constexpr float smallest = 0.5f;
inline constexpr float largest = 2.0f;

// The window's size at a scale, and the scale of a window's size.
juce::Rectangle<int> windowBounds (float scale);
float ofWindowWidth (int width);

// The largest scale at which content of the given size, inside a window's frame, fits the area,
// keeping its proportions; never below 0.
float fitting (juce::Rectangle<int> area, juce::Point<int> contentSize, juce::BorderSize<int> frame);

// The scale a new window opens at on a screen of the given room; with no screen known, the wish.
float opening (std::optional<float> remembered, std::optional<juce::Rectangle<int>> screenArea);

// The room on the main screen, where nothing else is; nothing when there is no screen.
std::optional<juce::Rectangle<int>> mainScreenArea();
} // namespace EditorScale
