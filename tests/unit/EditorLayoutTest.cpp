/*
 * Pins down the editor's geometry. Tables give the exact bounds of every visible control, the
 * position and pitch of each waveform row's buttons, and the nine titled section rectangles. The
 * placement test also checks the other way: every child other than a waveform button must appear
 * in the table or the hidden list, and no two children may share an ID. Other tests hide, disable,
 * fade or recolour controls, call resized() again, and expect the layout pass to restore them.
 */
#include "EditorProbe.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// One control's component ID and its exact bounds inside the editor.
struct Placement
{
    const char* id;
    int x, y, width, height;
};

// Where every visible control sits in the 1400 x 940 window.
const Placement placements[] = {
    { "patch_name", 570, 24, 260, 26 },
    { "osc1_octave.label", 26, 150, 91, 20 },      { "osc1_octave", 28, 172, 87, 126 },
    { "osc1_semitone.label", 121, 150, 91, 20 },   { "osc1_semitone", 123, 172, 87, 126 },
    { "osc1_fine.label", 216, 150, 91, 20 },       { "osc1_fine", 218, 172, 87, 126 },
    { "osc1_pulse_width.label", 311, 150, 91, 20 }, { "osc1_pulse_width", 313, 172, 87, 126 },
    { "sub1_title", 26, 308, 376, 18 },
    { "sub1_waveform.label", 26, 330, 207, 16 },
    { "sub1_level.label", 233, 330, 169, 20 },     { "sub1_level", 235, 352, 165, 102 },
    { "osc2_octave.label", 436, 150, 91, 20 },     { "osc2_octave", 438, 172, 87, 126 },
    { "osc2_semitone.label", 531, 150, 91, 20 },   { "osc2_semitone", 533, 172, 87, 126 },
    { "osc2_fine.label", 626, 150, 91, 20 },       { "osc2_fine", 628, 172, 87, 126 },
    { "osc2_pulse_width.label", 721, 150, 91, 20 }, { "osc2_pulse_width", 723, 172, 87, 126 },
    { "sub2_title", 436, 308, 376, 18 },
    { "sub2_waveform.label", 436, 330, 207, 16 },
    { "sub2_level.label", 643, 330, 169, 20 },     { "sub2_level", 645, 352, 165, 102 },
    { "osc1_level.fader.label", 846, 110, 48, 18 },        { "osc1_level.fader", 850, 128, 40, 238 },
    { "osc2_level.fader.label", 898, 110, 48, 18 },        { "osc2_level.fader", 902, 128, 40, 238 },
    { "sub1_level.fader.label", 950, 110, 48, 18 },        { "sub1_level.fader", 954, 128, 40, 238 },
    { "sub2_level.fader.label", 1002, 110, 48, 18 },       { "sub2_level.fader", 1006, 128, 40, 238 },
    { "noise_level.fader.label", 1054, 110, 48, 18 },      { "noise_level.fader", 1058, 128, 40, 238 },
    { "master_level.label", 929, 366, 90, 20 },         { "master_level", 931, 388, 86, 66 },
    { "filter_type", 1144, 110, 222, 26 },
    { "filter_cutoff.label", 1136, 146, 80, 20 },        { "filter_cutoff", 1138, 168, 76, 86 },
    { "filter_resonance.label", 1224, 146, 80, 20 },     { "filter_resonance", 1226, 168, 76, 86 },
    { "filter_key_track.label", 1136, 266, 80, 20 },      { "filter_key_track", 1138, 288, 76, 86 },
    { "filter_drive.label", 1224, 266, 80, 20 },         { "filter_drive", 1226, 288, 76, 86 },
    { "noise_tone.label", 1136, 386, 90, 20 },     { "noise_tone", 1138, 408, 86, 46 },
    { "amp_attack.fader.label", 26, 522, 71, 20 },          { "amp_attack.fader", 26, 542, 71, 212 },
    { "amp_decay.fader.label", 101, 522, 71, 20 },          { "amp_decay.fader", 101, 542, 71, 212 },
    { "amp_sustain.fader.label", 176, 522, 71, 20 },        { "amp_sustain.fader", 176, 542, 71, 212 },
    { "amp_release.fader.label", 251, 522, 71, 20 },        { "amp_release.fader", 251, 542, 71, 212 },
    { "lfo_rate.label", 358, 556, 100, 20 },       { "lfo_rate", 360, 578, 96, 76 },
    { "lfo_amount.label", 466, 556, 100, 20 },     { "lfo_amount", 468, 578, 96, 76 },
    { "lfo_destination.label", 358, 664, 266, 16 },      { "lfo_destination", 358, 680, 266, 24 },
    { "lfo_destination_2.label", 358, 708, 266, 16 },      { "lfo_destination_2", 358, 724, 266, 24 },
    { "glide_time.label", 660, 520, 136, 20 },     { "glide_time", 662, 542, 132, 86 },
    { "voice_mode.label", 832, 520, 542, 18 },     { "voice_mode", 832, 538, 542, 28 },
    { "voice_count.label", 832, 578, 542, 20 },    { "voice_count", 834, 600, 538, 86 },
    { "legato.label", 832, 698, 542, 18 },        { "legato", 1073, 716, 60, 24 },
    { "brulk_amount.label", 26, 818, 219, 20 },    { "brulk_amount", 28, 840, 215, 72 },
    { "sub_lock.label", 259, 818, 219, 20 },       { "sub_lock", 333, 853, 70, 46 },
    { "sub_grind.label", 492, 818, 219, 20 },      { "sub_grind", 494, 840, 215, 72 },
    { "drift.label", 725, 818, 219, 20 },         { "drift", 727, 840, 215, 72 },
    { "bite.label", 958, 818, 219, 20 },          { "bite", 960, 840, 215, 72 },
    { "rust_mode.label", 1191, 818, 180, 20 },     { "rust_mode", 1191, 862, 180, 28 },
};

