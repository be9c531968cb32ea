/*
 * Finds the instrument's component state inside a VST3 preset file. A Reader wraps the file's
 * bytes and checks each read against their size, throwing a UserError when a field would lie past
 * the end. componentStateOf uses it to check the class identifier, follow the list offset stored
 * in the header, and return a copy of the first chunk tagged as component state.
 */
#include "Vst3PresetFile.h"

#include "UserError.h"

#include <cstring>

namespace
{
// The header: the file's identifier, a format version, the class identifier as 32 hexadecimal
// digits and the chunk list's offset. Numbers are little-endian.
constexpr const char* fileId = "VST3";
constexpr size_t classIdOffset = 8, classIdLength = 32;
// The list offset is the 8-byte number right after the class identifier, at byte 40.
constexpr size_t listOffsetPosition = classIdOffset + classIdLength;

// The list: its identifier and entry count, then per chunk an identifier, an offset and a size.
constexpr const char* listId = "List";
constexpr const char* componentStateId = "Comp";
constexpr size_t listHeaderSize = 8, entrySize = 20;

class Reader
{
public:
    explicit Reader (const juce::MemoryBlock& d) : data (d) {}

    bool holds (juce::uint64 offset, juce::uint64 length) const
    {
        // Written as a subtraction so that a huge offset plus length cannot wrap around and pass.
        return offset <= data.getSize() && length <= data.getSize() - offset;
    }

    // Text of a known length; bytes that are not printable ASCII read as '?', for messages.
    juce::String id (juce::uint64 offset, size_t length) const
    {
        require (offset, length);
        juce::String text;

        for (size_t i = 0; i < length; ++i)
        {
            const auto c = static_cast<const char*> (data.getData())[offset + i];
            // Spaces and bytes outside ASCII also read as '?', so the text always has exactly
            // length characters.
            text += c > ' ' && c < 127 ? juce::juce_wchar (c) : juce::juce_wchar ('?');
        }

        return text;
    }

    juce::uint64 size (juce::uint64 offset) const
    {
        require (offset, 8);
        return juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (data.getData()) + offset);
    }

    juce::uint32 count (juce::uint64 offset) const
    {
        require (offset, 4);
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + offset);
    }

    void require (juce::uint64 offset, juce::uint64 length) const
    {
        if (! holds (offset, length))
            throw UserError ("the VST3 preset ends early");
    }

private:
    const juce::MemoryBlock& data;
};
} // namespace

bool isVst3Preset (const juce::MemoryBlock& data)
{
    return data.getSize() >= 4 && std::memcmp (data.getData(), fileId, 4) == 0;
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& presetFile)
{
    const Reader reader (presetFile);
    const auto classId = reader.id (classIdOffset, classIdLength);

    if (! classId.equalsIgnoreCase (BRULK_VST3_CLASS_ID))
        throw UserError ("it is a VST3 preset for another plug-in (class " + classId + ")");

    const auto list = reader.size (listOffsetPosition);

    if (reader.id (list, 4) != listId)
        throw UserError ("the VST3 preset has no chunk list");

    const auto entries = reader.count (list + 4);

    for (juce::uint32 i = 0; i < entries; ++i)
    {
        // Entry i starts 8 + 20 × i bytes into the list: with the list at byte 1000, entry 1 is at
        // 1028, its offset at 1032 and its size at 1040. The product is taken in 64 bits so that a
        // large count cannot wrap.
        const auto entry = list + listHeaderSize + (juce::uint64) i * entrySize;

        if (reader.id (entry, 4) != componentStateId)
            continue;

        const auto offset = reader.size (entry + 4), length = reader.size (entry + 12);
        // Checks that the chunk lies inside the file before its bytes are copied out.
        reader.require (offset, length);
        return { static_cast<const char*> (presetFile.getData()) + offset, (size_t) length };
    }

    throw UserError ("the VST3 preset holds no state of the instrument");
}
