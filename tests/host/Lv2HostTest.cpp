#include "HostedEditor.h"


namespace
{
const juce::File lv2Bundle { BRULK_BUILT_LV2 };

bool declaresTheInstrument (const juce::File& bundle)
{
    return bundle.getChildFile ("manifest.ttl").loadFileAsString().contains ("<" BRULK_LV2_URI ">");
}

// The framework's LV2 hosting scans ~/.lv2 and the system's LV2 folders as it starts, among any
// number of other plug-ins; a second scan, of a folder of its own, would leak inside its bundled
// LV2 library wherever the LV2 specifications are installed. So the tests run with a scratch home
// folder whose ~/.lv2 holds the built bundle, where a user's plug-ins are found. Any other bundle
// there that declares the instrument would stand in for the build's or mix with it.
class LoadedLv2 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto locations = format.getDefaultLocationsToSearch();
        auto linked = false;

        for (int i = 0; i < locations.getNumPaths(); ++i)
            for (const auto& bundle : locations[i].findChildFiles (juce::File::findDirectories, false))
                if (declaresTheInstrument (bundle))
                {
                    ASSERT_EQ (bundle.getLinkedTarget(), lv2Bundle)
                        << bundle.getFullPathName() << " declares the instrument too: it would be tested instead of the build,"
                           " or mixed with it. Remove that copy (or the package that installed it) to run the tests.";
                    linked = true;
                }

        ASSERT_TRUE (linked) << "no folder the framework scans holds " << lv2Bundle.getFullPathName()
                             << " (the tests' home folder links it into ~/.lv2)";
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate() { return ::instantiate (format, BRULK_LV2_URI); }

    juce::LV2PluginFormat format;
};

std::unique_ptr<juce::AudioPluginInstance> instantiateVst3()
{
    juce::VST3PluginFormat vst3;
    return ::instantiate (vst3, vst3Bundle().getFullPathName());
}

// The instrument's own state block, as its VST3 component writes it.
juce::MemoryBlock vst3State (juce::AudioPluginInstance& instance)
{
    Steinberg::MemoryStream stream;
    componentOf (instance)->getState (&stream);
    return { stream.getData(), (size_t) stream.getSize() };
}

void setVst3State (juce::AudioPluginInstance& instance, juce::MemoryBlock& state)
{
    Steinberg::MemoryStream stream (state.getData(), (Steinberg::TSize) state.getSize());
    componentOf (instance)->setState (&stream);
}

// The instrument's own state block inside the LV2 host's saved state: the client keeps it in base64
// as the plug-in's "StateString" property.
juce::MemoryBlock blockInsideLv2State (const juce::MemoryBlock& hostState)
{
    const auto text = hostState.toString();
    const auto property = text.fromFirstOccurrenceOf (juce::String (BRULK_LV2_URI) + ":StateString>", false, false);
    juce::MemoryBlock block;
    EXPECT_TRUE (block.fromBase64Encoding (property.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false)))
        << text;
    return block;
}

std::unique_ptr<juce::XmlElement> parameterDocument (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}
} // namespace

TEST_F (LoadedLv2, FindsOneInstrumentByItsUri)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, BRULK_LV2_URI);
    ASSERT_EQ (descriptions.size(), 1);

    const auto& d = *descriptions[0];
    EXPECT_EQ (d.name, "Brulk Bass");
    EXPECT_EQ (d.manufacturerName, "Qorvandel");
    EXPECT_EQ (d.pluginFormatName, "LV2");
    EXPECT_EQ (d.fileOrIdentifier, BRULK_LV2_URI);
    EXPECT_TRUE (d.isInstrument);
}

