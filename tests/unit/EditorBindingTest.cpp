/*
 * Checks that the editor's controls and the processor's parameters stay in step in both
 * directions. The fixture builds a processor, an EditorContent on it and an EditorProbe that finds
 * controls by component ID and ticks the editor's timer. Edits made in the editor are driven
 * through the controls themselves: setValue with synchronous notification, item selection, or the
 * probe header's synthetic clicks. The results are then read back from the raw parameter values.
 * Changes from outside go through setValueNotifyingHost and are checked after a probe tick. Some
 * tests build a new editor on the same processor to see what a fresh editor shows.
 */
#include "EditorProbe.h"

#include <gtest/gtest.h>

namespace
{
class EditorBinding : public ::testing::Test
{
protected:
    // Reads the raw value in the parameter's own units, such as a waveform index or hertz, not the
    // normalised 0 to 1 value the host sees.
    float valueOf (const char* id) const { return processor.parameters.getRawParameterValue (id)->load(); }

    // A change from outside the editor: host automation, a preset, a restored project.
    void hostSets (const char* id, float value)
    {
        // The value is given in plain units, and convertTo0to1 maps it to the normalised value
        // that setValueNotifyingHost takes. For example, waveform index 3 becomes its fraction of
        // the choice range.
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The leading :: reaches the free function in EditorProbe.h, which this member's own name
    // would otherwise hide.
    int selectedIn (const char* row) const { return ::selectedIn (probe, row); }

    // Members are built in declaration order: the processor first, then the editor that reads it,
    // then the probe that holds a reference to the editor.
    BrulkBassAudioProcessor processor;
    // The editor is held by pointer so that a test can build a new one on the same processor. Such
    // tests make a probe of their own for the new editor.
    std::unique_ptr<EditorContent> editor = std::make_unique<EditorContent> (processor);
    EditorProbe probe { *editor };
};

// A waveform parameter and the button index its row shows selected before anything has been
// changed.
struct WaveformRow
{
    const char* parameterID;
    int defaultIndex;
};

const WaveformRow waveformRows[] = {
    { "osc1_waveform", 2 },
    { "osc2_waveform", 2 },
    { "sub1_waveform", 0 },
    { "sub2_waveform", 0 },
    { "lfo_waveform", 0 },
};
} // namespace

// A control whose ID names a parameter (a fader's with ".fader" after it) moves that parameter: a
// slider is taken to both ends of its range and to a value inside it, a selector through every item,
// a toggle flipped twice, and the parameter must follow.
TEST_F (EditorBinding, EveryControlMovesTheParameterItsIDNames)
{
    // Counts every child bound to a parameter, so that a control losing its ID or its parameter
    // shows up in the total checked at the end.
    int bound = 0;

    for (auto* child : editor->getChildren())
    {
        // A fader's ID is its parameter's ID plus ".fader", so "amp_attack.fader" looks up
        // "amp_attack". Labels such as "osc1_octave.label" keep their suffix, find no parameter
        // and are skipped, and so are waveform buttons such as "osc1_waveform.0".
        const auto id = child->getComponentID().replace (".fader", "");
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            continue;

        SCOPED_TRACE (child->getComponentID().toStdString());
        const auto& range = parameter->getNormalisableRange();
        ++bound;

        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            // Takes the point 0.37 of the way along the normalised range and snaps it to a legal
            // value. The result lies inside the range and on the parameter's own grid, so a
            // stepped parameter can still match it.
            const auto inside = range.snapToLegalValue (range.convertFrom0to1 (0.37f));

            // The sequence ends back at the start, so every slider moves away from its first value
            // and then returns to it.
            for (auto value : { range.start, range.end, inside, range.start })
            {
                slider->setValue (value, juce::sendNotificationSync);
                // The tolerance grows with the value: 1e-5 for anything up to 1, but 0.2 at a
                // cutoff of 20000.
                EXPECT_NEAR (valueOf (id.toRawUTF8()), value, 1.0e-5f * std::max (1.0f, std::abs (value)));
            }
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
        {
            // A choice parameter runs from 0 to its last index, so a box with N items needs
            // range.end to be N - 1. For example, three items need an end of 2.
            EXPECT_EQ (box->getNumItems() - 1, juce::roundToInt (range.end)) << "one item per value";

            for (int item = box->getNumItems() - 1; item >= 0; --item)
            {
                box->setSelectedItemIndex (item, juce::sendNotificationSync);
                // Item index and parameter value must coincide, which holds only when the box's
                // items are in parameter order.
                EXPECT_EQ (valueOf (id.toRawUTF8()), (float) item);
            }
        }
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
        {
            // Two flips return the toggle to where it began. The expected value is taken from the
            // toggle's own state, so the starting state is not assumed.
            for (int flip = 0; flip < 2; ++flip)
            {
                click (*toggle);
                EXPECT_EQ (valueOf (id.toRawUTF8()), toggle->getToggleState() ? 1.0f : 0.0f);
            }
        }
        else
        {
            // A control named after a parameter must be a slider, a combo box or a toggle button,
            // since only those kinds are exercised here.
            ADD_FAILURE() << "named after a parameter, but of no bound kind";
        }
    }

    // The total is 33 sliders, 3 selectors and 2 toggles. The four hidden level knobs and their
    // faders each count, since both name a parameter.
    EXPECT_EQ (bound, 33 + 3 + 2) << "sliders, selectors and toggles";
}

// Each mixer level has two sliders on one parameter: the knob, named with the parameter ID, and
// the fader. Moving either one must move the parameter and the other slider.
TEST_F (EditorBinding, HiddenLevelKnobsAndSubKnobsFollowTheMixerFaders)
{
    // The knob carries the parameter's identifier, the fader the same with ".fader".
    for (const juce::String knob : { "osc1_level", "osc2_level", "sub1_level", "sub2_level" })
    {
        const auto fader = knob + ".fader";

        // Moves the fader and expects the new value on both the parameter and the knob.
        probe.slider (fader).setValue (0.125, juce::sendNotificationSync);
        EXPECT_NEAR (valueOf (knob.toRawUTF8()), 0.125f, 1.0e-6f) << fader;
        EXPECT_NEAR (probe.slider (knob).getValue(), 0.125, 1.0e-6) << knob;

        // Moves the knob the other way, to 0.5, and expects the fader to follow.
        probe.slider (knob).setValue (0.5, juce::sendNotificationSync);
        EXPECT_NEAR (probe.slider (fader).getValue(), 0.5, 1.0e-6) << fader;
    }
}

// Checks each row's default selection, then that a click writes its button's index and lights only
// that button.
TEST_F (EditorBinding, ClickingAWaveformButtonWritesItsIndex)
{
    for (const auto& row : waveformRows)
    {
        // The buttons come in index order, so buttons[1] is the button for waveform index 1.
        const auto buttons = probe.waveButtons (row.parameterID);
        EXPECT_EQ (selectedIn (row.parameterID), row.defaultIndex) << row.parameterID;

        // Button 1 is used because it differs from every default in the table, which are 2 or 0,
        // so the click is a real change.
        click (*buttons[1]);
        EXPECT_EQ (valueOf (row.parameterID), 1.0f) << row.parameterID;
        EXPECT_EQ (selectedIn (row.parameterID), 1) << row.parameterID;

        // Clicking the selected button again keeps the row and the value.
        click (*buttons[1]);
        EXPECT_EQ (valueOf (row.parameterID), 1.0f) << row.parameterID;
        EXPECT_EQ (selectedIn (row.parameterID), 1) << row.parameterID;
    }
}

// Clicking the sixth button of the oscillator 1 row writes 4, the last waveform index. The clicked
// button stays lit until the next timer tick, which redraws the row from the value and lights
// button 4.
TEST_F (EditorBinding, ThePlaceholderButtonEndsOnTheLastWaveform)
{
    const auto buttons = probe.waveButtons ("osc1_waveform");

    click (*buttons[5]);
    EXPECT_EQ (valueOf ("osc1_waveform"), 4.0f);
    EXPECT_EQ (selectedIn ("osc1_waveform"), 5);

    // The tick shows the row from parameter value 4.
    probe.tick();
    EXPECT_EQ (selectedIn ("osc1_waveform"), 4);
}

// Changes from outside are shown by a 33 ms timer; a single tick after the changes must be enough.
TEST_F (EditorBinding, OutsideChangesShowWithinOneTimerTick)
{
    EXPECT_TRUE (probe.timer().isTimerRunning());
    EXPECT_EQ (probe.timer().getTimerInterval(), 33);

    // The values are given in plain units: waveform indices 0, 3 and 2, and 1 for legato on.
    hostSets ("osc2_waveform", 0.0f);
    hostSets ("sub2_waveform", 3.0f);
    hostSets ("lfo_waveform", 2.0f);
    hostSets ("legato", 1.0f);
    probe.tick();

    EXPECT_EQ (selectedIn ("osc2_waveform"), 0);
    EXPECT_EQ (selectedIn ("sub2_waveform"), 3);
    EXPECT_EQ (selectedIn ("lfo_waveform"), 2);
    EXPECT_TRUE (probe.control<juce::ToggleButton> ("legato").getToggleState());

    // The timer only shows; it writes nothing back.
    EXPECT_EQ (valueOf ("osc2_waveform"), 0.0f);
    EXPECT_EQ (valueOf ("lfo_waveform"), 2.0f);

    // Turning legato back off checks that the timer clears a toggle as well as setting it.
    hostSets ("legato", 0.0f);
    probe.tick();
    EXPECT_FALSE (probe.control<juce::ToggleButton> ("legato").getToggleState());
}

// Writes raw values straight into the parameter's atomic, which skips snapping and host
// notification, so fractional and out-of-range values reach the timer. 2.5 and 0.5 round away from
// zero to 3 and 1, and 1.4 rounds to 1. Both 7 and -1 land on no button of the four-button row, so
// none is lit.
TEST_F (EditorBinding, RowsRoundTheRawValueHalfAwayFromZero)
{
    struct Case { float raw; int selected; };
    const Case cases[] = { { 2.5f, 3 }, { 1.4f, 1 }, { 0.5f, 1 }, { 7.0f, -1 }, { -1.0f, -1 } };
    auto& raw = *processor.parameters.getRawParameterValue ("sub1_waveform");

    for (const auto& c : cases)
    {
        raw.store (c.raw);
        probe.tick();
        EXPECT_EQ (selectedIn ("sub1_waveform"), c.selected) << c.raw;
    }
}

TEST_F (EditorBinding, LegatoWritesOneAndZero)
{
    auto& legato = probe.control<juce::ToggleButton> ("legato");
    // Legato starts off. The test stops here if it does not, because the clicks below assume the
    // off state.
    ASSERT_FALSE (legato.getToggleState());

    click (legato);
    EXPECT_TRUE (legato.getToggleState());
    EXPECT_EQ (valueOf ("legato"), 1.0f);

    click (legato);
    EXPECT_FALSE (legato.getToggleState());
    EXPECT_EQ (valueOf ("legato"), 0.0f);
}

// Each slider is moved away from its default and then double-clicked. Both the parameter and the
// slider must come back to the parameter's default, including through a fader whose ID differs
// from its parameter's.
TEST_F (EditorBinding, DoubleClickReturnsAControlToItsParameterDefault)
{
    struct Case { const char* slider; const char* parameterID; double moved; float defaultValue; };
    const Case cases[] = {
        { "filter_cutoff", "filter_cutoff", 100.0, 6000.0f },
        { "osc2_fine", "osc2_fine", 30.0, -7.0f },
        { "osc2_level.fader", "osc2_level", 0.1, 0.6f },
        { "amp_attack.fader", "amp_attack", 3.0, 0.01f },
        { "voice_count", "voice_count", 2.0, 8.0f },
    };

    for (const auto& c : cases)
    {
        auto& slider = probe.slider (c.slider);
        slider.setValue (c.moved, juce::sendNotificationSync);
        // Stops if the move did not change the value, since the double-click would then prove
        // nothing.
        ASSERT_NE (valueOf (c.parameterID), c.defaultValue) << c.slider;

        doubleClick (slider);
        EXPECT_FLOAT_EQ (valueOf (c.parameterID), c.defaultValue) << c.slider;
        EXPECT_FLOAT_EQ ((float) slider.getValue(), c.defaultValue) << c.slider;
    }
}

// The values are set through the host before any new editor exists and without a tick. The new
// editor must therefore show them from its construction alone.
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

