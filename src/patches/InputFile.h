#pragma once

#include <juce_core/juce_core.h>

// Reads a file a person named, whatever it is: a regular file, a device or a FIFO. At most one
// byte beyond the limit is read, so a file larger than the limit (or a device without an end, which
// reports no size) is told by its size alone and never fills the memory. Throws a UserError, its
// message starting "cannot read " + shownAs, when the file cannot be read, and a MissingFileError
// when it does not exist.
juce::MemoryBlock readInputFile (const juce::File& file, juce::int64 limit, const juce::String& shownAs);
