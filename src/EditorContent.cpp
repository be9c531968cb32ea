/*
 * Builds the synth editor's panel, lays it out and paints it, and binds its knobs, faders, combo
 * boxes, toggles and waveform button rows to the processor's AudioProcessorValueTreeState. The
 * constructor drives its setup steps from row tables (sliderRows, comboBoxRows, toggleRows,
 * waveformGroups) that are rebuilt on each call and pair member controls with a caption, parameter
 * ID and value formatter. Sliders, combo boxes and the sub-lock toggle use attachments. The
 * waveform rows and the legato toggle write through a Value on click, and a timer reads the raw
 * parameter values back into their toggle states. resized stores one rectangle per section in
 * members, which paint then reads to draw each section plate behind its controls.
 */
#include "EditorContent.h"

#include "Palette.h"
#include "ParameterIDs.h"

#include <cmath>

namespace
{
// Timer period of the waveform-row and legato resync: 33 ms is about 30 ticks per second.
constexpr int syncPeriodMs = 33;

// The items of the character section's rust selector, which no parameter holds.
const juce::StringArray rustModes { "Off", "Slow", "Wobble" };

// Builds a StringArray from a fixed-size C array of strings, with the count deduced from the array
// type, so the choice tables need no separate length.
template <std::size_t count>
juce::StringArray itemsOf (const char* const (&items)[count])
{
    // The explicit count stops the copy at the array's end, so the tables need no null terminator.
    return juce::StringArray (items, (int) count);
}

// The oscillator rows end with the placeholder button, right after the last oscillator shape.
static_assert (WaveformButton::placeholderIndex == ParamChoices::countOf (ParamChoices::oscillatorWaveforms));
// One button per oscillator shape plus the placeholder; for example, four shapes give placeholder
// index 4 and a row of five buttons.
constexpr int oscillatorRowLength = WaveformButton::placeholderIndex + 1;

//==============================================================================
// Component IDs (the header says which control carries which).
juce::String labelIdOf (const juce::String& controlID)
{
    // For example, control ID "cutoff" gives its caption the ID "cutoff.label".
    return controlID + ".label";
}

// Gives a control and its caption IDs that follow one scheme, so each caption can be found from
// its control's ID.
void identify (juce::Component& control, juce::Label& label, const juce::String& controlID)
{
    control.setComponentID (controlID);
    label.setComponentID (labelIdOf (controlID));
}

//==============================================================================
// Value texts of the sliders' text boxes and of the range texts under each knob.
using Formatter = juce::String (*) (double);

int roundHalfAway (double value)
{
    // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return (int) std::round (value);
}

juce::String formatPercent (double value)
{
    // Reads a 0..1 value as a fraction: 0.42 shows as "42%".
    return juce::String (juce::roundToInt (value * 100.0)) + "%";
}

juce::String formatSignedInteger (double value)
{
    const int n = roundHalfAway (value);
    // Only positive values get a sign: 3 shows "+3", 0 shows "0" and -2 shows "-2", since the
    // String of a negative already has its minus.
    return n >= 1 ? "+" + juce::String (n) : juce::String (n);
}

juce::String formatAlreadyPercent (double value)
{
    // For values whose parameter is already in percent: 35 shows as "35%" with no scaling.
    return juce::String (juce::roundToInt (value)) + "%";
}

juce::String formatFrequency (double value)
{
    // Below 1 kHz the value shows as whole hertz, for example 440 as "440 Hz".
    if (value < 1000.0)
        return juce::String (juce::roundToInt (value)) + " Hz";

    // From 1 kHz up the value shows with one decimal in kilohertz: 2500 shows as "2.5 kHz".
    return juce::String (value / 1000.0, 1) + " kHz";
}

juce::String formatSecondsOrMs (double value)
{
    // Below one second the value shows as whole milliseconds: 0.25 shows as "250 ms".
    if (value < 1.0)
        return juce::String (juce::roundToInt (value * 1000.0)) + " ms";

    // Two decimals below ten seconds and one from there up: 1.5 shows "1.50 s" and 12 shows "12.0
    // s".
    return juce::String (value, value < 10.0 ? 2 : 1) + " s";
}

juce::String formatInteger (double value)
{
    return juce::String (roundHalfAway (value));
}

juce::String formatLfoRate (double value)
{
    // Always one decimal place: 3 shows as "3.0 Hz".
    return juce::String (value, 1) + " Hz";
}

// Replaces only the value-to-text direction: typed text is still read by the parameter's own conversion.
void setTextFormatter (juce::Slider& slider, Formatter formatter)
{
    // The function pointer is captured by value, so the lambda holds no reference to anything that
    // could go away.
    slider.textFromValueFunction = [formatter] (double value) { return formatter (value); };
}

//==============================================================================
std::vector<WaveformButton*> pointersOf (const juce::OwnedArray<WaveformButton>& buttons)
{
    // Copies the raw pointers into a vector. The OwnedArray still owns the buttons and deletes
    // them, so the vector must not outlive it.
    return { buttons.begin(), buttons.end() };
}

// Halves away from zero, as every discrete reading of a parameter does.
int waveformIndexOf (const std::atomic<float>& rawValue)
{
    // Reads the atomic once, so one sync works on one consistent value; for example, a raw 1.5
    // selects button 2.
    return roundHalfAway ((double) rawValue.load());
}

//==============================================================================
// Layout helpers; every section keeps room at its top for the painted title.
juce::Rectangle<int> sectionInner (juce::Rectangle<int> area)
{
    // A 12 px margin on every side, then 30 px off the top for the title. A 400 x 400 area leaves
    // 376 x 346.
    auto inner = area.reduced (12);
    inner.removeFromTop (30);
    return inner;
}

// The label on top, the knob below it with a small margin all round.
void placeKnob (juce::Label& label, juce::Slider& knob, juce::Rectangle<int> block)
{
    // The label's 20 px band comes off the block first, so the knob gets only what is left.
    label.setBounds (block.removeFromTop (20));
    knob.setBounds (block.reduced (2, 0).withTrimmedTop (2).withTrimmedBottom (2));
}

void placeButtonRow (juce::OwnedArray<WaveformButton>& buttons, juce::Rectangle<int> strip)
{
    // The width is divided by at least one, so an empty row does not divide by zero. Any pixels
    // the division leaves over stay unused at the right: 376 / 6 gives 62 per button and leaves 4
    // free.
    const int width = strip.getWidth() / juce::jmax (buttons.size(), 1);

    for (auto* button : buttons)
        button->setBounds (strip.removeFromLeft (width).reduced (1));
}

// Takes a column off the left of a row, and the gap that follows it.
juce::Rectangle<int> takeColumn (juce::Rectangle<int>& row, int width, int gap)
{
    auto column = row.removeFromLeft (width);
    // The gap is removed even after the last column, which only matters if the caller later uses
    // what remains of the row.
    row.removeFromLeft (gap);
    return column;
}

// Equal columns with gaps between them; the last one takes what the division leaves.
std::vector<juce::Rectangle<int>> splitColumns (juce::Rectangle<int> row, int count, int gap)
{
    // count must be at least 1. For a 376 px row, 4 columns and a 4 px gap, the width is (376 -
    // 12) / 4 = 91.
    const int width = (row.getWidth() - gap * (count - 1)) / count;
    std::vector<juce::Rectangle<int>> columns;

    // The first count - 1 columns take the computed width and a gap each; the loop does nothing
    // when count is 1.
    for (int i = 0; i < count - 1; ++i)
        columns.push_back (takeColumn (row, width, gap));

    // The last column is whatever remains, so it absorbs any remainder of the division.
    columns.push_back (row);
    return columns;
}

//==============================================================================
void drawScrew (juce::Graphics& g, float cx, float cy)
{
    // A head of 7.6 px diameter centred on (cx, cy).
    const juce::Rectangle<float> head { cx - 3.8f, cy - 3.8f, 7.6f, 7.6f };

    // A translucent black copy, offset down and to the right, is drawn first and acts as the drop
    // shadow.
    g.setColour (juce::Colour (0xb2000000));
    g.fillEllipse (head.translated (0.8f, 1.2f));
    g.setColour (Palette::screwHead);
    g.fillEllipse (head);
    g.setColour (Palette::metalEdge.withAlpha ((juce::uint8) 0xd9));
    g.drawEllipse (head, 0.9f);
    g.setColour (juce::Colour (0xd9000000));
    // Two dark bars, one across and one down, cross at the centre to form the head's slot.
    g.fillRect (juce::Rectangle<float> (cx - 2.3f, cy - 0.6f, 4.6f, 1.2f));
    g.fillRect (juce::Rectangle<float> (cx - 0.6f, cy - 2.3f, 1.2f, 4.6f));
}

void tileTexture (juce::Graphics& g, const juce::Image& texture, juce::Rectangle<int> area)
{
    // Restores the clip region when the function returns, so the reduced clip does not affect the
    // drawing that follows.
    const juce::Graphics::ScopedSaveState savedState (g);
    g.reduceClipRegion (area);

    // Tiles start at the area's top-left and step by the image size. The clip cuts off tiles that
    // reach past the right or bottom edge.
    for (int ty = area.getY(); ty < area.getBottom(); ty += texture.getHeight())
        for (int tx = area.getX(); tx < area.getRight(); tx += texture.getWidth())
            g.drawImageAt (texture, tx, ty);
}

void drawBevels (juce::Graphics& g, float x, float y, float w, float h)
{
    // Right and bottom edges, used for the dark bevels.
    const float r = x + w;
    const float b = y + h;

    g.setColour (Palette::warmEdge.withAlpha ((juce::uint8) 0x73));
    // The light top and left edges are inset 5 px from each end to clear the plate's rounded
    // corners; the left one is fainter.
    g.fillRect (juce::Rectangle<float> (x + 5.0f, y + 1.0f, w - 10.0f, 1.0f));
    g.setColour (Palette::warmEdge.withAlpha ((juce::uint8) 0x40));
    g.fillRect (juce::Rectangle<float> (x + 1.0f, y + 5.0f, 1.0f, h - 10.0f));
    g.setColour (Palette::headerBar.withAlpha ((juce::uint8) 0x8c));
    // The dark bottom and right edges sit 2 px inside the plate and are inset 5 px at each end,
    // like the light ones.
    g.fillRect (juce::Rectangle<float> (x + 5.0f, b - 2.0f, w - 10.0f, 1.0f));
    g.setColour (Palette::headerBar.withAlpha ((juce::uint8) 0x59));
    g.fillRect (juce::Rectangle<float> (r - 2.0f, y + 5.0f, 1.0f, h - 10.0f));
}
} // namespace

