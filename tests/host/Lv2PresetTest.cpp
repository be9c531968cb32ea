#include "BuiltPlugin.h"
#include "FactoryPreset.h"
#include "Lv2Host.h"
#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

namespace
{
constexpr const char* labelUri = "http://www.w3.org/2000/01/rdf-schema#label";

// The LV2 bundle under test: the build's, unless BRULK_LV2_BUNDLE names another copy (such as the
// one a package installs).
juce::File lv2Bundle()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("BRULK_LV2_BUNDLE", BRULK_BUILT_LV2));
}

// The bundle under test as an LV2 host loads it with lilv, and the presets it declares for the plug-in.
class BundleInLilv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (host.plugin(), nullptr) << lv2Bundle().getFullPathName() << " declares no plug-in " BRULK_LV2_URI;

        const auto presetClass = host.node (LV2_PRESETS__Preset);
        auto* related = lilv_plugin_get_related (host.plugin(), presetClass.get());

        LILV_FOREACH (nodes, i, related)
            presets.emplace_back (lilv_node_duplicate (lilv_nodes_get (related, i)));

        lilv_nodes_free (related);
    }

    // The subject's one value of the property; null when it has none.
    Lv2Host::Node valueOf (const LilvNode* subject, const char* property) const
    {
        const auto predicate = host.node (property);
        return Lv2Host::Node { lilv_world_get (host.world(), subject, predicate.get(), nullptr) };
    }

    juce::String labelOf (const LilvNode* subject) const
    {
        const auto label = valueOf (subject, labelUri);
        return label == nullptr ? juce::String() : juce::String::fromUTF8 (lilv_node_as_string (label.get()));
    }

    // The presets the bundle declares under that name.
    std::vector<const LilvNode*> presetsNamed (const juce::String& name) const
    {
        std::vector<const LilvNode*> named;

        for (const auto& preset : presets)
            if (labelOf (preset.get()) == name)
                named.push_back (preset.get());

        return named;
    }

    Lv2Host host { lv2Bundle(), BRULK_LV2_URI };
    std::vector<Lv2Host::Node> presets;
};

std::unique_ptr<juce::XmlElement> parameterDocument (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}
} // namespace

TEST_F (BundleInLilv, HoldsTheInstrumentAlone)
{
    EXPECT_EQ (lilv_plugins_size (lilv_world_get_all_plugins (host.world())), 1u);
}

// Every factory preset is a preset of the bundle, once, in its category's bank, and a host that
// restores it into an instance through lilv gives every parameter the patch's value.
TEST_F (BundleInLilv, EveryFactoryPresetRestoresThePatchsValues)
{
    const auto files = juce::File (BRULK_FACTORY_PRESETS_FOLDER).findChildFiles (juce::File::findFiles, false, "*.xml");
    ASSERT_FALSE (files.isEmpty());

    for (const auto& source : files)
    {
        SCOPED_TRACE (source.getFileName());
        const auto patchFile = readFactoryPreset (source);
        ASSERT_NE (patchFile.patch, nullptr) << patchFile.error;

        const auto named = presetsNamed (patchFile.name);
        ASSERT_EQ (named.size(), 1u) << "presets named " << patchFile.name;
        const auto* preset = named.front();

        const auto bank = valueOf (preset, LV2_PRESETS__bank);
        ASSERT_NE (bank, nullptr) << "no bank";
        EXPECT_EQ (labelOf (bank.get()), patchFile.category);

        lilv_world_load_resource (host.world(), preset);
        const std::unique_ptr<LilvState, decltype (&lilv_state_free)> state {
            lilv_state_new_from_world (host.world(), host.map(), preset), lilv_state_free
        };
        ASSERT_NE (state, nullptr);

        auto instance = host.instantiate();
        ASSERT_NE (instance, nullptr);
        lilv_state_restore (state.get(), instance.get(), nullptr, nullptr, 0, host.features());

        const auto restored = parameterDocument (host.savedBlock (*instance));
        ASSERT_NE (restored, nullptr) << "the instance saved no state";

        for (const auto& p : parameterTable)
        {
            const auto* expected = patchFile.patch->getChildByAttribute ("id", p.id);
            const auto* actual = restored->getChildByAttribute ("id", p.id);
            ASSERT_NE (expected, nullptr) << p.id;
            ASSERT_NE (actual, nullptr) << p.id;
            EXPECT_NEAR (actual->getDoubleAttribute ("value"), expected->getDoubleAttribute ("value"), 1.0e-6 * (p.maximum - p.minimum)) << p.id;
        }
    }
}