// The oscillator levels belong to the mixer faders; their knobs exist but are never shown.
const char* const hiddenControls[] = { "osc1_level", "osc1_level.label", "osc2_level", "osc2_level.label" };

// The five mixer faders, which a layout pass must leave enabled and fully opaque.
const char* const mixerFaders[] = { "osc1_level.fader", "osc2_level.fader", "sub1_level.fader", "sub2_level.fader", "noise_level.fader" };

// Button i of a row sits at x + step * i. For example, oscillator 1 button 5 is at 27 + 62 * 5 =
// 337, and a width of 60 against a step of 62 leaves a 2-pixel gap.
struct ButtonRow
{
    const char* parameterID;
    int count, x, y, step, width, height;
};

const ButtonRow buttonRows[] = {
    { "osc1_waveform", 6, 27, 111, 62, 60, 30 },
    { "osc2_waveform", 6, 437, 111, 62, 60, 30 },
    { "sub1_waveform", 4, 27, 347, 51, 49, 26 },
    { "sub2_waveform", 4, 437, 347, 51, 49, 26 },
    { "lfo_waveform", 4, 359, 521, 66, 64, 26 },
};

// The editor is held by value here, because no layout test replaces it.
class EditorLayout : public ::testing::Test
{
protected:
    BrulkBassAudioProcessor processor;
    EditorContent editor { processor };
    EditorProbe probe { editor };
};
} // namespace

TEST_F (EditorLayout, IsLaidOutAt1400By940)
{
    EXPECT_EQ (editor.getWidth(), 1400);
    EXPECT_EQ (editor.getHeight(), 940);
}

TEST_F (EditorLayout, PlacesEveryControlAtItsBounds)
{
    // IDs that are allowed to exist: everything placed, plus the hidden knobs added below.
    std::set<juce::String> placed;

    for (const auto& p : placements)
    {
        SCOPED_TRACE (p.id);
        // A missing ID, or a control of the wrong kind, makes probe.control throw. Google Test
        // reports that as a failure of this test.
        const auto& control = probe.control (p.id);
        EXPECT_EQ (control.getBounds(), juce::Rectangle<int> (p.x, p.y, p.width, p.height));
        // Bounds alone are not enough; a control in the right place must also be visible.
        EXPECT_TRUE (control.isVisible());
        placed.insert (p.id);
    }

    // And nothing else: each child has an ID of its own, and is placed above, hidden on purpose
    // or a button of a waveform row (placed below).
    placed.insert (std::begin (hiddenControls), std::end (hiddenControls));
    std::set<juce::String> seen;

    for (const auto* child : editor.getChildren())
    {
        const auto id = child->getComponentID();
        // set::insert returns false in .second when the ID is already present, so the first
        // duplicate found is reported.
        EXPECT_TRUE (seen.insert (id).second) << id << " is the ID of two controls";

        // Waveform buttons are exempt because their IDs carry an index, "osc1_waveform.0" and so
        // on, and the next test checks them.
        if (dynamic_cast<const WaveformButton*> (child) == nullptr)
            EXPECT_EQ (placed.count (id), 1u) << "'" << id << "' has no expected place";
    }
}