//==============================================================================
// The constructor's tables: every control that is bound to a parameter, with what it shows.
enum class SliderKind { knob, fader };

// One row of the slider table. The references point at members of this component, so a row is only
// valid while the component lives.
struct EditorContent::SliderRow
{
    Slider& slider;
    Label& label;
    const char* text;
    SliderKind kind;
    const char* parameterID;
    Formatter formatter;

    // A fader's parameter may also have a knob (the mixer's levels), so the fader's ID says "fader".
    juce::String componentID() const
    {
        // For example, the mixer fader of osc1Level gets the parameter ID plus ".fader", while its
        // hidden knob keeps the plain ID.
        return kind == SliderKind::fader ? juce::String (parameterID) + ".fader" : juce::String (parameterID);
    }
};

// One row of the combo box table; items lists the choices, and each one's id is its index plus
// one.
struct EditorContent::ComboBoxRow
{
    ComboBox& box;
    Label& label;
    const char* text;
    const char* parameterID;
    juce::StringArray items;
};

struct EditorContent::ToggleRow
{
    ToggleButton& button;
    Label& label;
    const char* text;
    const char* parameterID;
};

// In the order their attachments are made.
std::vector<EditorContent::SliderRow> EditorContent::sliderRows()
{
    constexpr auto knob = SliderKind::knob;
    constexpr auto fader = SliderKind::fader;

    // Each oscillator level appears twice, as a knob and as a mixer fader. Both get their own
    // attachment to the same parameter, so they move together.
    return {
        { osc1OctaveSlider,     osc1OctaveLabel,     "OCTAVE",      knob,  ParamID::osc1Octave,      formatSignedInteger },
        { osc1SemitoneSlider,   osc1SemitoneLabel,   "SEMI",        knob,  ParamID::osc1Semitone,    formatSignedInteger },
        { osc1FineSlider,       osc1FineLabel,       "FINE",        knob,  ParamID::osc1Fine,        formatSignedInteger },
        { osc1PulseWidthSlider, osc1PulseWidthLabel, "PULSE WIDTH", knob,  ParamID::osc1PulseWidth,  formatAlreadyPercent },
        { osc1LevelSlider,      osc1LevelLabel,      "LEVEL",       knob,  ParamID::osc1Level,       formatPercent },
        { osc2OctaveSlider,     osc2OctaveLabel,     "OCTAVE",      knob,  ParamID::osc2Octave,      formatSignedInteger },
        { osc2SemitoneSlider,   osc2SemitoneLabel,   "SEMI",        knob,  ParamID::osc2Semitone,    formatSignedInteger },
        { osc2FineSlider,       osc2FineLabel,       "FINE",        knob,  ParamID::osc2Fine,        formatSignedInteger },
        { osc2PulseWidthSlider, osc2PulseWidthLabel, "PULSE WIDTH", knob,  ParamID::osc2PulseWidth,  formatAlreadyPercent },
        { osc2LevelSlider,      osc2LevelLabel,      "LEVEL",       knob,  ParamID::osc2Level,       formatPercent },
        { sub1LevelSlider,      sub1LevelLabel,      "LEVEL",       knob,  ParamID::sub1Level,       formatPercent },
        { sub2LevelSlider,      sub2LevelLabel,      "LEVEL",       knob,  ParamID::sub2Level,       formatPercent },
        { masterSlider,         masterLabel,         "MASTER",      knob,  ParamID::masterLevel,     formatPercent },
        { mixOsc1Slider,        mixOsc1Label,        "OSC 1",       fader, ParamID::osc1Level,       formatPercent },
        { mixOsc2Slider,        mixOsc2Label,        "OSC 2",       fader, ParamID::osc2Level,       formatPercent },
        { mixSub1Slider,        mixSub1Label,        "SUB 1",       fader, ParamID::sub1Level,       formatPercent },
        { mixSub2Slider,        mixSub2Label,        "SUB 2",       fader, ParamID::sub2Level,       formatPercent },
        { mixNoiseSlider,       mixNoiseLabel,       "NOISE",       fader, ParamID::noiseLevel,      formatPercent },
        { noiseToneSlider,      noiseToneLabel,      "NOISE TONE",  knob,  ParamID::noiseTone,       formatPercent },
        { cutoffSlider,         cutoffLabel,         "CUTOFF",      knob,  ParamID::filterCutoff,    formatFrequency },
        { resonanceSlider,      resonanceLabel,      "RESONANCE",   knob,  ParamID::filterResonance, formatPercent },
        { driveSlider,          driveLabel,          "DRIVE",       knob,  ParamID::filterDrive,     formatPercent },
        { keyTrackSlider,       keyTrackLabel,       "KEY TRACK",   knob,  ParamID::filterKeyTrack,  formatPercent },
        { attackSlider,         attackLabel,         "A",           fader, ParamID::ampAttack,       formatSecondsOrMs },
        { decaySlider,          decayLabel,          "D",           fader, ParamID::ampDecay,        formatSecondsOrMs },
        { sustainSlider,        sustainLabel,        "S",           fader, ParamID::ampSustain,      formatPercent },
        { releaseSlider,        releaseLabel,        "R",           fader, ParamID::ampRelease,      formatSecondsOrMs },
        { glideTimeSlider,      glideTimeLabel,      "TIME",        knob,  ParamID::glideTime,       formatSecondsOrMs },
        { voiceCountSlider,     voiceCountLabel,     "VOICES",      knob,  ParamID::voiceCount,      formatInteger },
        { lfoRateSlider,        lfoRateLabel,        "RATE",        knob,  ParamID::lfoRate,         formatLfoRate },
        { lfoAmountSlider,      lfoAmountLabel,      "AMOUNT",      knob,  ParamID::lfoAmount,       formatPercent },
        { brulkAmountSlider,    brulkAmountLabel,    "BRULK",       knob,  ParamID::brulkAmount,     formatPercent },
        { subGrindSlider,       subGrindLabel,       "SUB GRIND",   knob,  ParamID::subGrind,        formatPercent },
    };
}

