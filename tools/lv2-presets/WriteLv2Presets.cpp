// Writes the factory presets into the LV2 bundle, as a host would save them: the patch goes to the
// built plug-in through its state interface, and the state the plug-in then saves is what the
// preset holds, written out by lilv. The bundle's manifest declares every preset for the plug-in,
// with its name, and its category as a bank.
//
//     brulk-write-lv2presets BUNDLE PLUGIN_URI PRESET.xml...
//
// Each preset lands in BUNDLE/presets/<name>.ttl. Hosts keep a preset's URI in their projects, so
// the URIs follow from the plug-in's URI and the names alone.

#include "FactoryPreset.h"
#include "Lv2Host.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/state/state.h>

#include <iostream>
#include <stdexcept>

namespace
{
// The framework writes the manifest whenever it links the plug-in; the presets' part follows this
// line, and a later run replaces everything from it on.
constexpr const char* presetsHeading = "# The factory presets, one bank per category.";

const juce::String presetsFolder { "presets" };

// A problem with one preset: the build stops with it.
struct WriteError : std::runtime_error
{
    explicit WriteError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};

// A Turtle string.
juce::String literal (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r") + "\"";
}

juce::String escaped (const juce::String& name)
{
    return juce::URL::addEscapeChars (name, false);
}

class PresetWriter
{
public:
    PresetWriter (const juce::File& bundleFolder, const juce::String& uri)
        : bundle (bundleFolder), pluginUri (uri), host (bundleFolder, uri)
    {
        if (host.plugin() == nullptr)
            throw WriteError (bundle.getFullPathName() + " holds no plug-in " + pluginUri);
    }

    // The preset's file, and its part of the manifest.
    void write (const FactoryPreset& preset)
    {
        save (preset);

        if (! banks.contains (preset.category))
        {
            banks.add (preset.category);
            bankEntries << "<" << bankUri (preset.category) << ">\n"
                        << "\ta pset:Bank ;\n"
                        << "\trdfs:label " << literal (preset.category) << " .\n\n";
        }

        presetEntries << "<" << presetUri (preset) << ">\n"
                      << "\ta pset:Preset ;\n"
                      << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                      << "\trdfs:label " << literal (preset.name) << " ;\n"
                      << "\tpset:bank <" << bankUri (preset.category) << "> ;\n"
                      << "\trdfs:seeAlso <" << presetsFolder << "/" << escaped (preset.name) << ".ttl> .\n\n";
    }

    // The framework's manifest, followed by the banks and the presets.
    void writeManifest()
    {
        const auto file = bundle.getChildFile ("manifest.ttl");
        const auto framework = file.loadFileAsString().upToFirstOccurrenceOf (presetsHeading, false, false).trimEnd();

        if (framework.isEmpty())
            throw WriteError (file.getFullPathName() + " is missing");

        const auto text = framework + "\n\n" + presetsHeading + "\n"
                        + "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                          "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
                        + bankEntries + presetEntries;

        if (! file.replaceWithText (text.trimEnd() + "\n"))
            throw WriteError ("cannot write " + file.getFullPathName());

        // Saving a preset also lists it in a manifest of the folder it went to, which no host
        // reads inside a bundle: the bundle's own manifest lists the presets.
        bundle.getChildFile (presetsFolder).getChildFile ("manifest.ttl").deleteFile();
    }

private:
    juce::String presetUri (const FactoryPreset& preset) const { return pluginUri + "/presets/" + escaped (preset.name); }
    juce::String bankUri (const juce::String& category) const { return pluginUri + "/banks/" + escaped (category); }

    // What the plug-in saves once it has restored the patch, saved by lilv as a host saves a preset.
    void save (const FactoryPreset& preset)
    {
        auto instance = host.instantiate();

        if (instance == nullptr)
            throw WriteError ("cannot instantiate " + pluginUri);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*preset.patch, block);

        if (! host.restoreBlock (*instance, block))
            throw WriteError ("the plug-in refused the patch");

        // No port values: the instrument's only input ports are the host's own switches.
        const std::unique_ptr<LilvState, decltype (&lilv_state_free)> state {
            lilv_state_new_from_instance (host.plugin(), instance.get(), host.map(), nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.features()),
            lilv_state_free
        };

        if (state == nullptr)
            throw WriteError ("the plug-in saved no state");

        lilv_state_set_label (state.get(), preset.name.toRawUTF8());
        const auto folder = bundle.getChildFile (presetsFolder);

        if (lilv_state_save (host.world(), host.map(), host.unmap(), state.get(), presetUri (preset).toRawUTF8(),
                             folder.getFullPathName().toRawUTF8(), (preset.name + ".ttl").toRawUTF8()) != 0)
            throw WriteError ("cannot write the preset into " + folder.getFullPathName());
    }

    juce::File bundle;
    juce::String pluginUri;
    Lv2Host host;
    juce::StringArray banks;
    juce::String bankEntries, presetEntries;
};

void writePresets (const juce::File& bundle, const juce::String& pluginUri, const juce::StringArray& presetFiles)
{
    // Written anew, so that a preset renamed or removed leaves nothing behind.
    bundle.getChildFile (presetsFolder).deleteRecursively();
    PresetWriter writer (bundle, pluginUri);

    for (const auto& path : presetFiles)
    {
        const auto preset = readFactoryPreset (juce::File (path));

        try
        {
            if (preset.patch == nullptr)
                throw WriteError (preset.error);

            writer.write (preset);
        }
        catch (const WriteError& error)
        {
            throw WriteError (path + ": " + error.what());
        }
    }

    writer.writeManifest();
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 4)
    {
        std::cerr << "usage: brulk-write-lv2presets BUNDLE PLUGIN_URI PRESET.xml..." << std::endl;
        return 2;
    }

    try
    {
        writePresets (juce::File (argv[1]), argv[2], juce::StringArray (argv + 3, argc - 3));
        return 0;
    }
    catch (const WriteError& error)
    {
        std::cerr << "brulk-write-lv2presets: " << error.what() << std::endl;
        return 1;
    }
}
