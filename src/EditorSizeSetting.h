#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The plug-in window's size the user chose last, kept per user in a small file of its own so that
// new windows open at it. Only the width is kept, as a whole number of pixels: the height follows.
// The file is plain text rather than the framework's properties format, so that a damaged file is
// never handed to the framework's XML parser.
namespace EditorSizeSetting
{
// ~/.config/Brulk Bass/Plug-in Window.settings on Linux, the same under the user's application
// data elsewhere.
juce::File defaultFile();

// The width kept in the file; nothing when there is no file or it holds anything but a width.
std::optional<int> loadWidth (const juce::File& file);

// False when the file could not be written.
bool saveWidth (const juce::File& file, int width);
} // namespace EditorSizeSetting
