// Writes one VST3 preset file per factory preset, as a host would save it: the patch goes to the
// built plug-in through the VST3 interfaces, and the plug-in's own component and controller states
// come back, written by the VST3 SDK's preset-file code.
//
//     brulk-write-vstpresets BUNDLE FOLDER PRESET.xml...
//
// Each preset lands in FOLDER/<name>.vstpreset, all side by side: hosts list the top of the
// instrument's preset folder, some of them nothing below it. The category goes into the
// meta information, where hosts with a preset database read it.

#include "FactoryPreset.h"
#include "HostedVst3.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

// The SDK's headers shadow names of their own.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/vstpresetfile.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <iostream>
#include <stdexcept>

namespace
{
// The musical instrument the preset files declare, from the VST3 list of instrument types; the
// preset's category is its musical character.
constexpr const char* musicalInstrument = "Synth|Bass";

// A problem with one preset: the build stops with it.
struct WriteError : std::runtime_error
{
    explicit WriteError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::VST3PluginFormat& format, const juce::String& bundle)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle);

    if (descriptions.size() != 1)
        throw WriteError (juce::String (descriptions.size()) + " plug-ins in " + bundle);

    // A state does not depend on the rate or the block size.
    constexpr double anyRate = 48000.0;
    constexpr int anyBlockSize = 512;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], anyRate, anyBlockSize, error);

    if (instance == nullptr)
        throw WriteError ("cannot load " + bundle + ": " + error);

    return instance;
}

class PresetWriter
{
public:
    explicit PresetWriter (const juce::String& bundlePath) : bundle (bundlePath) {}

    // The preset file for a patch: the component takes the patch as a saved state block, and
    // the controller follows it, as when a host loads a preset; the states they then save are
    // what the file holds, with a meta-information chunk that names the preset.
    juce::MemoryBlock write (const FactoryPreset& preset)
    {
        auto instance = instantiate (format, bundle);
        juce::MemoryBlock saved;

        const auto hosted = withVst3Client (*instance, [&] (const juce::ExtensionsVisitor::VST3Client& client)
        {
            // The class the component's own preset names; the SDK refuses a preset of another.
            const auto classId = classIdOf (client.getPreset());

            juce::MemoryBlock stateBlock;
            juce::AudioProcessor::copyXmlToBinary (*preset.patch, stateBlock);

            if (! client.setPreset (componentPreset (classId, stateBlock)))
                throw WriteError ("the plug-in refused the patch");

            saved = client.getPreset();
        });

        if (! hosted)
            throw WriteError (bundle + " is not hosted as a VST3 plug-in");

        return withMetaInformation (saved, metaInformation (preset, instance->getPluginDescription()));
    }

private:
    static Steinberg::FUID classIdOf (const juce::MemoryBlock& presetFile)
    {
        Steinberg::MemoryStream stream (const_cast<void*> (presetFile.getData()), (Steinberg::TSize) presetFile.getSize());
        Steinberg::Vst::PresetFile file (&stream);

        if (! file.readChunkList())
            throw WriteError ("the plug-in saved no preset");

        return file.getClassID();
    }

    // A preset file that holds the component's state alone.
    static juce::MemoryBlock componentPreset (const Steinberg::FUID& classId, juce::MemoryBlock& stateBlock)
    {
        Steinberg::MemoryStream state (stateBlock.getData(), (Steinberg::TSize) stateBlock.getSize());
        Steinberg::MemoryStream presetFile;

        if (! Steinberg::Vst::PresetFile::savePreset (&presetFile, classId, &state))
            throw WriteError ("cannot write the patch as a preset");

        return { presetFile.getData(), (size_t) presetFile.getSize() };
    }

    // The attributes hosts show in their preset browsers.
    static juce::String metaInformation (const FactoryPreset& preset, const juce::PluginDescription& plugin)
    {
        juce::XmlElement info ("MetaInfo");

        for (const auto& [id, value] : { std::pair<const char*, juce::String> { "MediaType", "VstPreset" },
                                         { "PlugInName", plugin.name },
                                         { "PlugInCategory", plugin.category },
                                         { "Name", preset.name },
                                         { "MusicalInstrument", musicalInstrument },
                                         { "MusicalCharacter", preset.category } })
        {
            auto* attribute = info.createNewChildElement ("Attr");
            attribute->setAttribute ("id", id);
            attribute->setAttribute ("value", value);
            attribute->setAttribute ("type", "string");
            attribute->setAttribute ("flags", "writeProtected");
        }

        juce::XmlElement::TextFormat format;
        format.newLineChars = "\n";
        return info.toString (format);
    }

    static juce::MemoryBlock withMetaInformation (const juce::MemoryBlock& presetFile, const juce::String& xml)
    {
        Steinberg::MemoryStream stream;
        stream.write (const_cast<void*> (presetFile.getData()), (Steinberg::int32) presetFile.getSize(), nullptr);

        Steinberg::Vst::PresetFile file (&stream);

        if (! (file.readChunkList() && file.writeMetaInfo (xml.toRawUTF8()) && file.writeChunkList()))
            throw WriteError ("cannot add the meta information");

        // The chunk list is the file's end.
        Steinberg::int64 end = 0;
        stream.tell (&end);
        return { stream.getData(), (size_t) end };
    }

    juce::VST3PluginFormat format;
    juce::String bundle;
};

void writePresets (const juce::String& bundle, const juce::File& folder, const juce::StringArray& presetFiles)
{
    PresetWriter writer (bundle);

    for (const auto& path : presetFiles)
    {
        const auto preset = readFactoryPreset (juce::File (path));

        try
        {
            if (preset.patch == nullptr)
                throw WriteError (preset.error);

            const auto destination = folder.getChildFile (preset.name + ".vstpreset");
            const auto data = writer.write (preset);

            if (! folder.createDirectory() || ! destination.replaceWithData (data.getData(), data.getSize()))
                throw WriteError ("cannot write " + destination.getFullPathName());
        }
        catch (const WriteError& error)
        {
            throw WriteError (path + ": " + error.what());
        }
    }
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;

    if (argc < 4)
    {
        std::cerr << "usage: brulk-write-vstpresets BUNDLE FOLDER PRESET.xml..." << std::endl;
        return 2;
    }

    try
    {
        writePresets (argv[1], juce::File (argv[2]), juce::StringArray (argv + 3, argc - 3));
        return 0;
    }
    catch (const WriteError& error)
    {
        std::cerr << "brulk-write-vstpresets: " << error.what() << std::endl;
        return 1;
    }
}