    // The new editor is built before the old one is destroyed, and it gets its own probe because
    // the fixture's probe refers to the first editor.
    editor = std::make_unique<EditorContent> (processor);
    EditorProbe fresh { *editor };

    EXPECT_EQ (fresh.slider ("osc1_octave").getValue(), -1.0);
    EXPECT_NEAR (fresh.slider ("filter_cutoff").getValue(), 1234.0, 0.1);
    // Choice boxes are checked by text: voice_mode 1 shows "Mono" and lfo_destination_2 5 shows
    // "Osc 2 Pitch".
    EXPECT_EQ (fresh.control<juce::ComboBox> ("voice_mode").getText(), "Mono");
    EXPECT_EQ (fresh.control<juce::ComboBox> ("lfo_destination_2").getText(), "Osc 2 Pitch");
    EXPECT_FALSE (fresh.control<juce::ToggleButton> ("sub_lock").getToggleState());
    EXPECT_TRUE (fresh.control<juce::ToggleButton> ("legato").getToggleState());

    // Waveform index 4 lights button 4, and sub 2 index 1 lights button 1.
    EXPECT_EQ (::selectedIn (fresh, "osc1_waveform"), 4);
    EXPECT_EQ (::selectedIn (fresh, "sub2_waveform"), 1);
}

