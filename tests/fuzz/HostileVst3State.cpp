#include "HostileInputs.h"

#include "BuiltPlugin.h"
#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The few VST3 SDK definitions a host needs to reach a module through its interfaces.
#include <pluginterfaces/base/coreiids.cpp>
#include <pluginterfaces/base/funknown.cpp>
#include <public.sdk/source/common/memorystream.cpp>
#include <public.sdk/source/vst/vstinitiids.cpp>

#include <pluginterfaces/vst/ivstcomponent.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "broken VST3 component: %s\n", what);
    std::abort();
}

// The built module, loaded as a host loads it, once for the whole run.
class Vst3Module
{
public:
    Vst3Module()
    {
        const auto binary = juce::File (BRULK_BUILT_VST3).getChildFile ("Contents/x86_64-linux/Brulk Bass.so");

        if (! library.open (binary.getFullPathName()))
            fail ("the module does not load");

        using Entry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*) ();
        const auto entry = (Entry) library.getFunction ("ModuleEntry");
        const auto getFactory = (GetFactory) library.getFunction ("GetPluginFactory");

        if (entry == nullptr || getFactory == nullptr || ! entry (library.getNativeHandle()))
            fail ("the module has no working entry points");

        factory = getFactory();
        if (factory == nullptr || factory->getClassInfo (0, &componentClass) != Steinberg::kResultOk)
            fail ("the module's factory has no component class");
    }

    // A fresh component, initialised as a host initialises it.
    Steinberg::IPtr<Steinberg::Vst::IComponent> createComponent() const
    {
        Steinberg::Vst::IComponent* component = nullptr;
        if (factory->createInstance (componentClass.cid, Steinberg::Vst::IComponent::iid, (void**) &component) != Steinberg::kResultOk
            || component->initialize (nullptr) != Steinberg::kResultOk)
            fail ("no component");

        return { component, false };
    }

private:
    juce::DynamicLibrary library;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::PClassInfo componentClass {};
};

// The component's saved parameters, each finite and in its range.
void expectHealthyState (Steinberg::Vst::IComponent& component)
{
    Steinberg::MemoryStream saved;
    if (component.getState (&saved) != Steinberg::kResultOk)
        fail ("it saves no state");

    const auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (document == nullptr)
        fail ("its saved state is unreadable");

    for (const auto& p : parameterTable)
    {
        const auto* child = document->getChildByAttribute ("id", p.id);
        // A float value written in decimal, so compared as the float it was.
        const auto value = child == nullptr ? std::nanf ("") : (float) child->getDoubleAttribute ("value", std::nan (""));

        if (! (std::isfinite (value) && value >= p.minimum && value <= p.maximum))
            fail (p.id);
    }
}
} // namespace

void restoreArbitraryVst3State (const uint8_t* data, size_t size)
{
    static const Vst3Module module;
    const auto component = module.createComponent();

    Steinberg::MemoryStream stream (const_cast<uint8_t*> (data), (Steinberg::TSize) size);
    component->setState (&stream);
    expectHealthyState (*component);
    component->terminate();
}