// Each item's id is its index plus one, so that the attachment maps it to the parameter's value.
std::vector<EditorContent::ComboBoxRow> EditorContent::comboBoxRows()
{
    using namespace ParamChoices;

    // Both LFO destination boxes list the same choices but are bound to separate parameters.
    return { { voiceModeBox, voiceModeLabel, "MODE",   ParamID::voiceMode,       itemsOf (voiceModes) },
             { lfoDest1Box,  lfoDest1Label,  "Dest 1", ParamID::lfoDestination,  itemsOf (lfoDestinations) },
             { lfoDest2Box,  lfoDest2Label,  "Dest 2", ParamID::lfoDestination2, itemsOf (lfoDestinations) } };
}

std::vector<EditorContent::ToggleRow> EditorContent::toggleRows()
{
    // The legato row is used only to set up and identify its controls; attachControls never reads
    // this table and attaches only sub lock.
    return { { subLockButton, subLockLabel, "SUB LOCK", ParamID::subLock },
             { legatoButton,  legatoLabel,  "Legato",   ParamID::legato } };
}

std::vector<EditorContent::WaveformGroup> EditorContent::waveformGroups()
{
    using namespace ParamChoices;

    // Each row has its own radio group ID, so toggling a button in one row never clears a button
    // in another. The oscillator rows include the placeholder button, while the sub and LFO rows
    // have exactly one button per choice.
    return { { osc1WaveButtons, oscillatorRowLength, ParamID::osc1Waveform, 1001 },
             { osc2WaveButtons, oscillatorRowLength, ParamID::osc2Waveform, 1002 },
             { sub1WaveButtons, subWaveformCount, ParamID::sub1Waveform, 1003 },
             { sub2WaveButtons, subWaveformCount, ParamID::sub2Waveform, 1004 },
             { lfoWaveButtons, lfoWaveformCount, ParamID::lfoWaveform, 1005 } };
}

