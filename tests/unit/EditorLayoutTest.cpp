#include "EditorProbe.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
struct Placement
{
    const char* member;
    int x, y, width, height;
};

// Where every visible control sits in the 1400 x 940 window.
const Placement placements[] = {
    { "patchNameLabel", 570, 24, 260, 26 },
    { "osc1OctaveLabel", 26, 150, 91, 20 },      { "osc1OctaveSlider", 28, 172, 87, 126 },
    { "osc1SemitoneLabel", 121, 150, 91, 20 },   { "osc1SemitoneSlider", 123, 172, 87, 126 },
    { "osc1FineLabel", 216, 150, 91, 20 },       { "osc1FineSlider", 218, 172, 87, 126 },
    { "osc1PulseWidthLabel", 311, 150, 91, 20 }, { "osc1PulseWidthSlider", 313, 172, 87, 126 },
    { "sub1TitleLabel", 26, 308, 376, 18 },
    { "sub1WaveLabel", 26, 330, 207, 16 },
    { "sub1LevelLabel", 233, 330, 169, 20 },     { "sub1LevelSlider", 235, 352, 165, 102 },
    { "osc2OctaveLabel", 436, 150, 91, 20 },     { "osc2OctaveSlider", 438, 172, 87, 126 },
    { "osc2SemitoneLabel", 531, 150, 91, 20 },   { "osc2SemitoneSlider", 533, 172, 87, 126 },
    { "osc2FineLabel", 626, 150, 91, 20 },       { "osc2FineSlider", 628, 172, 87, 126 },
    { "osc2PulseWidthLabel", 721, 150, 91, 20 }, { "osc2PulseWidthSlider", 723, 172, 87, 126 },
    { "sub2TitleLabel", 436, 308, 376, 18 },
    { "sub2WaveLabel", 436, 330, 207, 16 },
    { "sub2LevelLabel", 643, 330, 169, 20 },     { "sub2LevelSlider", 645, 352, 165, 102 },
    { "mixOsc1Label", 846, 110, 48, 18 },        { "mixOsc1Slider", 850, 128, 40, 238 },
    { "mixOsc2Label", 898, 110, 48, 18 },        { "mixOsc2Slider", 902, 128, 40, 238 },
    { "mixSub1Label", 950, 110, 48, 18 },        { "mixSub1Slider", 954, 128, 40, 238 },
    { "mixSub2Label", 1002, 110, 48, 18 },       { "mixSub2Slider", 1006, 128, 40, 238 },
    { "mixNoiseLabel", 1054, 110, 48, 18 },      { "mixNoiseSlider", 1058, 128, 40, 238 },
    { "masterLabel", 929, 366, 90, 20 },         { "masterSlider", 931, 388, 86, 66 },
    { "filterTypeLabel", 1144, 110, 222, 26 },
    { "cutoffLabel", 1136, 146, 80, 20 },        { "cutoffSlider", 1138, 168, 76, 86 },
    { "resonanceLabel", 1224, 146, 80, 20 },     { "resonanceSlider", 1226, 168, 76, 86 },
    { "keyTrackLabel", 1136, 266, 80, 20 },      { "keyTrackSlider", 1138, 288, 76, 86 },
    { "driveLabel", 1224, 266, 80, 20 },         { "driveSlider", 1226, 288, 76, 86 },
    { "noiseToneLabel", 1136, 386, 90, 20 },     { "noiseToneSlider", 1138, 408, 86, 46 },
    { "attackLabel", 26, 522, 71, 20 },          { "attackSlider", 26, 542, 71, 212 },
    { "decayLabel", 101, 522, 71, 20 },          { "decaySlider", 101, 542, 71, 212 },
    { "sustainLabel", 176, 522, 71, 20 },        { "sustainSlider", 176, 542, 71, 212 },
    { "releaseLabel", 251, 522, 71, 20 },        { "releaseSlider", 251, 542, 71, 212 },
    { "lfoRateLabel", 358, 556, 100, 20 },       { "lfoRateSlider", 360, 578, 96, 76 },
    { "lfoAmountLabel", 466, 556, 100, 20 },     { "lfoAmountSlider", 468, 578, 96, 76 },
    { "lfoDest1Label", 358, 664, 266, 16 },      { "lfoDest1Box", 358, 680, 266, 24 },
    { "lfoDest2Label", 358, 708, 266, 16 },      { "lfoDest2Box", 358, 724, 266, 24 },
    { "glideTimeLabel", 660, 520, 136, 20 },     { "glideTimeSlider", 662, 542, 132, 86 },
    { "voiceModeLabel", 832, 520, 542, 18 },     { "voiceModeBox", 832, 538, 542, 28 },
    { "voiceCountLabel", 832, 578, 542, 20 },    { "voiceCountSlider", 834, 600, 538, 86 },
    { "legatoLabel", 832, 698, 542, 18 },        { "legatoButton", 1073, 716, 60, 24 },
    { "brulkAmountLabel", 26, 818, 219, 20 },    { "brulkAmountSlider", 28, 840, 215, 72 },
    { "subLockLabel", 259, 818, 219, 20 },       { "subLockButton", 333, 853, 70, 46 },
    { "subGrindLabel", 492, 818, 219, 20 },      { "subGrindSlider", 494, 840, 215, 72 },
    { "driftLabel", 725, 818, 219, 20 },         { "driftSlider", 727, 840, 215, 72 },
    { "biteLabel", 958, 818, 219, 20 },          { "biteSlider", 960, 840, 215, 72 },
    { "rustModeLabel", 1191, 818, 180, 20 },     { "rustModeBox", 1191, 862, 180, 28 },
};

