/*
 * Reads a named file into memory, telling a folder, a missing file and one that cannot be opened
 * apart by their errors.
 */
#include "InputFile.h"

#include "UserError.h"

juce::MemoryBlock readInputFile (const juce::File& file, juce::int64 limit, const juce::String& shownAs)
{
    if (file.isDirectory())
        throw UserError ("cannot read " + shownAs + ": it is a folder");

    if (! file.existsAsFile())
        throw MissingFileError ("cannot read " + shownAs + ": no such file");

    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
        throw UserError ("cannot read " + shownAs + ": " + stream.getStatus().getErrorMessage());

    // Read to the end rather than to the reported size, which a device or a FIFO does not give.
    juce::MemoryOutputStream data;
    constexpr int chunkBytes = 65536;
    juce::HeapBlock<char> chunk (chunkBytes);

    // Reading stops once limit + 1 bytes are held: with a 1 MiB limit, sixteen full chunks reach
    // the limit, the next read asks for one byte, and the caller sees a size over the limit.
    while (data.getDataSize() <= (size_t) limit)
    {
        const auto wanted = (int) std::min ((juce::int64) chunkBytes, limit + 1 - (juce::int64) data.getDataSize());
        const auto numRead = stream.read (chunk, wanted);

        if (stream.getStatus().failed())
            throw UserError ("cannot read " + shownAs + ": " + stream.getStatus().getErrorMessage());

        if (numRead <= 0)
            break;

        data.write (chunk, (size_t) numRead);
    }

    return data.getMemoryBlock();
}