//==============================================================================
EditorContent::EditorContent (BrulkBassAudioProcessor& processorToEdit)
    : audioProcessor (processorToEdit)
{
    // The order matters. The buttons and controls must exist before attachControls binds them, the
    // attachments must exist before showValueTexts replaces their texts, and the legato button
    // must be set up before it is synced.
    setupCaptions();
    setupWaveformGroups();
    setupSliders();
    setupComboBoxes();
    setupToggles();
    setupUnboundControls();
    attachControls();
    showValueTexts();
    bindLegatoButton();

    // Set after every child is added. Children without a look-and-feel of their own use their
    // parent's.
    setLookAndFeel (&lookAndFeel);
    // Syncing starts only once every row has its buttons, because the timer reads all the rows.
    startTimer (syncPeriodMs);
    // Setting the size triggers resized, which fills in the section areas that paint reads.
    setSize (naturalWidth, naturalHeight);
}

EditorContent::~EditorContent()
{
    // Stopped first, so no tick can touch controls that are being destroyed.
    stopTimer();

    // The look-and-feel is destroyed before the controls that would otherwise still use it.
    setLookAndFeel (nullptr);
}

// The labels that name no control of their own: the two badges, the sub oscillators' titles and
// the captions of their waveform rows.
void EditorContent::setupCaptions()
{
    // The two badges show fixed text here; nothing in this file changes it later.
    setupBadge (patchNameLabel, "Init Patch");
    patchNameLabel.setComponentID ("patch_name");
    setupBadge (filterTypeLabel, "LP24");
    filterTypeLabel.setComponentID ("filter_type");

    struct Caption { Label& label; const char* text; juce::Colour colour; juce::String componentID; };
    const Caption captions[] = {
        { sub1TitleLabel, "SUB 1", Palette::orange, "sub1_title" },
        { sub2TitleLabel, "SUB 2", Palette::orange, "sub2_title" },
        { sub1WaveLabel, "WAVE", Palette::mutedText, labelIdOf (ParamID::sub1Waveform) },
        { sub2WaveLabel, "WAVE", Palette::mutedText, labelIdOf (ParamID::sub2Waveform) },
    };

    for (const auto& caption : captions)
    {
        auto& label = caption.label;
        // Left-aligned and with a transparent background, unlike the centred control captions.
        label.setText (caption.text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (Label::textColourId, caption.colour);
        label.setColour (Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setComponentID (caption.componentID);
        addAndMakeVisible (label);
    }
}

void EditorContent::setupWaveformGroups()
{
    for (const auto& group : waveformGroups())
    {
        // Each button is constructed with its index in the row, which is also the parameter value
        // it writes when clicked.
        for (int i = 0; i < group.count; ++i)
            group.buttons.add (new WaveformButton (i));

        // The group holds the buttons themselves; setupWaveformGroup receives only a vector of
        // borrowed pointers.
        setupWaveformGroup (pointersOf (group.buttons), group.parameterID, group.radioGroupId);
    }
}

void EditorContent::setupSliders()
{
    for (const auto& row : sliderRows())
    {
        // The kind only chooses the style and text box. Both kinds are attached and formatted in
        // the same way.
        if (row.kind == SliderKind::fader)
            setupFader (row.slider, row.label, row.text);
        else
            setupKnob (row.slider, row.label, row.text);

        // Uses the row's component ID, so a fader and a knob that share a parameter still get
        // distinct IDs.
        identify (row.slider, row.label, row.componentID());
    }

    // The voice count shows its number under the knob, in a wider box.
    voiceCountSlider.setTextBoxStyle (Slider::TextBoxBelow, false, 72, 20);
}

void EditorContent::setupComboBoxes()
{
    for (const auto& row : comboBoxRows())
    {
        setupComboBox (row.box, row.label, row.text, row.items);
        // Combo boxes and toggles have no ".fader" case, so their component ID is the parameter ID
        // itself.
        identify (row.box, row.label, row.parameterID);
    }
}

void EditorContent::setupToggles()
{
    for (const auto& row : toggleRows())
    {
        setupToggle (row.button, row.label, row.text);
        identify (row.button, row.label, row.parameterID);
    }
}

// Shown and operable, but bound to nothing: each editor starts them afresh.
void EditorContent::setupUnboundControls()
{
    // Both knobs are set up the same way, from a small list of pointers, captions and IDs.
    for (auto [knob, label, text, id] : { std::tuple { &driftSlider, &driftLabel, "DRIFT", "drift" },
                                          std::tuple { &biteSlider, &biteLabel, "BITE", "bite" } })
    {
        setupKnob (*knob, *label, text);
        identify (*knob, *label, id);
        // With no attachment, the knob needs its own 0..1 range, which formatPercent then shows as
        // 0% to 100%.
        knob->setRange (0.0, 1.0, 0.001);
        knob->setValue (0.0, juce::dontSendNotification);
        setTextFormatter (*knob, formatPercent);
    }

    // Uses the file's fixed rust mode list, since no parameter supplies choices for this box.
    setupComboBox (rustModeBox, rustModeLabel, "RUST LFO MODE", rustModes);
    identify (rustModeBox, rustModeLabel, "rust_mode");
    // Id 1 is the first item, "Off".
    rustModeBox.setSelectedId (1, juce::dontSendNotification);
}

void EditorContent::attachControls()
{
    using Tree = juce::AudioProcessorValueTreeState;
    // The attachments follow the row tables, so each control binds to the parameter ID in its row.
    auto& tree = audioProcessor.parameters;

    for (const auto& row : sliderRows())
        sliderAttachments.push_back (std::make_unique<Tree::SliderAttachment> (tree, row.parameterID, row.slider));

    for (const auto& row : comboBoxRows())
        comboBoxAttachments.push_back (std::make_unique<Tree::ComboBoxAttachment> (tree, row.parameterID, row.box));

    // Only sub lock gets a button attachment; the legato toggle is bound separately.
    subLockAttachment = std::make_unique<Tree::ButtonAttachment> (tree, ParamID::subLock, subLockButton);
}

// After the attachments, which install the parameters' own texts.
void EditorContent::showValueTexts()
{
    // Replaces the parameter's value-to-text conversion installed by the attachment with the row's
    // formatter.
    for (const auto& row : sliderRows())
        setTextFormatter (row.slider, row.formatter);

    // The text boxes still hold the texts of before; show every value in its own format from the start.
    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<Slider*> (child))
            slider->updateText();
}

// No attachment for legato: the button follows the parameter through the timer.
void EditorContent::bindLegatoButton()
{
    // Shows the parameter's current state before the first tick.
    syncLegatoButton();
    legatoButton.onClick = [this]
    {
        // Writes 1 or 0 through the parameter's Value, which goes on to the parameter itself.
        audioProcessor.parameters.getParameterAsValue (ParamID::legato).setValue (legatoButton.getToggleState() ? 1.0 : 0.0);
    };
}

//==============================================================================
void EditorContent::setupControlLabel (Label& label, const juce::String& text)
{
    // Captions are centred in muted text, keeping their default background.
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (Label::textColourId, Palette::mutedText);
    addAndMakeVisible (label);
}

void EditorContent::setupBadge (Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    // Badges differ from control captions by lighter text, a filled background and a warm outline.
    label.setColour (Label::textColourId, Palette::lightText);
    label.setColour (Label::backgroundColourId, Palette::badge);
    label.setColour (Label::outlineColourId, Palette::warmEdge);
    addAndMakeVisible (label);
}

void EditorContent::setupKnob (Slider& slider, Label& label, const juce::String& text)
{
    slider.setSliderStyle (Slider::RotaryHorizontalVerticalDrag);
    // Knobs show their value above the dial, in a 60 x 16 box.
    slider.setTextBoxStyle (Slider::TextBoxAbove, false, 60, 16);
    setupControlLabel (label, text);
    addAndMakeVisible (slider);
}

void EditorContent::setupFader (Slider& slider, Label& label, const juce::String& text)
{
    slider.setSliderStyle (Slider::LinearVertical);
    // Faders show their value below, in a 48 x 18 box.
    slider.setTextBoxStyle (Slider::TextBoxBelow, false, 48, 18);
    setupControlLabel (label, text);
    addAndMakeVisible (slider);
}

void EditorContent::setupToggle (ToggleButton& button, Label& label, const juce::String& text)
{
    setupControlLabel (label, text);
    // The text is cleared, so only the tick shows and the separate label names the button.
    button.setButtonText ({});
    button.setColour (ToggleButton::tickColourId, Palette::orange);
    button.setColour (ToggleButton::tickDisabledColourId, Palette::mutedText);
    addAndMakeVisible (button);
}

void EditorContent::setupComboBox (ComboBox& box, Label& label, const juce::String& text,
                                                   const juce::StringArray& items)
{
    setupControlLabel (label, text);
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], i + 1);
    addAndMakeVisible (box);
}