// The oscillator levels belong to the mixer faders; their knobs exist but are never shown.
const char* const hiddenControls[] = { "osc1LevelSlider", "osc1LevelLabel", "osc2LevelSlider", "osc2LevelLabel" };

const char* const mixerFaders[] = { "mixOsc1Slider", "mixOsc2Slider", "mixSub1Slider", "mixSub2Slider", "mixNoiseSlider" };

struct ButtonRow
{
    const char* member;
    int count, x, y, step, width, height;
};

const ButtonRow buttonRows[] = {
    { "osc1WaveButtons", 6, 27, 111, 62, 60, 30 },
    { "osc2WaveButtons", 6, 437, 111, 62, 60, 30 },
    { "sub1WaveButtons", 4, 27, 347, 51, 49, 26 },
    { "sub2WaveButtons", 4, 437, 347, 51, 49, 26 },
    { "lfoWaveButtons", 4, 359, 521, 66, 64, 26 },
};

class EditorLayout : public ::testing::Test
{
protected:
    BrulkBassAudioProcessor processor;
    BrulkBassAudioProcessorEditor editor { processor };
    EditorProbe probe { editor };
};
} // namespace

TEST_F (EditorLayout, IsAFixedWindowOf1400By940)
{
    EXPECT_EQ (editor.getWidth(), 1400);
    EXPECT_EQ (editor.getHeight(), 940);
    EXPECT_FALSE (editor.isResizable());
}

TEST_F (EditorLayout, PlacesEveryControlAtItsBounds)
{
    const auto controls = probe.controls();
    std::set<std::string> placed;

    for (const auto& p : placements)
    {
        SCOPED_TRACE (p.member);
        const auto& control = *controls.at (p.member);
        EXPECT_EQ (control.getBounds(), juce::Rectangle<int> (p.x, p.y, p.width, p.height));
        EXPECT_TRUE (control.isVisible());
        EXPECT_EQ (control.getParentComponent(), &editor);
        placed.insert (p.member);
    }

    placed.insert (std::begin (hiddenControls), std::end (hiddenControls));
    for (const auto& [member, control] : controls)
        EXPECT_EQ (placed.count (member), 1u) << member << " has no expected place";
}

TEST_F (EditorLayout, PlacesEveryWaveformButtonInItsRow)
{
    for (const auto& row : buttonRows)
    {
        const auto& buttons = probe.waveButtons (row.member);
        ASSERT_EQ (buttons.size(), row.count) << row.member;

        for (int i = 0; i < row.count; ++i)
        {
            SCOPED_TRACE (std::string (row.member) + " " + std::to_string (i));
            EXPECT_EQ (buttons[i]->getBounds(), juce::Rectangle<int> (row.x + row.step * i, row.y, row.width, row.height));
            EXPECT_EQ (buttons[i]->getName(), juce::String (i));
            EXPECT_TRUE (buttons[i]->isVisible());
        }
    }
}

TEST_F (EditorLayout, KeepsTheOscillatorLevelKnobsHiddenOnEveryPass)
{
    const auto controls = probe.controls();

    for (int pass = 0; pass < 2; ++pass)
    {
        for (const auto* member : hiddenControls)
        {
            EXPECT_FALSE (controls.at (member)->isVisible()) << member << " pass " << pass;
            controls.at (member)->setVisible (true);
        }
        editor.resized();
    }
}

TEST_F (EditorLayout, RestoresTheMixerFadersOnEveryPass)
{
    for (const auto* member : mixerFaders)
    {
        auto& fader = probe.slider (member);
        fader.setEnabled (false);
        fader.setAlpha (0.25f);
    }
    probe.control<juce::Label> ("mixNoiseLabel").setColour (juce::Label::textColourId, juce::Colours::red);

    editor.resized();

    for (const auto* member : mixerFaders)
    {
        EXPECT_TRUE (probe.slider (member).isEnabled()) << member;
        EXPECT_EQ (probe.slider (member).getAlpha(), 1.0f) << member;
    }
    EXPECT_EQ (probe.control<juce::Label> ("mixNoiseLabel").findColour (juce::Label::textColourId), juce::Colour (0xff8c8c80));
}

TEST_F (EditorLayout, CutsTheWindowIntoNineSections)
{
    const std::map<std::string, juce::Rectangle<int>> expected {
        { "osc1Area", { 14, 68, 400, 400 } },    { "osc2Area", { 424, 68, 400, 400 } },
        { "mixerArea", { 834, 68, 280, 400 } },  { "filterArea", { 1124, 68, 262, 400 } },
        { "envelopeArea", { 14, 478, 320, 288 } }, { "lfoArea", { 346, 478, 290, 288 } },
        { "glideArea", { 648, 478, 160, 288 } }, { "voiceArea", { 820, 478, 566, 288 } },
        { "brulkArea", { 14, 776, 1372, 150 } },
    };

    EXPECT_EQ (probe.sectionAreas(), expected);
}
