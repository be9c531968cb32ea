#include "UserError.h"
#include "Vst3PresetFile.h"

#include <gtest/gtest.h>

// Files as hosts write them come from the VST3 SDK in the host test; these are built byte by byte
// to reach what a damaged or foreign file can hold.
namespace
{
struct Chunk
{
    const char* id;
    juce::String content;
};

// A header, the chunks in order, then the list of them, which may be told to lie.
juce::MemoryBlock presetFile (const juce::String& classId, const std::vector<Chunk>& chunks,
                              juce::int64 listOffsetChange = 0, juce::int64 lastSizeChange = 0)
{
    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classId.toRawUTF8(), 32);
    out.writeInt64 (0); // the list's offset, known at the end

    std::vector<std::pair<juce::int64, juce::int64>> places;

    for (const auto& chunk : chunks)
    {
        places.emplace_back ((juce::int64) out.getPosition(), (juce::int64) chunk.content.getNumBytesAsUTF8());
        out.write (chunk.content.toRawUTF8(), chunk.content.getNumBytesAsUTF8());
    }

    const auto listOffset = (juce::int64) out.getPosition();
    out.write ("List", 4);
    out.writeInt ((int) chunks.size());

    for (size_t i = 0; i < chunks.size(); ++i)
    {
        out.write (chunks[i].id, 4);
        out.writeInt64 (places[i].first);
        out.writeInt64 (places[i].second + (i + 1 == chunks.size() ? lastSizeChange : 0));
    }

    auto data = out.getMemoryBlock();
    const auto offset = juce::ByteOrder::swapIfBigEndian ((juce::uint64) (listOffset + listOffsetChange));
    data.copyFrom (&offset, 40, 8);
    return data;
}

const juce::String ours (BRULK_VST3_CLASS_ID);
const juce::String anotherClass ("ABCDEF011234ABCD516F72764272756C");
} // namespace

TEST (Vst3PresetFile, FindsTheComponentStateThroughTheChunkList)
{
    // The component's state need not come first, in the file or in the list.
    const auto file = presetFile (ours.toLowerCase(), { { "Info", "<MetaInfo/>" }, { "Cont", "" }, { "Comp", "the state" } });

    ASSERT_TRUE (isVst3Preset (file));
    EXPECT_EQ (componentStateOf (file).toString(), "the state");
}

TEST (Vst3PresetFile, RefusesForeignAndDamagedFiles)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock file;
        juce::String message;
    };

    const Case cases[] = {
        { "another plug-in's", presetFile (anotherClass, { { "Comp", "a state" } }),
          "it is a VST3 preset for another plug-in (class " + anotherClass + ")" },
        { "no component state", presetFile (ours, { { "Cont", "" }, { "Info", "<MetaInfo/>" } }),
          "the VST3 preset holds no state of the instrument" },
        { "list beyond the end", presetFile (ours, { { "Comp", "a state" } }, 1000), "the VST3 preset ends early" },
        { "list not where it is said to be", presetFile (ours, { { "Comp", "a state" } }, -2), "the VST3 preset has no chunk list" },
        { "chunk beyond the end", presetFile (ours, { { "Comp", "a state" } }, 0, 1000), "the VST3 preset ends early" },
        { "header alone", juce::MemoryBlock ("VST3\x01\0\0\0", 8), "the VST3 preset ends early" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (isVst3Preset (c.file));

        try
        {
            componentStateOf (c.file);
            ADD_FAILURE() << "taken";
        }
        catch (const UserError& error)
        {
            EXPECT_EQ (juce::String (error.what()), c.message);
        }
    }

    EXPECT_FALSE (isVst3Preset (juce::MemoryBlock ("VST", 3)));
}
