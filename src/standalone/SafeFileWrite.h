#pragma once

#include <juce_core/juce_core.h>

// Writes the text into the file through a temporary file beside it, renamed over it once complete:
// a full disk or a crash while writing leaves the earlier file whole. False when it could not.
bool writeFileSafely (const juce::File& file, const juce::String& text);
