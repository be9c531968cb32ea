#include "FactoryPreset.h"
#include "HostedVst3.h"
#include "RenderToolRun.h"
#include "StateDocument.h"
#include "Vst3Bundle.h"

#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/vstpresetfile.h>

namespace
{
juce::Array<juce::File> factoryPresetFiles()
{
    return juce::File (BRULK_FACTORY_PRESETS_FOLDER).findChildFiles (juce::File::findFiles, false, "*.xml");
}

// Where the build wrote a preset for hosts: all side by side, as hosts list them.
juce::File vst3PresetOf (const FactoryPreset& preset)
{
    return juce::File (BRULK_VSTPRESETS_FOLDER).getChildFile (preset.name + ".vstpreset");
}

// The identifier of a factory class, as a preset file spells it.
juce::String factoryClassId (int index)
{
    RawFactory raw;

    if (raw.factory == nullptr)
        return "no factory";

    Steinberg::PClassInfo info {};
    raw.factory->getClassInfo (index, &info);
    return hexOf (info.cid, 0, 16);
}

constexpr int audioModuleClass = 0, controllerClass = 1;

// A preset file read by the VST3 SDK's own code.
class SdkPresetFile
{
public:
    explicit SdkPresetFile (juce::MemoryBlock bytes)
        : data (std::move (bytes)), stream (data.getData(), (Steinberg::TSize) data.getSize()), file (&stream)
    {
        readable = file.readChunkList();
    }

    bool readable = false;

    juce::String classId() const
    {
        Steinberg::char8 text[33] {};
        file.getClassID().toString (text);
        return text;
    }

    juce::MemoryBlock chunk (Steinberg::Vst::ChunkType type) const
    {
        const auto* entry = file.getEntry (type);
        return entry == nullptr ? juce::MemoryBlock() : juce::MemoryBlock (static_cast<const char*> (data.getData()) + entry->offset, (size_t) entry->size);
    }

private:
    juce::MemoryBlock data;
    Steinberg::MemoryStream stream;
    Steinberg::Vst::PresetFile file;
};

juce::MemoryBlock savedComponentState (juce::AudioPluginInstance& instance)
{
    Steinberg::MemoryStream saved;
    componentOf (instance)->getState (&saved);
    return { saved.getData(), (size_t) saved.getSize() };
}

// The preset file the framework's hosting writes for an instance with the VST3 SDK's code, from
// the component's and the controller's states.
juce::MemoryBlock hostSavedPreset (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock preset;
    withVst3Client (instance, [&preset] (const auto& client) { preset = client.getPreset(); });
    return preset;
}

// Loads a preset file as a host does: the component's state to the component, then to the
// controller, by the VST3 SDK's code.
bool loadPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset)
{
    auto loaded = false;
    withVst3Client (instance, [&] (const auto& client) { loaded = client.setPreset (preset); });
    return loaded;
}

const ExpectedParameter* tableEntry (const juce::String& id)
{
    for (const auto& p : parameterTable)
        if (id == p.id)
            return &p;

    ADD_FAILURE() << "no parameter " << id;
    return nullptr;
}

// The patch's parameters whose value the host shows otherwise, each with both values.
std::vector<std::string> differencesFromPatch (juce::AudioPluginInstance& instance, const juce::XmlElement& patch)
{
    std::vector<std::string> differences;

    for (const auto* child : patch.getChildIterator())
    {
        const auto* p = tableEntry (child->getStringAttribute ("id"));
        if (p == nullptr)
            continue;

        const auto shown = hostParameter (instance, *p)->getValue();
        const auto expected = hostNormalised (instance, *p, (float) child->getDoubleAttribute ("value"));
        if (std::abs (shown - expected) > 1.0e-6f)
            differences.push_back (juce::String (p->id + juce::String (": ") + juce::String (shown) + " instead of " + juce::String (expected)).toStdString());
    }

    return differences;
}

// The plug-in tells the host of a loaded preset's values by a message, once the host's call has
// returned; like a desktop host, the test runs its message loop until they have come, ten seconds
// at most.
template <typename Condition>
void runMessagesUntil (Condition&& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

// A folder of the test's own, removed with it.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("brulk-preset-test-" + juce::Uuid().toString());
};
} // namespace