//==============================================================================
void EditorContent::setupWaveformGroup (std::vector<WaveformButton*> buttons,
                                                        const juce::String& parameterID, int radioGroupId)
{
    // Passed by value, so the vector the caller built can be temporary.
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto* button = buttons[i];
        button->setRadioGroupId (radioGroupId);
        // Clicking toggles the button's state, and the radio group turns off the row's other
        // buttons.
        button->setClickingTogglesState (true);
        // For example, the third button of a row gets its parameter ID plus ".2".
        button->setComponentID (parameterID + "." + juce::String ((int) i));
        addAndMakeVisible (button);

        // Writes whatever the row offers; the parameter limits it to its own range.
        button->onClick = [&tree = audioProcessor.parameters, parameterID, index = (double) i]
        {
            tree.getParameterAsValue (parameterID).setValue (index);
        };
    }

    // Shows the parameter's current choice straight away rather than waiting for the first tick.
    syncWaveformGroup (buttons, parameterID);
}

void EditorContent::syncWaveformGroup (const std::vector<WaveformButton*>& buttons,
                                                       const juce::String& parameterID)
{
    if (buttons.empty())
        return;

    // A null pointer means the tree has no parameter with this ID, and the row is left as it is.
    if (auto* raw = audioProcessor.parameters.getRawParameterValue (parameterID))
    {
        const int selected = waveformIndexOf (*raw);

        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->setToggleState ((int) i == selected, juce::dontSendNotification);
    }
}