TEST_F (EditorLayout, PlacesEveryWaveformButtonInItsRow)
{
    for (const auto& row : buttonRows)
    {
        // waveButtons stops at the first missing index, so a gap in the numbering shows up as a
        // short row in the count check.
        const auto buttons = probe.waveButtons (row.parameterID);
        ASSERT_EQ ((int) buttons.size(), row.count) << row.parameterID;

        for (int i = 0; i < row.count; ++i)
        {
            SCOPED_TRACE (std::string (row.parameterID) + " " + std::to_string (i));
            EXPECT_EQ (buttons[i]->getBounds(), juce::Rectangle<int> (row.x + row.step * i, row.y, row.width, row.height));
            // Each button's name is its index as text, such as "3".
            EXPECT_EQ (buttons[i]->getName(), juce::String (i));
            EXPECT_TRUE (buttons[i]->isVisible());
        }
    }
}

// Each pass shows the hidden knobs by hand and then calls resized(). The next pass expects them
// hidden again, so every layout pass, and not only the first, must hide them.
TEST_F (EditorLayout, KeepsTheOscillatorLevelKnobsHiddenOnEveryPass)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const auto* id : hiddenControls)
        {
            EXPECT_FALSE (probe.control (id).isVisible()) << id << " pass " << pass;
            probe.control (id).setVisible (true);
        }
        editor.resized();
    }
}

// Disables and fades every fader and reddens one label, then expects a single resized() call to
// undo all of it.
TEST_F (EditorLayout, RestoresTheMixerFadersOnEveryPass)
{
    for (const auto* id : mixerFaders)
    {
        auto& fader = probe.slider (id);
        fader.setEnabled (false);
        fader.setAlpha (0.25f);
    }
    probe.control<juce::Label> ("noise_level.fader.label").setColour (juce::Label::textColourId, juce::Colours::red);

    editor.resized();

    for (const auto* id : mixerFaders)
    {
        EXPECT_TRUE (probe.slider (id).isEnabled()) << id;
        EXPECT_EQ (probe.slider (id).getAlpha(), 1.0f) << id;
    }
    // The label colour must be reset to this exact colour, not merely changed away from red.
    EXPECT_EQ (probe.control<juce::Label> ("noise_level.fader.label").findColour (juce::Label::textColourId), juce::Colour (0xff8c8c80));
}

// sections() supplies each section's title and area. Comparing whole maps makes a missing, extra
// or renamed section fail, as well as a misplaced one.
TEST_F (EditorLayout, CutsTheWindowIntoNineSections)
{
    const std::map<std::string, juce::Rectangle<int>> expected {
        { "OSCILLATOR 1", { 14, 68, 400, 400 } },     { "OSCILLATOR 2", { 424, 68, 400, 400 } },
        { "MIXER", { 834, 68, 280, 400 } },           { "FILTER", { 1124, 68, 262, 400 } },
        { "ENVELOPE (AMP)", { 14, 478, 320, 288 } },  { "LFO", { 346, 478, 290, 288 } },
        { "GLIDE", { 648, 478, 160, 288 } },          { "VOICES", { 820, 478, 566, 288 } },
        { "BRULK CIRCUIT", { 14, 776, 1372, 150 } },
    };

    std::map<std::string, juce::Rectangle<int>> laidOut;
    for (const auto& section : editor.sections())
        laidOut[section.title] = section.area;

    EXPECT_EQ (laidOut, expected);
}