// What a host finds in the preset folder: for every factory preset one file at the top, of the
// instrument's class, named and categorised in its meta information, whose component state is
// what the plug-in itself saves for the patch, and which gives every parameter the patch's value
// when a host loads it.
TEST_F (LoadedPlugin, EveryFactoryPresetLoadsIntoTheBundleWithThePatchsValues)
{
    const auto files = factoryPresetFiles();
    ASSERT_FALSE (files.isEmpty());
    EXPECT_EQ (juce::File (BRULK_VSTPRESETS_FOLDER).findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), files.size())
        << "one preset file per patch file, and nothing else: no folders";

    const auto audioModule = factoryClassId (audioModuleClass);

    for (const auto& source : files)
    {
        SCOPED_TRACE (source.getFileName());
        const auto preset = readFactoryPreset (source);
        ASSERT_NE (preset.patch, nullptr) << preset.error;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (vst3PresetOf (preset).loadFileAsData (bytes));
        const SdkPresetFile file (bytes);
        ASSERT_TRUE (file.readable);
        EXPECT_EQ (file.classId(), audioModule);

        const auto info = file.chunk (Steinberg::Vst::kMetaInfo).toString();
        EXPECT_TRUE (info.contains ("id=\"Name\" value=\"" + preset.name + "\"")) << info;
        EXPECT_TRUE (info.contains ("id=\"MusicalInstrument\" value=\"Synth|Bass\"")) << info;
        EXPECT_TRUE (info.contains ("id=\"MusicalCharacter\" value=\"" + preset.category + "\"")) << info;

        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (loadPreset (*instance, bytes));

        const auto differences = [&] { return differencesFromPatch (*instance, *preset.patch); };
        runMessagesUntil ([&] { return differences().empty(); });
        EXPECT_EQ (differences(), std::vector<std::string>());

        EXPECT_EQ (file.chunk (Steinberg::Vst::kComponentState), savedComponentState (*instance));
    }
}

// A preset a host saves through the VST3 interfaces is a patch for the renderer; one saved for
// another class is refused with the reason.
TEST_F (LoadedPlugin, TheRendererReadsAPresetAHostSaved)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    setEveryParameterNear (*instance, 0.3f);
    const auto expected = normalisedValues (*instance);

    const ScratchFolder scratch;
    const auto saved = scratch.folder.getChildFile ("saved.vstpreset");
    const auto preset = hostSavedPreset (*instance);
    ASSERT_TRUE (SdkPresetFile (preset).readable);
    ASSERT_TRUE (saved.replaceWithData (preset.getData(), preset.getSize()));

    const auto patch = scratch.folder.getChildFile ("patch.xml");
    const auto run = runTool ({ "--patch", saved.getFullPathName(), "--save-patch", patch.getFullPathName(), "-q" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto text = patch.loadFileAsString();
    const auto document = parseDocument (text.toRawUTF8(), text.getNumBytesAsUTF8());
    ASSERT_NE (document.root, nullptr) << document.error;

    for (int i = 0; i < tableSize; ++i)
    {
        const auto& p = parameterTable[i];
        const auto* child = document.root->getChildByAttribute ("id", p.id);
        ASSERT_NE (child, nullptr) << p.id;
        EXPECT_NEAR (hostNormalised (*instance, p, (float) child->getDoubleAttribute ("value")), expected[(size_t) i], 1.0e-6f) << p.id;
    }

    // The same file claimed for the controller class instead.
    const auto controller = factoryClassId (controllerClass);
    auto foreign = preset;
    foreign.copyFrom (controller.toRawUTF8(), 8, 32);
    const auto other = scratch.folder.getChildFile ("other.vstpreset");
    ASSERT_TRUE (other.replaceWithData (foreign.getData(), foreign.getSize()));

    const auto refused = runTool ({ "--patch", other.getFullPathName(), "--save-patch", patch.getFullPathName(), "-q" });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_EQ (refused.output, "brulk-render: cannot read patch '" + other.getFullPathName()
                                   + "': it is a VST3 preset for another plug-in (class " + controller + ")\n");
}

// Hosts' plug-in browsers show the bundle's snapshots, named by the audio module class.
TEST (Snapshots, TheBundleCarriesTheEditorAtOneAndTwiceItsSize)
{
    const auto folder = vst3Bundle().getChildFile ("Contents/Resources/Snapshots");
    const auto audioModule = factoryClassId (audioModuleClass);
    const juce::Colour headerBar { 0xff1c1c1a };

    for (const auto& [suffix, scale] : { std::pair { "_snapshot.png", 1 }, { "_snapshot_2.0x.png", 2 } })
    {
        SCOPED_TRACE (suffix);
        const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile (audioModule + suffix));

        EXPECT_EQ (image.getWidth(), 1400 * scale);
        EXPECT_EQ (image.getHeight(), 940 * scale);
        EXPECT_EQ (image.getPixelAt (1000 * scale, 10 * scale), headerBar) << "the editor's header bar";
    }

    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 2);
}