void EditorContent::syncLegatoButton()
{
    if (auto* raw = audioProcessor.parameters.getRawParameterValue (ParamID::legato))
        legatoButton.setToggleState (raw->load() > 0.5f, juce::dontSendNotification);
}

// The parameters are the only truth: the rows and the legato toggle are derived from them on every tick,
// whoever changed them, without sending anything back.
void EditorContent::timerCallback()
{
    // The group table is rebuilt on each tick; it only holds references to the member rows.
    for (const auto& group : waveformGroups())
        syncWaveformGroup (pointersOf (group.buttons), group.parameterID);
    // Reads legato the same way as the rows: the parameter sets the toggle, and nothing is written
    // back.
    syncLegatoButton();
}

//==============================================================================
void EditorContent::resized()
{
    // A 14 px margin around the whole panel.
    auto bounds = getLocalBounds().reduced (14);

    // The 46 px header band holds the patch badge centred at 260 x 26, then 8 px of space.
    patchNameLabel.setBounds (bounds.removeFromTop (46).withSizeKeepingCentre (260, 26));
    bounds.removeFromTop (8);

    // The top row is 400 px tall. From the left it holds oscillator 1 (400 px), oscillator 2 (400
    // px) and the mixer (280 px), with 10 px gaps, and the filter takes the rest.
    auto top = bounds.removeFromTop (400);
    osc1Area = takeColumn (top, 400, 10);
    osc2Area = takeColumn (top, 400, 10);
    mixerArea = takeColumn (top, 280, 10);
    filterArea = top;

    // Each oscillator section also holds its sub oscillator, so its controls are passed in as one
    // bundle.
    layOutOscillator (osc1Area, { osc1WaveButtons,
                                  { &osc1OctaveSlider, &osc1SemitoneSlider, &osc1FineSlider, &osc1PulseWidthSlider },
                                  { &osc1OctaveLabel, &osc1SemitoneLabel, &osc1FineLabel, &osc1PulseWidthLabel },
                                  osc1LevelSlider, osc1LevelLabel, sub1TitleLabel, sub1WaveLabel,
                                  sub1WaveButtons, sub1LevelSlider, sub1LevelLabel });
    layOutOscillator (osc2Area, { osc2WaveButtons,
                                  { &osc2OctaveSlider, &osc2SemitoneSlider, &osc2FineSlider, &osc2PulseWidthSlider },
                                  { &osc2OctaveLabel, &osc2SemitoneLabel, &osc2FineLabel, &osc2PulseWidthLabel },
                                  osc2LevelSlider, osc2LevelLabel, sub2TitleLabel, sub2WaveLabel,
                                  sub2WaveButtons, sub2LevelSlider, sub2LevelLabel });
    // The remaining layout methods read their areas from members, so every area must be set before
    // its method is called.
    layOutMixer();
    layOutFilter();

    bounds.removeFromTop (10);
    // The character section takes a 150 px band at the bottom, with a 10 px gap above it.
    brulkArea = bounds.removeFromBottom (150);
    bounds.removeFromBottom (10);
    // The middle row holds the envelope (320 px), the LFO (290 px) and glide (160 px), with 12 px
    // gaps, and the voice section takes the rest.
    envelopeArea = takeColumn (bounds, 320, 12);
    lfoArea = takeColumn (bounds, 290, 12);
    glideArea = takeColumn (bounds, 160, 12);
    voiceArea = bounds;

    layOutEnvelope();
    layOutGlide();
    layOutVoice();
    layOutLfo();
    layOutCharacter();
}

void EditorContent::layOutOscillator (Rect area, const OscillatorControls& c)
{
    auto inner = sectionInner (area);
    const int innerWidth = inner.getWidth();

    // A 32 px row of waveform buttons across the full inner width.
    placeButtonRow (c.waveButtons, inner.removeFromTop (32));
    inner.removeFromTop (8);

    // Four equal knob columns in a 150 px band; their count matches the four knobs and four labels
    // in the bundle.
    const auto columns = splitColumns (inner.removeFromTop (150), 4, 4);
    for (size_t i = 0; i < columns.size(); ++i)
        placeKnob (*c.knobLabels[i], *c.knobs[i], columns[i]);

    // The oscillator levels are set by the mixer faders; these knobs stay attached but unseen.
    c.levelKnob.setVisible (false);
    c.levelLabel.setVisible (false);

    inner.removeFromTop (8);
    c.subTitle.setBounds (inner.removeFromTop (18));
    inner.removeFromTop (4);

    auto subRow = inner.removeFromTop (130);
    // The sub waveform column takes 55% of the inner width; for 376 px that is 207, and the sub
    // level knob gets the remaining 169.
    auto waveColumn = subRow.removeFromLeft (juce::roundToInt (innerWidth * 0.55));
    c.subWaveLabel.setBounds (waveColumn.removeFromTop (16));
    placeButtonRow (c.subWaveButtons, waveColumn.removeFromTop (28));
    placeKnob (c.subLevelLabel, c.subLevelKnob, subRow);
}

