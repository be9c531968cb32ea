#include "EditorProbe.h"

#include <gtest/gtest.h>

namespace
{
class EditorBinding : public ::testing::Test
{
protected:
    float valueOf (const char* id) const { return processor.parameters.getRawParameterValue (id)->load(); }

    // A change from outside the editor: host automation, a preset, a restored project.
    void hostSets (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    int selectedIn (const char* row) const { return ::selectedIn (probe, row); }

    BrulkBassAudioProcessor processor;
    std::unique_ptr<BrulkBassAudioProcessorEditor> editor = std::make_unique<BrulkBassAudioProcessorEditor> (processor);
    EditorProbe probe { *editor };
};

struct WaveformRow
{
    const char* buttons;
    const char* parameterID;
    int defaultIndex;
};

const WaveformRow waveformRows[] = {
    { "osc1WaveButtons", "osc1_waveform", 2 },
    { "osc2WaveButtons", "osc2_waveform", 2 },
    { "sub1WaveButtons", "sub1_waveform", 0 },
    { "sub2WaveButtons", "sub2_waveform", 0 },
    { "lfoWaveButtons", "lfo_waveform", 0 },
};
} // namespace

TEST_F (EditorBinding, SliderMovesReachTheirParameters)
{
    struct Move { const char* slider; const char* parameterID; double value; };
    const Move moves[] = {
        { "osc1FineSlider", "osc1_fine", -12.3 },
        { "osc2PulseWidthSlider", "osc2_pulse_width", 20.0 },
        { "masterSlider", "master_level", 0.5 },
        { "mixNoiseSlider", "noise_level", 0.3 },
        { "cutoffSlider", "filter_cutoff", 440.0 },
        { "releaseSlider", "amp_release", 2.0 },
        { "voiceCountSlider", "voice_count", 3.0 },
        { "lfoRateSlider", "lfo_rate", 5.0 },
        { "subGrindSlider", "sub_grind", 0.75 },
    };

    for (const auto& m : moves)
    {
        probe.slider (m.slider).setValue (m.value, juce::sendNotificationSync);
        EXPECT_NEAR (valueOf (m.parameterID), m.value, 1.0e-3 * std::abs (m.value)) << m.slider;
    }
}

TEST_F (EditorBinding, HiddenLevelKnobsAndSubKnobsFollowTheMixerFaders)
{
    struct Pair { const char* fader; const char* knob; const char* parameterID; };
    const Pair pairs[] = {
        { "mixOsc1Slider", "osc1LevelSlider", "osc1_level" },
        { "mixOsc2Slider", "osc2LevelSlider", "osc2_level" },
        { "mixSub1Slider", "sub1LevelSlider", "sub1_level" },
        { "mixSub2Slider", "sub2LevelSlider", "sub2_level" },
    };

    for (const auto& p : pairs)
    {
        probe.slider (p.fader).setValue (0.125, juce::sendNotificationSync);
        EXPECT_NEAR (valueOf (p.parameterID), 0.125f, 1.0e-6f) << p.fader;
        EXPECT_NEAR (probe.slider (p.knob).getValue(), 0.125, 1.0e-6) << p.knob;

        probe.slider (p.knob).setValue (0.5, juce::sendNotificationSync);
        EXPECT_NEAR (probe.slider (p.fader).getValue(), 0.5, 1.0e-6) << p.fader;
    }
}

TEST_F (EditorBinding, ComboBoxesAndTheSubLockToggleWriteTheirParameters)
{
    probe.control<juce::ComboBox> ("voiceModeBox").setSelectedId (2, juce::sendNotificationSync);
    probe.control<juce::ComboBox> ("lfoDest1Box").setSelectedId (6, juce::sendNotificationSync);
    probe.control<juce::ComboBox> ("lfoDest2Box").setSelectedId (4, juce::sendNotificationSync);
    click (probe.control<juce::ToggleButton> ("subLockButton"));

    EXPECT_EQ (valueOf ("voice_mode"), 1.0f);
    EXPECT_EQ (valueOf ("lfo_destination"), 5.0f);
    EXPECT_EQ (valueOf ("lfo_destination_2"), 3.0f);
    EXPECT_EQ (valueOf ("sub_lock"), 0.0f);
}

TEST_F (EditorBinding, ClickingAWaveformButtonWritesItsIndex)
{
    for (const auto& row : waveformRows)
    {
        auto& buttons = probe.waveButtons (row.buttons);
        EXPECT_EQ (selectedIn (row.buttons), row.defaultIndex) << row.buttons;

        click (*buttons[1]);
        EXPECT_EQ (valueOf (row.parameterID), 1.0f) << row.buttons;
        EXPECT_EQ (selectedIn (row.buttons), 1) << row.buttons;

        // Clicking the selected button again keeps the row and the value.
        click (*buttons[1]);
        EXPECT_EQ (valueOf (row.parameterID), 1.0f) << row.buttons;
        EXPECT_EQ (selectedIn (row.buttons), 1) << row.buttons;
    }
}

TEST_F (EditorBinding, ThePlaceholderButtonEndsOnTheLastWaveform)
{
    auto& buttons = probe.waveButtons ("osc1WaveButtons");

    click (*buttons[5]);
    EXPECT_EQ (valueOf ("osc1_waveform"), 4.0f);
    EXPECT_EQ (selectedIn ("osc1WaveButtons"), 5);

    probe.tick();
    EXPECT_EQ (selectedIn ("osc1WaveButtons"), 4);
}

TEST_F (EditorBinding, OutsideChangesShowWithinOneTimerTick)
{
    EXPECT_TRUE (probe.timer().isTimerRunning());
    EXPECT_EQ (probe.timer().getTimerInterval(), 33);

    hostSets ("osc2_waveform", 0.0f);
    hostSets ("sub2_waveform", 3.0f);
    hostSets ("lfo_waveform", 2.0f);
    hostSets ("legato", 1.0f);
    probe.tick();

    EXPECT_EQ (selectedIn ("osc2WaveButtons"), 0);
    EXPECT_EQ (selectedIn ("sub2WaveButtons"), 3);
    EXPECT_EQ (selectedIn ("lfoWaveButtons"), 2);
    EXPECT_TRUE (probe.control<juce::ToggleButton> ("legatoButton").getToggleState());

    // The timer only shows; it writes nothing back.
    EXPECT_EQ (valueOf ("osc2_waveform"), 0.0f);
    EXPECT_EQ (valueOf ("lfo_waveform"), 2.0f);

    hostSets ("legato", 0.0f);
    probe.tick();
    EXPECT_FALSE (probe.control<juce::ToggleButton> ("legatoButton").getToggleState());
}

TEST_F (EditorBinding, RowsRoundTheRawValueHalfAwayFromZero)
{
    struct Case { float raw; int selected; };
    const Case cases[] = { { 2.5f, 3 }, { 1.4f, 1 }, { 0.5f, 1 }, { 7.0f, -1 }, { -1.0f, -1 } };
    auto& raw = *processor.parameters.getRawParameterValue ("sub1_waveform");

    for (const auto& c : cases)
    {
        raw.store (c.raw);
        probe.tick();
        EXPECT_EQ (selectedIn ("sub1WaveButtons"), c.selected) << c.raw;
    }
}

TEST_F (EditorBinding, LegatoWritesOneAndZero)
{
    auto& legato = probe.control<juce::ToggleButton> ("legatoButton");
    ASSERT_FALSE (legato.getToggleState());

    click (legato);
    EXPECT_TRUE (legato.getToggleState());
    EXPECT_EQ (valueOf ("legato"), 1.0f);

    click (legato);
    EXPECT_FALSE (legato.getToggleState());
    EXPECT_EQ (valueOf ("legato"), 0.0f);
}

TEST_F (EditorBinding, DoubleClickReturnsAControlToItsParameterDefault)
{
    struct Case { const char* slider; const char* parameterID; double moved; float defaultValue; };
    const Case cases[] = {
        { "cutoffSlider", "filter_cutoff", 100.0, 6000.0f },
        { "osc2FineSlider", "osc2_fine", 30.0, -7.0f },
        { "mixOsc2Slider", "osc2_level", 0.1, 0.6f },
        { "attackSlider", "amp_attack", 3.0, 0.01f },
        { "voiceCountSlider", "voice_count", 2.0, 8.0f },
    };

    for (const auto& c : cases)
    {
        auto& slider = probe.slider (c.slider);
        slider.setValue (c.moved, juce::sendNotificationSync);
        ASSERT_NE (valueOf (c.parameterID), c.defaultValue) << c.slider;

        doubleClick (slider);
        EXPECT_FLOAT_EQ (valueOf (c.parameterID), c.defaultValue) << c.slider;
        EXPECT_FLOAT_EQ ((float) slider.getValue(), c.defaultValue) << c.slider;
    }
}

TEST_F (EditorBinding, ANewEditorShowsTheCurrentParameterValues)
{
    hostSets ("osc1_octave", -1.0f);
    hostSets ("filter_cutoff", 1234.0f);
    hostSets ("voice_mode", 1.0f);
    hostSets ("lfo_destination_2", 5.0f);
    hostSets ("sub_lock", 0.0f);
    hostSets ("legato", 1.0f);
    hostSets ("osc1_waveform", 4.0f);
    hostSets ("sub2_waveform", 1.0f);

    editor = std::make_unique<BrulkBassAudioProcessorEditor> (processor);
    EditorProbe fresh { *editor };

    EXPECT_EQ (fresh.slider ("osc1OctaveSlider").getValue(), -1.0);
    EXPECT_NEAR (fresh.slider ("cutoffSlider").getValue(), 1234.0, 0.1);
    EXPECT_EQ (fresh.control<juce::ComboBox> ("voiceModeBox").getText(), "Mono");
    EXPECT_EQ (fresh.control<juce::ComboBox> ("lfoDest2Box").getText(), "Osc 2 Pitch");
    EXPECT_FALSE (fresh.control<juce::ToggleButton> ("subLockButton").getToggleState());
    EXPECT_TRUE (fresh.control<juce::ToggleButton> ("legatoButton").getToggleState());

    EXPECT_EQ (::selectedIn (fresh, "osc1WaveButtons"), 4);
    EXPECT_EQ (::selectedIn (fresh, "sub2WaveButtons"), 1);
}

TEST_F (EditorBinding, UnboundControlsStartAfreshInEveryEditor)
{
    for (int opening = 0; opening < 2; ++opening)
    {
        EditorProbe current { *editor };
        auto& drift = current.slider ("driftSlider");
        auto& bite = current.slider ("biteSlider");
        auto& rust = current.control<juce::ComboBox> ("rustModeBox");

        EXPECT_EQ (drift.getValue(), 0.0) << opening;
        EXPECT_EQ (bite.getValue(), 0.0) << opening;
        EXPECT_EQ (rust.getText(), "Off") << opening;
        EXPECT_EQ (drift.getMaximum(), 1.0);
        EXPECT_EQ (drift.getInterval(), 0.001);

        drift.setValue (0.7, juce::sendNotificationSync);
        bite.setValue (0.4, juce::sendNotificationSync);
        rust.setSelectedId (3, juce::sendNotificationSync);

        editor = std::make_unique<BrulkBassAudioProcessorEditor> (processor);
    }
}