namespace
{
// A state as a host keeps it in a preset or a saved project, holding the given state string.
juce::String stateHolding (const juce::String& stateString)
{
    return "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "<urn:brulk-test:state> a pset:Preset ;\n"
           "    <http://lv2plug.in/ns/lv2core#appliesTo> <" BRULK_LV2_URI "> ;\n"
           "    state:state [ <" BRULK_LV2_URI ":StateString> \"" + stateString + "\" ] .\n";
}
} // namespace

// The framework's client writes its state string as "<byte count>.<characters>". A project damaged
// on disk or by hand can hold any count: one that does not match the characters is refused, leaving
// the instance as it was, and the host lives on.
TEST_F (BundleInLilv, RestoresAWholeStateStringAndRefusesDamagedOnes)
{
    auto instance = host.instantiate();
    ASSERT_NE (instance, nullptr);

    const auto restore = [&] (const juce::String& stateString)
    {
        const std::unique_ptr<LilvState, decltype (&lilv_state_free)> state {
            lilv_state_new_from_string (host.world(), host.map(), stateHolding (stateString).toRawUTF8()), lilv_state_free
        };
        ASSERT_NE (state, nullptr);
        lilv_state_restore (state.get(), instance.get(), nullptr, nullptr, 0, host.features());
    };

    // A whole string, away from the defaults: the factory preset Wobble's.
    const auto wobble = presetsNamed ("Wobble");
    ASSERT_EQ (wobble.size(), 1u);
    auto other = host.instantiate();
    ASSERT_NE (other, nullptr);
    lilv_world_load_resource (host.world(), wobble.front());
    const std::unique_ptr<LilvState, decltype (&lilv_state_free)> wobbleState {
        lilv_state_new_from_world (host.world(), host.map(), wobble.front()), lilv_state_free
    };
    ASSERT_NE (wobbleState, nullptr);
    lilv_state_restore (wobbleState.get(), other.get(), nullptr, nullptr, 0, host.features());
    const auto whole = host.savedBlock (*other);
    ASSERT_NE (whole, host.savedBlock (*instance));

    restore (whole.toBase64Encoding());
    const auto restored = host.savedBlock (*instance);
    ASSERT_EQ (restored, whole);

    const auto characters = whole.toBase64Encoding().fromFirstOccurrenceOf (".", false, false);
    const juce::String damaged[] = {
        "-1.AAAA",
        "18446744073709551615.AAAA",
        "4294967296.AAAA",
        "2147483647.AAAA",
        "99999999999999999999." + characters,
        juce::String (whole.getSize() + 1) + "." + characters,
        juce::String (whole.getSize() - 1) + "." + characters,
        juce::String (whole.getSize()) + "." + characters.dropLastCharacters (1),
        "+" + juce::String (whole.getSize()) + "." + characters,
        " " + juce::String (whole.getSize()) + "." + characters,
        "0x10.AAAAAAAAAAAAAAAAAAAAAA",
        "3.",
        "." + characters,
        characters,
        "",
    };

    for (const auto& text : damaged)
    {
        SCOPED_TRACE (text.substring (0, 40).toStdString());
        restore (text);
        EXPECT_EQ (host.savedBlock (*instance), restored);
    }
}

// An LV2 host lets the user resize the editor's window, and resizes it itself, when the UI asks
// for the host's resize feature and does not say it cannot be resized.
TEST_F (BundleInLilv, TheEditorsWindowMayBeResized)
{
    auto* uis = lilv_plugin_get_uis (host.plugin());
    ASSERT_NE (uis, nullptr);
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const auto* uri = lilv_ui_get_uri (lilv_uis_get (uis, lilv_uis_begin (uis)));
    ASSERT_GE (lilv_world_load_resource (host.world(), uri), 0);

    const auto optionalFeature = host.node (LV2_CORE__optionalFeature);
    EXPECT_TRUE (lilv_world_ask (host.world(), uri, optionalFeature.get(), host.node (LV2_UI__resize).get()));
    EXPECT_FALSE (lilv_world_ask (host.world(), uri, optionalFeature.get(), host.node (LV2_UI__noUserResize).get()));

    lilv_uis_free (uis);
}
