#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

// How large the application's window is drawn: a zoom step the player chooses in the bar, in
// percent, unless the screen is too small for it, when the window takes the largest size that fits.
namespace WindowZoom
{
// Small steps too, so that a small screen still gets a choice.
inline constexpr std::array<int, 8> steps { 50, 60, 67, 75, 100, 125, 150, 200 };
inline constexpr int defaultStep = 100;

// A step as the settings and the bar write it ("125"); nothing for any other text.
std::optional<int> stepFromText (const juce::String& text);
juce::String textOf (int percent);           // "125 %"

// Whether the step fits where the fitting scale is the largest that does.
bool fits (int step, float fitting);

// The scale the window is drawn at: the step, or the fitting scale where the step does not fit.
float shownScale (int step, float fitting);
} // namespace WindowZoom
