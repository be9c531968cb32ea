#include "Vst3Bundle.h"
#include "Watchdog.h"

#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

namespace
{
// The framework's VST3 client appends a trailer to the instrument's own state block: eight zero
// bytes, its private data (the bypass flag, as a value tree), the private data's size as a 64-bit
// little-endian number, then the mark "JUCEPrivateData". A project damaged on disk or in transit
// can hold anything there.
constexpr char trailerMark[] = "JUCEPrivateData";
constexpr size_t markSize = sizeof (trailerMark) - 1;

struct TrailedState
{
    explicit TrailedState (const juce::MemoryBlock& saved)
    {
        const auto* bytes = static_cast<const char*> (saved.getData());
        const auto privateSize = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + saved.getSize() - markSize - 8);
        const auto instrumentSize = saved.getSize() - markSize - 8 - privateSize - 8;
        instrumentPart.append (bytes, instrumentSize);
        privateData.append (bytes + instrumentSize + 8, privateSize);
    }

    // The block as the client writes it, with the size field claiming the given size.
    juce::MemoryBlock withClaimedSize (uint64_t claimed) const { return assemble (privateData, claimed); }

    // The block with other private data, its size given truly.
    juce::MemoryBlock withPrivateData (const juce::MemoryBlock& other) const { return assemble (other, other.getSize()); }

    juce::MemoryBlock instrumentPart, privateData;

private:
    juce::MemoryBlock assemble (const juce::MemoryBlock& data, uint64_t claimed) const
    {
        juce::MemoryOutputStream out;
        out << instrumentPart;
        out.writeInt64 (0);
        out << data;
        out.writeInt64 ((juce::int64) claimed);
        out.write (trailerMark, markSize);
        return out.getMemoryBlock();
    }
};

// A value tree's bytes: its type, then a compressed count of properties, then of children, each
// count written in four bytes.
juce::MemoryBlock valueTreeClaiming (int properties, int children)
{
    juce::MemoryOutputStream out;
    out.writeString (trailerMark);
    for (const auto count : { properties, children })
    {
        out.writeByte (4);
        out.writeInt (count);
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock saveState (Steinberg::Vst::IComponent& component)
{
    Steinberg::MemoryStream stream;
    EXPECT_EQ (component.getState (&stream), Steinberg::kResultOk);
    return { stream.getData(), (size_t) stream.getSize() };
}

void restoreState (Steinberg::Vst::IComponent& component, juce::MemoryBlock& block)
{
    Steinberg::MemoryStream stream (block.getData(), (Steinberg::TSize) block.getSize());
    component.setState (&stream);
}
} // namespace

// Each damaged trailer is taken as absent: the host lives on, and the instrument's own part of the
// state, intact in every case, is restored.
TEST_F (LoadedPlugin, TakesADamagedStateTrailerAsAbsent)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    auto* component = componentOf (*instance);
    ASSERT_NE (component, nullptr);

    setEveryParameterNear (*instance, 0.25f);
    const auto saved = saveState (*component);
    const auto savedDocument = ::savedDocument (*component);
    ASSERT_NE (savedDocument, nullptr);
    const TrailedState state (saved);
    ASSERT_EQ (state.withClaimedSize (state.privateData.getSize()), saved);

    const auto wholeBlock = (uint64_t) saved.getSize();
    const auto largestThatFits = wholeBlock - markSize - 16;
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "size 2^40 + 100", state.withClaimedSize ((1ull << 40) + 100) },
        { "size 2^63", state.withClaimedSize (1ull << 63) },
        { "size 2^64 - 1", state.withClaimedSize (~0ull) },
        { "size of the whole block", state.withClaimedSize (wholeBlock) },
        { "size one byte beyond the block", state.withClaimedSize (largestThatFits + 1) },
        { "size smaller than the private data", state.withClaimedSize (1) },
        { "private data claiming 2^31 - 1 properties", state.withPrivateData (valueTreeClaiming (0x7fffffff, 0)) },
        { "private data claiming 2^31 - 1 children", state.withPrivateData (valueTreeClaiming (0, 0x7fffffff)) },
        { "private data claiming a negative count", state.withPrivateData (valueTreeClaiming (-5, -5)) },
        { "private data that is no value tree", state.withPrivateData (juce::MemoryBlock ("\xff\x00\x04\xff\xff\xff\x7f", 7)) },
    };

    for (auto [name, block] : cases)
    {
        SCOPED_TRACE (name);
        setEveryParameterNear (*instance, 0.75f);

        {
            const Watchdog watchdog (name, std::chrono::seconds (20));
            restoreState (*component, block);
        }

        expectParametersFiniteAndInRange (*component);
        const auto restored = ::savedDocument (*component);
        ASSERT_NE (restored, nullptr);
        EXPECT_TRUE (restored->isEquivalentTo (savedDocument.get(), false));
    }
}

// The client's own private data still does its work: a project saved bypassed reopens bypassed.
TEST_F (LoadedPlugin, ReopensBypassedWhenSavedBypassed)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    auto* bypass = instance->getParameters()[tableSize];
    ASSERT_EQ (bypass->getName (100), "Bypass");

    for (const auto bypassed : { true, false })
    {
        SCOPED_TRACE (bypassed);
        bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        juce::MemoryBlock project;
        instance->getStateInformation (project);

        bypass->setValueNotifyingHost (bypassed ? 0.0f : 1.0f);
        instance->setStateInformation (project.getData(), (int) project.getSize());
        EXPECT_EQ (bypass->getValue(), bypassed ? 1.0f : 0.0f);
    }
}

// Hosts relay messages between a component and its controller. The client's component takes a
// controller's address from one such message; any other value there must be ignored, not followed.
TEST (Factory, ComponentIgnoresAMessageNamingNoControllerOfItsOwn)
{
    RawFactory raw;
    ASSERT_NE (raw.factory, nullptr);

    Steinberg::PClassInfo componentClass {};
    ASSERT_EQ (raw.factory->getClassInfo (0, &componentClass), Steinberg::kResultOk);

    Steinberg::Vst::IComponent* component = nullptr;
    ASSERT_EQ (raw.factory->createInstance (componentClass.cid, Steinberg::Vst::IComponent::iid, (void**) &component),
               Steinberg::kResultOk);
    ASSERT_EQ (component->initialize (nullptr), Steinberg::kResultOk);

    Steinberg::Vst::IConnectionPoint* connection = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IConnectionPoint::iid, (void**) &connection), Steinberg::kResultOk);

    for (const Steinberg::int64 address : { Steinberg::int64 { 1 }, Steinberg::int64 { 0x7ffd12345678 }, Steinberg::int64 { -1 } })
    {
        SCOPED_TRACE (address);
        Steinberg::IPtr<Steinberg::Vst::HostMessage> message (new Steinberg::Vst::HostMessage, false);
        message->setMessageID ("JuceVST3EditController");
        message->getAttributes()->setInt ("JuceVST3EditController", address);
        connection->notify (message);
    }

    // Still whole: it saves a state with every parameter in range.
    expectParametersFiniteAndInRange (*component);

    connection->release();
    component->terminate();
    component->release();
}