void EditorContent::layOutMixer()
{
    auto inner = sectionInner (mixerArea);
    const int innerWidth = inner.getWidth();
    // The 90 px master band is taken from the bottom before the faders split what is left.
    const auto masterRow = inner.removeFromBottom (90);

    // Five columns, one for each fader in the list below.
    const auto columns = splitColumns (inner, 5, 4);
    const std::pair<Label*, Slider*> faders[] = { { &mixOsc1Label, &mixOsc1Slider }, { &mixOsc2Label, &mixOsc2Slider },
                                                  { &mixSub1Label, &mixSub1Slider }, { &mixSub2Label, &mixSub2Slider },
                                                  { &mixNoiseLabel, &mixNoiseSlider } };

    for (size_t i = 0; i < columns.size(); ++i)
    {
        auto [label, fader] = faders[i];
        auto column = columns[i];
        label->setBounds (column.removeFromTop (18));
        // Each fader is inset 4 px on each side within its column, below an 18 px caption.
        fader->setBounds (column.reduced (4, 0));

        // Always usable and readable, whatever was done to them before.
        fader->setEnabled (true);
        fader->setAlpha (1.0f);
        label->setColour (Label::textColourId, Palette::mutedText);
    }

    constexpr int masterWidth = 90;
    // The master knob is 90 px wide and centred across the inner width: a 256 px inner gives an
    // offset of (256 - 90) / 2 = 83.
    placeKnob (masterLabel, masterSlider,
               { inner.getX() + (innerWidth - masterWidth) / 2, masterRow.getY(), masterWidth, masterRow.getHeight() });
}

void EditorContent::layOutFilter()
{
    auto inner = sectionInner (filterArea);
    const int innerWidth = inner.getWidth();
    // The badge leaves 20 px on each side of the section, and has no width once the section is 40
    // px wide or less.
    const int badgeWidth = filterArea.getWidth() - 24 <= 16 ? 0 : filterArea.getWidth() - 40;

    filterTypeLabel.setBounds (filterArea.getX() + 20, inner.getY(), badgeWidth, 26);
    // The 26 px badge band and a 10 px gap come off the top before the knob grid.
    inner.removeFromTop (26);
    inner.removeFromTop (10);

    // Each cell is at most 80 px wide, and narrower only when the section itself is narrower.
    const int cellWidth = juce::jmin (innerWidth, 80);
    const std::pair<Label*, Slider*> grid[2][2] = { { { &cutoffLabel, &cutoffSlider }, { &resonanceLabel, &resonanceSlider } },
                                                    { { &keyTrackLabel, &keyTrackSlider }, { &driveLabel, &driveSlider } } };

    for (const auto& gridRow : grid)
    {
        // Each row of the 2 x 2 grid is 110 px tall with 10 px below it, and its two cells are
        // separated by 8 px.
        auto row = inner.removeFromTop (110);
        inner.removeFromTop (10);

        for (auto [label, knob] : gridRow)
            placeKnob (*label, *knob, takeColumn (row, cellWidth, 8));
    }

    // The noise tone knob sits alone under the grid, left-aligned and at most 90 px wide.
    placeKnob (noiseToneLabel, noiseToneSlider, inner.removeFromTop (110).withWidth (juce::jmin (innerWidth, 90)));
}

void EditorContent::layOutEnvelope()
{
    auto inner = sectionInner (envelopeArea);
    inner.removeFromTop (2);

    // Four equal fader columns, A, D, S and R from left to right, each with a 20 px caption on
    // top.
    const auto columns = splitColumns (inner, 4, 4);
    const std::pair<Label*, Slider*> faders[] = { { &attackLabel, &attackSlider }, { &decayLabel, &decaySlider },
                                                  { &sustainLabel, &sustainSlider }, { &releaseLabel, &releaseSlider } };

    for (size_t i = 0; i < columns.size(); ++i)
    {
        auto column = columns[i];
        faders[i].first->setBounds (column.removeFromTop (20));
        faders[i].second->setBounds (column);
    }
}

void EditorContent::layOutGlide()
{
    // Only the top 110 px of the glide section is used.
    placeKnob (glideTimeLabel, glideTimeSlider, sectionInner (glideArea).removeFromTop (110));
}

void EditorContent::layOutVoice()
{
    auto inner = sectionInner (voiceArea);

    // Stacked from the top: the mode caption and box, the voice count knob, then the legato
    // caption and a 60 x 24 toggle centred below it.
    voiceModeLabel.setBounds (inner.removeFromTop (18));
    voiceModeBox.setBounds (inner.removeFromTop (28));
    inner.removeFromTop (12);
    placeKnob (voiceCountLabel, voiceCountSlider, inner.removeFromTop (110));
    inner.removeFromTop (10);
    legatoLabel.setBounds (inner.removeFromTop (18));
    legatoButton.setBounds (inner.removeFromTop (24).withSizeKeepingCentre (60, 24));
}