// drift, bite and rust_mode name no parameter. Values set on them in one editor must not reach the
// next, so each pass expects the initial state again.
TEST_F (EditorBinding, UnboundControlsStartAfreshInEveryEditor)
{
    for (int opening = 0; opening < 2; ++opening)
    {
        // A probe is made for each pass, because the editor is replaced at the end of the pass.
        EditorProbe current { *editor };
        auto& drift = current.slider ("drift");
        auto& bite = current.slider ("bite");
        auto& rust = current.control<juce::ComboBox> ("rust_mode");

        EXPECT_EQ (drift.getValue(), 0.0) << opening;
        EXPECT_EQ (bite.getValue(), 0.0) << opening;
        EXPECT_EQ (rust.getText(), "Off") << opening;
        EXPECT_EQ (drift.getMaximum(), 1.0);
        EXPECT_EQ (drift.getInterval(), 0.001);

        drift.setValue (0.7, juce::sendNotificationSync);
        bite.setValue (0.4, juce::sendNotificationSync);
        // setSelectedId takes an item ID, not an index, so this picks whichever item the box gave
        // ID 3.
        rust.setSelectedId (3, juce::sendNotificationSync);

        // The replacement editor is the one checked on the next pass.
        editor = std::make_unique<EditorContent> (processor);
    }
}
