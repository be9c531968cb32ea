/*
 * Converts zoom steps to and from text, and compares a step, taken as a fraction of 100, against
 * the largest scale that fits the screen.
 */
#include "WindowZoom.h"

#include <algorithm>

namespace WindowZoom
{
std::optional<int> stepFromText (const juce::String& text)
{
    for (const auto step : steps)
        if (text == juce::String (step))
            return step;

    return std::nullopt;
}

juce::String textOf (int percent)
{
    return juce::String (percent) + " %";
}

bool fits (int step, float fitting)
{
    return (float) step / 100.0f <= fitting;
}

float shownScale (int step, float fitting)
{
    return std::min ((float) step / 100.0f, fitting);
}
} // namespace WindowZoom
