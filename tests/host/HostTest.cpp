#include "Vst3Bundle.h"
#include "Watchdog.h"

#include <csignal>

// This program hosts the plug-ins of every test in it, and like a desktop host it ignores SIGPIPE:
// a write to a connection whose other end has gone (the display's, or a framework's internal one)
// then fails where it happens instead of ending every test at once.
struct HostSignals : ::testing::Environment
{
    void SetUp() override { std::signal (SIGPIPE, SIG_IGN); }
};

static const auto* const hostSignals = ::testing::AddGlobalTestEnvironment (new HostSignals);

TEST_F (LoadedPlugin, FindsOneInstrumentWithItsIdentity)
{
    const auto& d = *descriptions[0];

    EXPECT_EQ (d.name, "Brulk Bass");
    EXPECT_EQ (d.manufacturerName, "Qorvandel");
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_EQ (d.version, BRULK_VERSION);
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_TRUE (d.isInstrument);

    // The channel counts are checked on an instance: from JUCE 8 the description takes them from
    // the bundle's module information, which has none.
}

TEST (Factory, ReportsTheVendorAndBothClasses)
{
    RawFactory raw;
    ASSERT_NE (raw.factory, nullptr);

    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (raw.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Qorvandel");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, Steinberg::PFactoryInfo::kUnicode);

    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (raw.factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);
    ASSERT_EQ (factory2->countClasses(), 2);

    struct Expected { const char* category; const char* idWords; };
    const Expected classes[] = { { "Audio Module Class", "ABCDEF019182FAEB" },
                                 { "Component Controller Class", "ABCDEF011234ABCD" } };

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        Steinberg::PClassInfo2 c {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &c), Steinberg::kResultOk);

        EXPECT_STREQ (c.category, classes[i].category);
        EXPECT_EQ (hexOf (c.cid, 0, 8), classes[i].idWords);
        EXPECT_EQ (juce::String (reinterpret_cast<const char*> (c.cid) + 8, 8), "QorvBrul");
        EXPECT_EQ (c.cardinality, Steinberg::PClassInfo::kManyInstances);
        EXPECT_STREQ (c.name, "Brulk Bass");
        EXPECT_EQ (c.classFlags, 2u);
        EXPECT_STREQ (c.subCategories, "Instrument|Synth");
        EXPECT_STREQ (c.vendor, "Qorvandel");
        EXPECT_STREQ (c.version, BRULK_VERSION);
        EXPECT_STREQ (c.sdkVersion, kVstVersionString);
    }

    factory2->release();
}

TEST_F (LoadedPlugin, InstantiatesWithAStereoOutputAndNoInput)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Brulk Bass");
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_TRUE (instance->hasEditor());
}

TEST_F (LoadedPlugin, PublishesTheParameterTableFirstWithDefaults)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    expectTheParameterTable (*instance);

    // In table order; what the framework's client adds comes after the table, its bypass first.
    const auto& params = instance->getParameters();
    ASSERT_GT (params.size(), tableSize);

    for (int i = 0; i < tableSize; ++i)
        EXPECT_EQ (params[i]->getName (100), parameterTable[i].name);

    EXPECT_EQ (params[tableSize]->getName (100), "Bypass");
}

TEST_F (LoadedPlugin, ProcessesBlocks)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (hostRate, hostBlock);

    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;

    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        midi.clear();
        if (block == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 10);

        instance->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < hostBlock; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    instance->releaseResources();
}

TEST_F (LoadedPlugin, RoundTripsItsStateThroughTheHost)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    setEveryParameterNear (*instance, 0.25f);

    const auto saved = normalisedValues (*instance);
    juce::MemoryBlock state;
    instance->getStateInformation (state);

    setEveryParameterNear (*instance, 0.75f);
    ASSERT_NE (normalisedValues (*instance), saved);

    instance->setStateInformation (state.getData(), (int) state.getSize());

    const auto restored = normalisedValues (*instance);
    for (int i = 0; i < tableSize; ++i)
        EXPECT_NEAR (restored[(size_t) i], saved[(size_t) i], 1.0e-6f) << parameterTable[i].id;

    // Another instance opens the same project state alike.
    auto other = instantiate();
    ASSERT_NE (other, nullptr);
    other->setStateInformation (state.getData(), (int) state.getSize());
    const auto reopened = normalisedValues (*other);
    for (int i = 0; i < tableSize; ++i)
        EXPECT_NEAR (reopened[(size_t) i], saved[(size_t) i], 1.0e-6f) << parameterTable[i].id;
}

// Corrupt or hostile project data reaches the component's setState; each block that ever broke or
// hung the instrument must be taken or refused promptly, leaving every parameter usable.
TEST_F (LoadedPlugin, TakesOrRefusesHostileStateBlocksPromptly)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    auto* component = componentOf (*instance);
    ASSERT_NE (component, nullptr);

    const auto cases = juce::File (BRULK_FUZZ_CASES).getChildFile ("regressions/state")
                           .findChildFiles (juce::File::findFiles, false, "*.bin");
    ASSERT_FALSE (cases.isEmpty());

    for (const auto& file : cases)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        Steinberg::MemoryStream stream (bytes.getData(), (Steinberg::TSize) bytes.getSize());

        {
            const Watchdog watchdog (file.getFullPathName().toStdString(), std::chrono::seconds (20));
            component->setState (&stream);
        }

        expectParametersFiniteAndInRange (*component);
    }
}

TEST_F (LoadedPlugin, PlaysANoteAtItsPitchAndLevel)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    // Oscillator 1 alone as a quiet sine, through an undriven filter far above it.
    for (const auto& [id, value] : { std::pair { "osc1_waveform", 0.0f }, { "osc1_level", 0.1f }, { "osc2_level", 0.0f },
                                     { "sub1_level", 0.0f }, { "sub2_level", 0.0f }, { "filter_drive", 0.0f },
                                     { "filter_resonance", 0.0f }, { "master_level", 1.0f } })
        setParameter (*instance, id, value);

    instance->prepareToPlay (hostRate, hostBlock);

    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    std::vector<float> left, right;

    for (int block = 0; block < 94; ++block)
    {
        midi.clear();
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);

        instance->processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlock);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + hostBlock);
    }

    instance->releaseResources();
    EXPECT_EQ (left, right);

    // The held part, after the attack, the decay and the parameter ramps.
    const std::vector<float> held (left.begin() + 24000, left.end());
    double first = -1.0, last = 0.0;
    int cycles = -1;
    float peak = 0.0f;

    for (size_t i = 1; i < held.size(); ++i)
    {
        peak = std::max (peak, std::abs (held[i]));

        if (held[i - 1] < 0.0f && held[i] >= 0.0f)
        {
            last = (double) (i - 1) + held[i - 1] / (held[i - 1] - held[i]);
            first = first < 0.0 ? last : first;
            ++cycles;
        }
    }

    EXPECT_NEAR (cycles * hostRate / (last - first), 440.0, 0.01);

    // Level 0.1 x sustain 0.7 x master 1 x head-room 0.25; the ladder passes a low tone
    // at about unity (its resonance floor makes it 1.03 at DC).
    EXPECT_NEAR (peak, 0.1f * 0.7f * 0.25f * 1.02f, 0.0006f);
}