// The framework's hosting lists LV2 parameters sorted by URI, so the table's order and the
// version are read where the client publishes them: the bundle's description of the plug-in.
TEST_F (LoadedLv2, DescribesTheParametersInTableOrderAndItsVersion)
{
    const auto description = lv2Bundle.getChildFile ("dsp.ttl").loadFileAsString();
    const auto writable = description.fromFirstOccurrenceOf ("patch:writable", false, false).upToFirstOccurrenceOf (";", false, false);

    juce::StringArray published;
    for (const auto& token : juce::StringArray::fromTokens (writable, " \t\n,", ""))
        if (token.isNotEmpty())
            published.add (token.fromFirstOccurrenceOf ("plug:", false, false));

    juce::StringArray table;
    for (const auto& p : parameterTable)
        table.add (p.id);

    EXPECT_EQ (published, table);
    EXPECT_TRUE (description.contains ("doap:revision \"" BRULK_VERSION "\""));
    EXPECT_TRUE (description.contains ("a lv2:InstrumentPlugin"));
}

TEST_F (LoadedLv2, TakesMidiAndGivesStereoWithTheParameterTable)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (instance->hasEditor());
    expectTheParameterTable (*instance);
}

// The framework's LV2 hosting resizes no UI made with the framework (such a UI lists the extension
// that forbids resizing beside the one that allows it), so through it the window is seen opening.
TEST_F (LoadedLv2, TheEditorOpensWithinTheScreenInItsProportions)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    ignoreWindowSystemErrors();
    std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditor());
    ASSERT_NE (window, nullptr);
    window->addToDesktop (0);

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    EXPECT_LE (window->getWidth(), display->userArea.getWidth());
    EXPECT_LE (window->getHeight(), display->userArea.getHeight());
    EXPECT_GE (window->getWidth(), 700);
    EXPECT_NEAR (window->getWidth() * 940.0 / 1400.0, window->getHeight(), 1.0);
}

TEST_F (LoadedLv2, SoundsBitForBitLikeTheVst3)
{
    auto lv2 = instantiate();
    auto vst3 = instantiateVst3();
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);

    const auto fromLv2 = renderPassage (*lv2);
    ASSERT_GT (*std::max_element (fromLv2.begin(), fromLv2.end()), 0.05f);
    EXPECT_TRUE (fromLv2 == renderPassage (*vst3));
}

// JUCE 7.0.5's LV2 hosting does not update its parameter objects from a restored state, so the
// round trip is checked on the plug-in's own state, which the host saves and restores whole.
TEST_F (LoadedLv2, StateRoundTripsAndAVst3ReadsTheSameSettings)
{
    auto lv2 = instantiate();
    ASSERT_NE (lv2, nullptr);
    setEveryParameterNear (*lv2, 0.25f);

    // The host hands parameter changes to the plug-in with its next block.
    lv2->prepareToPlay (hostRate, hostBlock);
    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    lv2->processBlock (buffer, midi);

    juce::MemoryBlock hostState;
    lv2->getStateInformation (hostState);
    const auto saved = parameterDocument (blockInsideLv2State (hostState));
    ASSERT_NE (saved, nullptr);

    // Away from the defaults: every value the table's position gives, not one left behind.
    auto fresh = instantiate();
    ASSERT_NE (fresh, nullptr);
    juce::MemoryBlock freshState;
    fresh->getStateInformation (freshState);
    EXPECT_FALSE (saved->isEquivalentTo (parameterDocument (blockInsideLv2State (freshState)).get(), false));

    fresh->setStateInformation (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock reopenedState;
    fresh->getStateInformation (reopenedState);
    EXPECT_TRUE (parameterDocument (blockInsideLv2State (reopenedState))->isEquivalentTo (saved.get(), false));

    // A VST3 instance given the instrument's block from the LV2 state holds the same document.
    auto vst3 = instantiateVst3();
    ASSERT_NE (vst3, nullptr);
    auto block = blockInsideLv2State (hostState);
    setVst3State (*vst3, block);
    const auto inVst3 = parameterDocument (vst3State (*vst3));
    ASSERT_NE (inVst3, nullptr);
    EXPECT_TRUE (inVst3->isEquivalentTo (saved.get(), false)) << inVst3->toString() << saved->toString();
}
