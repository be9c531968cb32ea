/*
 * Reads and writes the last window width as one line of decimal digits in a per-user file. Loading
 * refuses a file over 8 bytes and text that is empty, longer than four characters or not all
 * digits, so a loaded width lies in 0 to 9999.
 */
#include "EditorSizeSetting.h"

namespace EditorSizeSetting
{
namespace
{
// Four digits and a line end; anything longer is not a width.
constexpr juce::int64 largestFileBytes = 8;
constexpr int longestWidthText = 4;
} // namespace

juce::File defaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Brulk Bass")
        .getChildFile ("Plug-in Window.settings");
}

std::optional<int> loadWidth (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > largestFileBytes)
        return std::nullopt;

    const auto text = file.loadFileAsString().trimEnd();
    if (text.isEmpty() || text.length() > longestWidthText || ! text.containsOnly ("0123456789"))
        return std::nullopt;

    return text.getIntValue();
}

bool saveWidth (const juce::File& file, int width)
{
    // The folder is created first; if either step fails, the result is false.
    return file.getParentDirectory().createDirectory() && file.replaceWithText (juce::String (width) + "\n");
}
} // namespace EditorSizeSetting
