#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// An output written beside its destination under a hidden temporary name and moved into place
// only when complete, so a failed or interrupted run leaves no partial file behind.
class PendingFile
{
public:
    // Throws a UserError when the destination's folder does not exist or the name is a folder.
    explicit PendingFile (const juce::File& destination);

    // A stream onto the temporary file; throws a UserError when it cannot be created.
    std::unique_ptr<juce::FileOutputStream> openStream() const;

    // Writes the whole temporary file through the function, which returns false on failure;
    // throws a UserError when anything fails.
    void write (const std::function<bool (juce::OutputStream&)>& writeContent) const;

    // Moves the finished file to its destination; throws a UserError when that fails.
    void commit() const;

private:
    juce::File destination;
    juce::TemporaryFile temporary;
};

// Checks that a file can be made at the destination, before any work is done for it.
void checkDestination (const juce::File& destination);
