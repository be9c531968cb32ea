#pragma once

#include "Interruption.h"
#include "NamedFile.h"

#include <functional>
#include <memory>
#include <vector>

// One file a run writes. The content goes to a temporary file first, a hidden one named
// ".brulk-render-*.partial". Once everything the run makes is written, a regular file (or a name
// that is free) is replaced by it in one step, while a device, a FIFO or the standard output is sent
// it, never replaced. A symbolic link is followed and its target written. So a failed or
// interrupted run leaves nothing half-written, and a write that fails anywhere (a full disk, a closed
// pipe) is reported. Only a killed run leaves its temporary file behind: a later run that makes
// one in the same folder removes those older than a day.
class OutputFile
{
public:
    // Checks the destination before any work is done for it and makes the temporary file; throws a
    // UserError when the destination is a folder, its folder does not exist or it cannot be written.
    explicit OutputFile (const NamedFile& destination);
    ~OutputFile();

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    // A stream onto the content; it must not outlive this object.
    std::unique_ptr<juce::OutputStream> openStream();

    // Writes the whole content through the function, which returns false on failure.
    void write (const std::function<bool (juce::OutputStream&)>& writeContent);

    // Throws a UserError when a write has failed.
    void throwIfFailed() const;

    // Puts the finished content at the destination; throws a UserError when anything failed.
    void commit();

private:
    class Stream;

    void makeTemporaryFile (const std::filesystem::path& folder);
    bool append (const void* data, size_t numBytes);
    bool writeBuffered();
    bool seek (juce::int64 position);
    void failWith (int error);
    void failWritingTemporaryFile (int error);
    void replaceDestination();
    void sendToDestination();

    OutputInProgress inProgress; // first made, last gone: it covers the temporary file's life
    NamedFile destination;
    const bool writeThrough;       // to a device, a FIFO or the standard output
    std::filesystem::path target;  // where a replacement goes, or the file written through
    std::filesystem::path temporaryPath;
    int temporary = -1;
    std::vector<char> buffered; // not yet in the temporary file
    juce::int64 position = 0;
    juce::String failure;
};
