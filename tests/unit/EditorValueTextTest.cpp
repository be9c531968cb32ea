/*
 * Checks how each slider turns values into text and text back into values. formatterCases groups
 * sliders by the format they share and lists values with the text each should give, including
 * rounding edges and unit switches. Further tests check the text at each range's ends, how typed
 * text is read back, and what each text box shows on a new editor. All text comes through
 * Slider::getTextFromValue and getValueFromText, so the tests read whatever conversion the editor
 * installed.
 */
#include "EditorProbe.h"

#include <gtest/gtest.h>

namespace
{
struct TextCase
{
    double value;
    const char* text;
};

// One value-text function: the sliders that show it and what it makes of telling values.
struct FormatterCases
{
    const char* function;
    std::vector<const char*> sliders;
    std::vector<TextCase> cases;
};

const FormatterCases formatterCases[] = {
    { "percent",
      { "osc1_level", "osc2_level", "sub1_level", "sub2_level", "osc1_level.fader",
        "osc2_level.fader", "sub1_level.fader", "sub2_level.fader", "noise_level.fader", "master_level", "noise_tone",
        "filter_resonance", "filter_drive", "filter_key_track", "amp_sustain.fader", "lfo_amount",
        "brulk_amount", "sub_grind", "drift", "bite" },
      { { 0.8, "80%" }, { (double) 0.8f, "80%" }, { 0.0, "0%" }, { 1.0, "100%" },
        { 0.125, "12%" }, { 0.375, "38%" } } },
    { "signed integer",
      { "osc1_octave", "osc1_semitone", "osc1_fine",
        "osc2_octave", "osc2_semitone", "osc2_fine" },
      { { 2.0, "+2" }, { 0.0, "0" }, { -7.0, "-7" }, { 12.5, "+13" }, { -0.5, "-1" },
        { -0.4, "0" }, { 0.4, "0" }, { 0.5, "+1" } } },
    { "already percent",
      { "osc1_pulse_width", "osc2_pulse_width" },
      { { 50.0, "50%" }, { 12.5, "12%" }, { 37.5, "38%" } } },
    { "frequency",
      { "filter_cutoff" },
      { { 20.0, "20 Hz" }, { 999.4, "999 Hz" }, { 999.5, "1000 Hz" }, { 999.6, "1000 Hz" },
        { 1000.0, "1.0 kHz" }, { 6000.0, "6.0 kHz" }, { 20000.0, "20.0 kHz" } } },
    { "seconds or milliseconds",
      { "amp_attack.fader", "amp_decay.fader", "amp_release.fader", "glide_time" },
      { { 0.01, "10 ms" }, { 0.001, "1 ms" }, { 0.25, "250 ms" }, { 0.9995, "1000 ms" }, { 1.0, "1.00 s" },
        { 2.5, "2.50 s" }, { 9.999, "10.00 s" }, { 10.0, "10.0 s" } } },
    { "integer",
      { "voice_count" },
      { { 8.0, "8" }, { 16.0, "16" }, { 2.5, "3" }, { -2.5, "-3" } } },
    { "LFO rate",
      { "lfo_rate" },
      { { 1.0, "1.0 Hz" }, { 0.1, "0.1 Hz" }, { 20.0, "20.0 Hz" } } },
};

// The text box is taken to be the first Label child of the slider. The fallback text fails any
// comparison, so a slider without a box is reported.
juce::String textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box->getText();
    return "(no text box)";
}

class EditorValueText : public ::testing::Test
{
protected:
    BrulkBassAudioProcessor processor;
    EditorContent editor { processor };
    EditorProbe probe { editor };
};
} // namespace

TEST_F (EditorValueText, EverySliderShowsItsValuesInItsOwnFormat)
{
    for (const auto& f : formatterCases)
        for (const auto* member : f.sliders)
            for (const auto& c : f.cases)
                EXPECT_EQ (probe.slider (member).getTextFromValue (c.value), c.text)
                    << f.function << " on " << member << " at " << c.value;
}

// Each slider's minimum and maximum must format to the range ends shown, such as 1 ms to 5.00 s
// for the attack fader.
TEST_F (EditorValueText, KnobRangeTextsAreTheFormattedLimits)
{
    struct Range { const char* slider; const char* minimum; const char* maximum; };
    const Range ranges[] = {
        { "osc1_octave", "-2", "+2" },
        { "osc2_semitone", "-12", "+12" },
        { "filter_cutoff", "20 Hz", "20.0 kHz" },
        { "amp_attack.fader", "1 ms", "5.00 s" },
        { "amp_release.fader", "1 ms", "10.0 s" },
        { "lfo_rate", "0.1 Hz", "20.0 Hz" },
        { "voice_count", "1", "16" },
        { "drift", "0%", "100%" },
    };

    for (const auto& r : ranges)
    {
        auto& slider = probe.slider (r.slider);
        EXPECT_EQ (slider.getTextFromValue (slider.getMinimum()), r.minimum) << r.slider;
        EXPECT_EQ (slider.getTextFromValue (slider.getMaximum()), r.maximum) << r.slider;
    }
}

TEST_F (EditorValueText, TypedTextIsReadByTheParameter)
{
    auto& level = probe.slider ("master_level");

    // Typed text is read as a plain number, not as a percentage. "0.5" gives 0.5, but "50" comes
    // back as 1.0, the top of the range.
    EXPECT_NEAR (level.getValueFromText ("0.5"), 0.5, 1.0e-6);
    EXPECT_EQ (level.getTextFromValue (level.getValueFromText ("0.5")), "50%");
    EXPECT_NEAR (level.getValueFromText ("50"), 1.0, 1.0e-6);
}

// The text boxes are read on a new editor with no slider moved, so each shows its default in its
// own format from the start.
TEST_F (EditorValueText, TextBoxesShowTheirOwnFormatFromTheStart)
{
    struct Shown { const char* slider; const char* text; };
    const Shown shown[] = {
        { "filter_cutoff", "6.0 kHz" }, { "lfo_rate", "1.0 Hz" }, { "amp_attack.fader", "10 ms" },
        { "glide_time", "1 ms" }, { "osc2_fine", "-7" }, { "osc1_pulse_width", "50%" },
        { "osc1_level.fader", "80%" }, { "voice_count", "8" }, { "drift", "0%" },
    };

    for (const auto& s : shown)
        EXPECT_EQ (textBoxOf (probe.slider (s.slider)), s.text) << s.slider;
}