void EditorContent::layOutLfo()
{
    auto inner = sectionInner (lfoArea);
    // Each of the two knobs is at most 100 px wide, side by side with an 8 px gap.
    const int knobWidth = juce::jmin (inner.getWidth(), 100);

    placeButtonRow (lfoWaveButtons, inner.removeFromTop (28));
    inner.removeFromTop (8);

    auto knobRow = inner.removeFromTop (100);
    placeKnob (lfoRateLabel, lfoRateSlider, takeColumn (knobRow, knobWidth, 8));
    placeKnob (lfoAmountLabel, lfoAmountSlider, takeColumn (knobRow, knobWidth, 8));

    inner.removeFromTop (8);
    // The two destination boxes are stacked below the knobs, each under a 16 px caption.
    lfoDest1Label.setBounds (inner.removeFromTop (16));
    lfoDest1Box.setBounds (inner.removeFromTop (24));
    inner.removeFromTop (4);
    lfoDest2Label.setBounds (inner.removeFromTop (16));
    lfoDest2Box.setBounds (inner.removeFromTop (24));
}

void EditorContent::layOutCharacter()
{
    constexpr int gap = 14;
    constexpr int rustWidth = 180;

    auto inner = sectionInner (brulkArea);
    // The 250 px kept back covers the 180 px rust column plus five 14 px gaps (70 px), one after
    // each of the five knob columns. An inner width of 1000 gives columns of 150 px.
    const int columnWidth = (inner.getWidth() - 250) / 5;
    // Each call removes a column and the gap after it from the left of inner, so the columns are
    // laid out left to right in call order.
    auto nextColumn = [&inner] (int width) { return takeColumn (inner, width, gap); };

    placeKnob (brulkAmountLabel, brulkAmountSlider, nextColumn (columnWidth).removeFromTop (104));

    auto lockColumn = nextColumn (columnWidth);
    subLockLabel.setBounds (lockColumn.removeFromTop (20));
    // The toggle is a fixed 70 x 46, centred in what remains of its column.
    subLockButton.setBounds (lockColumn.withSizeKeepingCentre (70, 46));

    placeKnob (subGrindLabel, subGrindSlider, nextColumn (columnWidth).removeFromTop (104));
    placeKnob (driftLabel, driftSlider, nextColumn (columnWidth).removeFromTop (104));
    placeKnob (biteLabel, biteSlider, nextColumn (columnWidth).removeFromTop (104));

    auto rustColumn = nextColumn (rustWidth);
    rustModeLabel.setBounds (rustColumn.removeFromTop (20));
    // The box is a fixed 180 x 28, placed 24 px below the column's top so it sits under the
    // caption.
    rustModeBox.setBounds (rustColumn.getX(), rustColumn.getY() + 24, rustWidth, 28);
}

//==============================================================================
void EditorContent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    g.setColour (Palette::headerBar);
    // A 54 px bar across the top, behind the title and the patch badge.
    g.fillRect (getLocalBounds().removeFromTop (54));

    g.setColour (Palette::orange);
    g.setFont (makeFont (28.0f, juce::Font::bold));
    g.drawText ("BRULK BASS", juce::Rectangle<float> (28.0f, 13.0f, 280.0f, 30.0f), juce::Justification::centredLeft, true);

    // Sections are drawn in table order. Each one only paints its own rectangle, so the order does
    // not change the result.
    for (const auto& section : sections())
        drawSection (g, section.area, section.title);
}

std::vector<EditorContent::Section> EditorContent::sections() const
{
    // Each title is paired with the area resized last stored for it.
    return { { "OSCILLATOR 1", osc1Area }, { "OSCILLATOR 2", osc2Area }, { "MIXER", mixerArea },
             { "FILTER", filterArea }, { "ENVELOPE (AMP)", envelopeArea }, { "GLIDE", glideArea },
             { "VOICES", voiceArea }, { "LFO", lfoArea }, { "BRULK CIRCUIT", brulkArea } };
}

void EditorContent::drawSection (juce::Graphics& g, Rect area, const juce::String& title)
{
    // An empty area draws nothing, including no screws or title.
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return;

    const auto plate = area.toFloat();
    const float x = plate.getX(), y = plate.getY(), w = plate.getWidth(), h = plate.getHeight();

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (plate, 5.0f);
    // A faint light-to-dark gradient from the top-left to the bottom-right corner over the flat
    // panel colour.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x14ffffff), x, y, juce::Colour (0x22000000), x + w, y + h, false));
    g.fillRoundedRectangle (plate, 5.0f);

    // Opaque, so that the texture is drawn at full strength.
    g.setColour (juce::Colours::black);
    // The texture is drawn only when the current look-and-feel is a BrulkLookAndFeel, since that
    // class provides it.
    if (auto* brulkLook = dynamic_cast<BrulkLookAndFeel*> (&getLookAndFeel()))
        tileTexture (g, brulkLook->getNoiseTexture(), area.reduced (1));

    drawBevels (g, x, y, w, h);

    g.setColour (juce::Colour (0x8c000000));
    // A dark rim just outside the plate and a thin light rim just inside it.
    g.drawRoundedRectangle (plate.expanded (1.0f), 6.0f, 1.5f);
    g.setColour (Palette::highlight.withAlpha ((juce::uint8) 0xd9));
    g.drawRoundedRectangle (plate.reduced (0.5f), 5.0f, 1.2f);

    // One screw 8 px in from each corner.
    for (auto [cx, cy] : { std::pair { x + 8.0f, y + 8.0f }, std::pair { x + w - 8.0f, y + 8.0f },
                           std::pair { x + 8.0f, y + h - 8.0f }, std::pair { x + w - 8.0f, y + h - 8.0f } })
        drawScrew (g, cx, cy);

    g.setColour (Palette::orange);
    g.setFont (makeFont (12.5f, juce::Font::bold));
    // The title is centred in the top band, which is at most 28 px tall, so it fits in the 30 px
    // that sectionInner keeps clear.
    g.drawText (title, juce::Rectangle<float> (x, y, w, juce::jmin (h, 28.0f)), juce::Justification::centred, true);
}
