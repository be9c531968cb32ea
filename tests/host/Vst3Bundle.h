#pragma once

#include "PluginHosting.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <public.sdk/source/common/memorystream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vsttypes.h>

// The built VST3 bundle as the end-to-end tests reach it: through the framework's hosting, and
// through the VST3 interfaces themselves.

// The instrument as a host finds it: through the bundle's factory.
class LoadedPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (vst3Bundle().isDirectory()) << vst3Bundle().getFullPathName();
        format.findAllTypesForFile (descriptions, vst3Bundle().getFullPathName());
        ASSERT_EQ (descriptions.size(), 1);
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate() { return ::instantiate (format, vst3Bundle().getFullPathName()); }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};

// The module's exported factory, queried directly through the VST3 interfaces.
class RawFactory
{
public:
    RawFactory()
    {
        const auto binary = vst3Bundle().getChildFile ("Contents/x86_64-linux/Brulk Bass.so");

        if (! library.open (binary.getFullPathName()))
            return;

        using Entry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*) ();

        if (auto entry = (Entry) library.getFunction ("ModuleEntry"))
            entered = entry (library.getNativeHandle());

        if (auto get = (GetFactory) library.getFunction ("GetPluginFactory"))
            factory = get();
    }

    ~RawFactory()
    {
        if (factory != nullptr)
            factory->release();

        using Exit = bool (*)();
        if (entered)
            if (auto exit = (Exit) library.getFunction ("ModuleExit"))
                exit();
    }

    Steinberg::IPluginFactory* factory = nullptr;

private:
    juce::DynamicLibrary library;
    bool entered = false;
};

inline juce::String hexOf (const Steinberg::TUID id, int first, int count)
{
    return juce::String::toHexString (reinterpret_cast<const unsigned char*> (id) + first, count, 0).toUpperCase();
}

// The instance's component, as a host reaches it through the VST3 interfaces.
inline Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    return visitor.component;
}

// The instrument's saved parameter document, as the component reports it.
inline std::unique_ptr<juce::XmlElement> savedDocument (Steinberg::Vst::IComponent& component)
{
    Steinberg::MemoryStream stream;
    if (component.getState (&stream) != Steinberg::kResultOk)
        return {};

    return juce::AudioProcessor::getXmlFromBinary (stream.getData(), (int) stream.getSize());
}

// Every saved value the component reports, checked against the table.
inline void expectParametersFiniteAndInRange (Steinberg::Vst::IComponent& component)
{
    const auto document = savedDocument (component);
    ASSERT_NE (document, nullptr);

    for (const auto& p : parameterTable)
    {
        const auto* child = document->getChildByAttribute ("id", p.id);
        ASSERT_NE (child, nullptr) << p.id;
        // A float value written in decimal, so compared as the float it was.
        const auto value = (float) child->getDoubleAttribute ("value", std::nan (""));
        EXPECT_TRUE (std::isfinite (value) && value >= p.minimum && value <= p.maximum) << p.id << " = " << value;
    }
}
