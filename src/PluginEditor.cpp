#include "PluginEditor.h"

#include <cmath>

namespace
{
constexpr int editorWidth = 1400;
constexpr int editorHeight = 940;
constexpr int syncPeriodMs = 33;

const juce::Colour backgroundColour { 0xff0e0f0d };
const juce::Colour panelColour { 0xff1a1c19 };
const juce::Colour panelOutlineColour { 0xff4a4d47 };
const juce::Colour orangeColour { 0xffe07830 };
const juce::Colour textColour { 0xffd4cfbf };
const juce::Colour mutedTextColour { 0xff8c8c80 };

const juce::Colour badgeBackground { 0xff252420 };
const juce::Colour badgeOutline { 0xff5f5a4e };
const juce::Colour headerBarColour { 0xff1c1c1a };
const juce::Colour screwHeadColour { 0xff2e3029 };

const juce::StringArray voiceModes { "Poly", "Mono" };
const juce::StringArray lfoDestinations { "Off", "Osc 1 PW", "Osc 2 PW", "Filter", "Osc 1 Pitch", "Osc 2 Pitch" };
const juce::StringArray rustModes { "Off", "Slow", "Wobble" };

//==============================================================================
// Value texts of the sliders' text boxes and of the range texts under each knob.
using Formatter = juce::String (*) (double);

int roundHalfAway (double value)
{
    return (int) std::round (value);
}

juce::String formatPercent (double value)
{
    return juce::String (juce::roundToInt (value * 100.0)) + "%";
}

juce::String formatSignedInteger (double value)
{
    const int n = roundHalfAway (value);
    return n >= 1 ? "+" + juce::String (n) : juce::String (n);
}

juce::String formatAlreadyPercent (double value)
{
    return juce::String (juce::roundToInt (value)) + "%";
}

juce::String formatFrequency (double value)
{
    if (value < 1000.0)
        return juce::String (juce::roundToInt (value)) + " Hz";

    return juce::String (value / 1000.0, 1) + " kHz";
}

juce::String formatSecondsOrMs (double value)
{
    if (value < 1.0)
        return juce::String (juce::roundToInt (value * 1000.0)) + " ms";

    return juce::String (value, value < 10.0 ? 2 : 1) + " s";
}

juce::String formatInteger (double value)
{
    return juce::String (roundHalfAway (value));
}

juce::String formatLfoRate (double value)
{
    return juce::String (value, 1) + " Hz";
}

// Replaces only the value-to-text direction: typed text is still read by the parameter's own conversion.
void setTextFormatter (juce::Slider& slider, Formatter formatter)
{
    slider.textFromValueFunction = [formatter] (double value) { return formatter (value); };
}

//==============================================================================
std::vector<WaveformButton*> pointersOf (const juce::OwnedArray<WaveformButton>& buttons)
{
    return { buttons.begin(), buttons.end() };
}

// Halves away from zero, as every discrete reading of a parameter does.
int waveformIndexOf (const std::atomic<float>& rawValue)
{
    return roundHalfAway ((double) rawValue.load());
}

//==============================================================================
// Layout helpers; every section keeps room at its top for the painted title.
juce::Rectangle<int> sectionInner (juce::Rectangle<int> area)
{
    auto inner = area.reduced (12);
    inner.removeFromTop (30);
    return inner;
}

// The label on top, the knob below it with a small margin all round.
void placeKnob (juce::Label& label, juce::Slider& knob, juce::Rectangle<int> block)
{
    label.setBounds (block.removeFromTop (20));
    knob.setBounds (block.reduced (2, 0).withTrimmedTop (2).withTrimmedBottom (2));
}

void placeButtonRow (juce::OwnedArray<WaveformButton>& buttons, juce::Rectangle<int> strip)
{
    const int width = strip.getWidth() / juce::jmax (buttons.size(), 1);

    for (auto* button : buttons)
        button->setBounds (strip.removeFromLeft (width).reduced (1));
}

// Takes a column off the left of a row, and the gap that follows it.
juce::Rectangle<int> takeColumn (juce::Rectangle<int>& row, int width, int gap)
{
    auto column = row.removeFromLeft (width);
    row.removeFromLeft (gap);
    return column;
}

// Equal columns with gaps between them; the last one takes what the division leaves.
std::vector<juce::Rectangle<int>> splitColumns (juce::Rectangle<int> row, int count, int gap)
{
    const int width = (row.getWidth() - gap * (count - 1)) / count;
    std::vector<juce::Rectangle<int>> columns;

    for (int i = 0; i < count - 1; ++i)
        columns.push_back (takeColumn (row, width, gap));

    columns.push_back (row);
    return columns;
}

//==============================================================================
void drawScrew (juce::Graphics& g, float cx, float cy)
{
    const juce::Rectangle<float> head { cx - 3.8f, cy - 3.8f, 7.6f, 7.6f };

    g.setColour (juce::Colour (0xb2000000));
    g.fillEllipse (head.translated (0.8f, 1.2f));
    g.setColour (screwHeadColour);
    g.fillEllipse (head);
    g.setColour (juce::Colour (0x006a6d67).withAlpha ((juce::uint8) 0xd9));
    g.drawEllipse (head, 0.9f);
    g.setColour (juce::Colour (0xd9000000));
    g.fillRect (juce::Rectangle<float> (cx - 2.3f, cy - 0.6f, 4.6f, 1.2f));
    g.fillRect (juce::Rectangle<float> (cx - 0.6f, cy - 2.3f, 1.2f, 4.6f));
}

void tileTexture (juce::Graphics& g, const juce::Image& texture, juce::Rectangle<int> area)
{
    const juce::Graphics::ScopedSaveState savedState (g);
    g.reduceClipRegion (area);

    for (int ty = area.getY(); ty < area.getBottom(); ty += texture.getHeight())
        for (int tx = area.getX(); tx < area.getRight(); tx += texture.getWidth())
            g.drawImageAt (texture, tx, ty);
}

void drawBevels (juce::Graphics& g, float x, float y, float w, float h)
{
    const float r = x + w;
    const float b = y + h;
    const juce::Colour lightEdge { 0x005f5a4e };

    g.setColour (lightEdge.withAlpha ((juce::uint8) 0x73));
    g.fillRect (juce::Rectangle<float> (x + 5.0f, y + 1.0f, w - 10.0f, 1.0f));
    g.setColour (lightEdge.withAlpha ((juce::uint8) 0x40));
    g.fillRect (juce::Rectangle<float> (x + 1.0f, y + 5.0f, 1.0f, h - 10.0f));
    g.setColour (headerBarColour.withAlpha ((juce::uint8) 0x8c));
    g.fillRect (juce::Rectangle<float> (x + 5.0f, b - 2.0f, w - 10.0f, 1.0f));
    g.setColour (headerBarColour.withAlpha ((juce::uint8) 0x59));
    g.fillRect (juce::Rectangle<float> (r - 2.0f, y + 5.0f, 1.0f, h - 10.0f));
}
} // namespace

//==============================================================================
BrulkBassAudioProcessorEditor::BrulkBassAudioProcessorEditor (BrulkBassAudioProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit)
{
    setupBadge (patchNameLabel, "Init Patch");

    for (const auto& group : waveformGroups())
    {
        for (int i = 0; i < group.count; ++i)
            group.buttons.add (new WaveformButton (i));

        setupWaveformGroup (pointersOf (group.buttons), group.parameterID, group.radioGroupId);
    }

    setupKnob (lfoRateSlider, lfoRateLabel, "RATE");
    setupKnob (lfoAmountSlider, lfoAmountLabel, "AMOUNT");

    setupKnob (brulkAmountSlider, brulkAmountLabel, "BRULK");
    setupKnob (subGrindSlider, subGrindLabel, "SUB GRIND");
    setupToggle (subLockButton, subLockLabel, "SUB LOCK");
    setupKnob (driftSlider, driftLabel, "DRIFT");
    setupKnob (biteSlider, biteLabel, "BITE");

    // Shown and operable, but bound to nothing: each editor starts them afresh.
    for (auto* unbound : { &driftSlider, &biteSlider })
    {
        unbound->setRange (0.0, 1.0, 0.001);
        unbound->setValue (0.0, juce::dontSendNotification);
        setTextFormatter (*unbound, formatPercent);
    }

    setupComboBox (rustModeBox, rustModeLabel, "RUST LFO MODE", rustModes);
    rustModeBox.setSelectedId (1, juce::dontSendNotification);

    setupKnob (osc1OctaveSlider, osc1OctaveLabel, "OCTAVE");
    setupKnob (osc1SemitoneSlider, osc1SemitoneLabel, "SEMI");
    setupKnob (osc1FineSlider, osc1FineLabel, "FINE");
    setupKnob (osc1PulseWidthSlider, osc1PulseWidthLabel, "PULSE WIDTH");
    setupKnob (osc1LevelSlider, osc1LevelLabel, "LEVEL");
    setupKnob (osc2OctaveSlider, osc2OctaveLabel, "OCTAVE");
    setupKnob (osc2SemitoneSlider, osc2SemitoneLabel, "SEMI");
    setupKnob (osc2FineSlider, osc2FineLabel, "FINE");
    setupKnob (osc2PulseWidthSlider, osc2PulseWidthLabel, "PULSE WIDTH");
    setupKnob (osc2LevelSlider, osc2LevelLabel, "LEVEL");
    setupKnob (sub1LevelSlider, sub1LevelLabel, "LEVEL");
    setupKnob (sub2LevelSlider, sub2LevelLabel, "LEVEL");

    for (auto [label, text, colour] : { std::tuple { &sub1TitleLabel, "SUB 1", orangeColour },
                                        std::tuple { &sub2TitleLabel, "SUB 2", orangeColour },
                                        std::tuple { &sub1WaveLabel, "WAVE", mutedTextColour },
                                        std::tuple { &sub2WaveLabel, "WAVE", mutedTextColour } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setColour (Label::textColourId, colour);
        label->setColour (Label::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*label);
    }

    setupFader (mixOsc1Slider, mixOsc1Label, "OSC 1");
    setupFader (mixOsc2Slider, mixOsc2Label, "OSC 2");
    setupFader (mixSub1Slider, mixSub1Label, "SUB 1");
    setupFader (mixSub2Slider, mixSub2Label, "SUB 2");
    setupFader (mixNoiseSlider, mixNoiseLabel, "NOISE");
    setupKnob (masterSlider, masterLabel, "MASTER");
    setupKnob (noiseToneSlider, noiseToneLabel, "NOISE TONE");

    setupBadge (filterTypeLabel, "LP24");
    setupKnob (cutoffSlider, cutoffLabel, "CUTOFF");
    setupKnob (resonanceSlider, resonanceLabel, "RESONANCE");
    setupKnob (driveSlider, driveLabel, "DRIVE");
    setupKnob (keyTrackSlider, keyTrackLabel, "KEY TRACK");

    setupFader (attackSlider, attackLabel, "A");
    setupFader (decaySlider, decayLabel, "D");
    setupFader (sustainSlider, sustainLabel, "S");
    setupFader (releaseSlider, releaseLabel, "R");
    setupKnob (glideTimeSlider, glideTimeLabel, "TIME");

    setupComboBox (voiceModeBox, voiceModeLabel, "MODE", voiceModes);
    setupKnob (voiceCountSlider, voiceCountLabel, "VOICES");
    voiceCountSlider.setSliderStyle (Slider::RotaryHorizontalVerticalDrag);
    voiceCountSlider.setTextBoxStyle (Slider::TextBoxBelow, false, 72, 20);
    setupComboBox (lfoDest1Box, lfoDest1Label, "Dest 1", lfoDestinations);
    setupComboBox (lfoDest2Box, lfoDest2Label, "Dest 2", lfoDestinations);
    setupToggle (legatoButton, legatoLabel, "Legato");

    struct SliderBinding { const char* parameterID; Slider& slider; Formatter formatter; };
    const SliderBinding sliderBindings[] = {
        { "osc1_octave", osc1OctaveSlider, formatSignedInteger },
        { "osc1_semitone", osc1SemitoneSlider, formatSignedInteger },
        { "osc1_fine", osc1FineSlider, formatSignedInteger },
        { "osc1_pulse_width", osc1PulseWidthSlider, formatAlreadyPercent },
        { "osc1_level", osc1LevelSlider, formatPercent },
        { "osc2_octave", osc2OctaveSlider, formatSignedInteger },
        { "osc2_semitone", osc2SemitoneSlider, formatSignedInteger },
        { "osc2_fine", osc2FineSlider, formatSignedInteger },
        { "osc2_pulse_width", osc2PulseWidthSlider, formatAlreadyPercent },
        { "osc2_level", osc2LevelSlider, formatPercent },
        { "sub1_level", sub1LevelSlider, formatPercent },
        { "sub2_level", sub2LevelSlider, formatPercent },
        { "master_level", masterSlider, formatPercent },
        { "osc1_level", mixOsc1Slider, formatPercent },
        { "osc2_level", mixOsc2Slider, formatPercent },
        { "sub1_level", mixSub1Slider, formatPercent },
        { "sub2_level", mixSub2Slider, formatPercent },
        { "noise_level", mixNoiseSlider, formatPercent },
        { "noise_tone", noiseToneSlider, formatPercent },
        { "filter_cutoff", cutoffSlider, formatFrequency },
        { "filter_resonance", resonanceSlider, formatPercent },
        { "filter_drive", driveSlider, formatPercent },
        { "filter_key_track", keyTrackSlider, formatPercent },
        { "amp_attack", attackSlider, formatSecondsOrMs },
        { "amp_decay", decaySlider, formatSecondsOrMs },
        { "amp_sustain", sustainSlider, formatPercent },
        { "amp_release", releaseSlider, formatSecondsOrMs },
        { "glide_time", glideTimeSlider, formatSecondsOrMs },
        { "voice_count", voiceCountSlider, formatInteger },
        { "lfo_rate", lfoRateSlider, formatLfoRate },
        { "lfo_amount", lfoAmountSlider, formatPercent },
        { "brulk_amount", brulkAmountSlider, formatPercent },
        { "sub_grind", subGrindSlider, formatPercent },
    };

    auto& tree = audioProcessor.parameters;

    for (const auto& binding : sliderBindings)
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, binding.parameterID, binding.slider));

    for (auto [parameterID, box] : { std::pair { "voice_mode", &voiceModeBox },
                                     std::pair { "lfo_destination", &lfoDest1Box },
                                     std::pair { "lfo_destination_2", &lfoDest2Box } })
        comboBoxAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (tree, parameterID, *box));

    subLockAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, "sub_lock", subLockButton);

    // After the attachments, which install the parameter's own texts.
    for (const auto& binding : sliderBindings)
        setTextFormatter (binding.slider, binding.formatter);
    setTextFormatter (driftSlider, formatPercent);
    setTextFormatter (biteSlider, formatPercent);

    // The text boxes still hold the texts of before; show every value in its own format from the start.
    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<Slider*> (child))
            slider->updateText();

    // No attachment for legato: the button follows the parameter through the timer.
    syncLegatoButton();
    legatoButton.onClick = [this]
    {
        audioProcessor.parameters.getParameterAsValue ("legato").setValue (legatoButton.getToggleState() ? 1.0 : 0.0);
    };

    setLookAndFeel (&lookAndFeel);
    startTimer (syncPeriodMs);
    setSize (editorWidth, editorHeight);
}

BrulkBassAudioProcessorEditor::~BrulkBassAudioProcessorEditor()
{
    stopTimer();

    // The look-and-feel is destroyed before the controls that would otherwise still use it.
    setLookAndFeel (nullptr);
}

//==============================================================================
void BrulkBassAudioProcessorEditor::setupControlLabel (Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (Label::textColourId, mutedTextColour);
    addAndMakeVisible (label);
}

void BrulkBassAudioProcessorEditor::setupBadge (Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (Label::textColourId, textColour);
    label.setColour (Label::backgroundColourId, badgeBackground);
    label.setColour (Label::outlineColourId, badgeOutline);
    addAndMakeVisible (label);
}

void BrulkBassAudioProcessorEditor::setupKnob (Slider& slider, Label& label, const juce::String& text)
{
    slider.setSliderStyle (Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (Slider::TextBoxAbove, false, 60, 16);
    setupControlLabel (label, text);
    addAndMakeVisible (slider);
}

void BrulkBassAudioProcessorEditor::setupFader (Slider& slider, Label& label, const juce::String& text)
{
    slider.setSliderStyle (Slider::LinearVertical);
    slider.setTextBoxStyle (Slider::TextBoxBelow, false, 48, 18);
    setupControlLabel (label, text);
    addAndMakeVisible (slider);
}

void BrulkBassAudioProcessorEditor::setupToggle (ToggleButton& button, Label& label, const juce::String& text)
{
    setupControlLabel (label, text);
    button.setButtonText ({});
    button.setColour (ToggleButton::tickColourId, orangeColour);
    button.setColour (ToggleButton::tickDisabledColourId, mutedTextColour);
    addAndMakeVisible (button);
}

void BrulkBassAudioProcessorEditor::setupComboBox (ComboBox& box, Label& label, const juce::String& text,
                                                   const juce::StringArray& items)
{
    setupControlLabel (label, text);
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], i + 1);
    addAndMakeVisible (box);
}

//==============================================================================
std::vector<BrulkBassAudioProcessorEditor::WaveformGroup> BrulkBassAudioProcessorEditor::waveformGroups()
{
    return { { osc1WaveButtons, 6, "osc1_waveform", 1001 },
             { osc2WaveButtons, 6, "osc2_waveform", 1002 },
             { sub1WaveButtons, 4, "sub1_waveform", 1003 },
             { sub2WaveButtons, 4, "sub2_waveform", 1004 },
             { lfoWaveButtons, 4, "lfo_waveform", 1005 } };
}

void BrulkBassAudioProcessorEditor::setupWaveformGroup (std::vector<WaveformButton*> buttons,
                                                        const juce::String& parameterID, int radioGroupId)
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto* button = buttons[i];
        button->setRadioGroupId (radioGroupId);
        button->setClickingTogglesState (true);
        addAndMakeVisible (button);

        // Writes whatever the row offers; the parameter limits it to its own range.
        button->onClick = [&tree = audioProcessor.parameters, parameterID, index = (double) i]
        {
            tree.getParameterAsValue (parameterID).setValue (index);
        };
    }

    syncWaveformGroup (buttons, parameterID);
}

void BrulkBassAudioProcessorEditor::syncWaveformGroup (const std::vector<WaveformButton*>& buttons,
                                                       const juce::String& parameterID)
{
    if (buttons.empty())
        return;

    if (auto* raw = audioProcessor.parameters.getRawParameterValue (parameterID))
    {
        const int selected = waveformIndexOf (*raw);

        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->setToggleState ((int) i == selected, juce::dontSendNotification);
    }
}

void BrulkBassAudioProcessorEditor::syncLegatoButton()
{
    if (auto* raw = audioProcessor.parameters.getRawParameterValue ("legato"))
        legatoButton.setToggleState (raw->load() > 0.5f, juce::dontSendNotification);
}

// The parameters are the only truth: the rows and the legato toggle are derived from them on every tick,
// whoever changed them, without sending anything back.
void BrulkBassAudioProcessorEditor::timerCallback()
{
    for (const auto& group : waveformGroups())
        syncWaveformGroup (pointersOf (group.buttons), group.parameterID);
    syncLegatoButton();
}

//==============================================================================
void BrulkBassAudioProcessorEditor::resized()
{
    auto bounds = getLocalBounds().reduced (14);

    patchNameLabel.setBounds (bounds.removeFromTop (46).withSizeKeepingCentre (260, 26));
    bounds.removeFromTop (8);

    auto top = bounds.removeFromTop (400);
    osc1Area = takeColumn (top, 400, 10);
    osc2Area = takeColumn (top, 400, 10);
    mixerArea = takeColumn (top, 280, 10);
    filterArea = top;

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
    layOutMixer();
    layOutFilter();

    bounds.removeFromTop (10);
    brulkArea = bounds.removeFromBottom (150);
    bounds.removeFromBottom (10);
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

void BrulkBassAudioProcessorEditor::layOutOscillator (Rect area, const OscillatorControls& c)
{
    auto inner = sectionInner (area);
    const int innerWidth = inner.getWidth();

    placeButtonRow (c.waveButtons, inner.removeFromTop (32));
    inner.removeFromTop (8);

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
    auto waveColumn = subRow.removeFromLeft (juce::roundToInt (innerWidth * 0.55));
    c.subWaveLabel.setBounds (waveColumn.removeFromTop (16));
    placeButtonRow (c.subWaveButtons, waveColumn.removeFromTop (28));
    placeKnob (c.subLevelLabel, c.subLevelKnob, subRow);
}

void BrulkBassAudioProcessorEditor::layOutMixer()
{
    auto inner = sectionInner (mixerArea);
    const int innerWidth = inner.getWidth();
    const auto masterRow = inner.removeFromBottom (90);

    const auto columns = splitColumns (inner, 5, 4);
    const std::pair<Label*, Slider*> faders[] = { { &mixOsc1Label, &mixOsc1Slider }, { &mixOsc2Label, &mixOsc2Slider },
                                                  { &mixSub1Label, &mixSub1Slider }, { &mixSub2Label, &mixSub2Slider },
                                                  { &mixNoiseLabel, &mixNoiseSlider } };

    for (size_t i = 0; i < columns.size(); ++i)
    {
        auto [label, fader] = faders[i];
        auto column = columns[i];
        label->setBounds (column.removeFromTop (18));
        fader->setBounds (column.reduced (4, 0));

        // Always usable and readable, whatever was done to them before.
        fader->setEnabled (true);
        fader->setAlpha (1.0f);
        label->setColour (Label::textColourId, mutedTextColour);
    }

    constexpr int masterWidth = 90;
    placeKnob (masterLabel, masterSlider,
               { inner.getX() + (innerWidth - masterWidth) / 2, masterRow.getY(), masterWidth, masterRow.getHeight() });
}

void BrulkBassAudioProcessorEditor::layOutFilter()
{
    auto inner = sectionInner (filterArea);
    const int innerWidth = inner.getWidth();
    const int badgeWidth = filterArea.getWidth() - 24 <= 16 ? 0 : filterArea.getWidth() - 40;

    filterTypeLabel.setBounds (filterArea.getX() + 20, inner.getY(), badgeWidth, 26);
    inner.removeFromTop (26);
    inner.removeFromTop (10);

    const int cellWidth = juce::jmin (innerWidth, 80);
    const std::pair<Label*, Slider*> grid[2][2] = { { { &cutoffLabel, &cutoffSlider }, { &resonanceLabel, &resonanceSlider } },
                                                    { { &keyTrackLabel, &keyTrackSlider }, { &driveLabel, &driveSlider } } };

    for (const auto& gridRow : grid)
    {
        auto row = inner.removeFromTop (110);
        inner.removeFromTop (10);

        for (auto [label, knob] : gridRow)
            placeKnob (*label, *knob, takeColumn (row, cellWidth, 8));
    }

    placeKnob (noiseToneLabel, noiseToneSlider, inner.removeFromTop (110).withWidth (juce::jmin (innerWidth, 90)));
}

void BrulkBassAudioProcessorEditor::layOutEnvelope()
{
    auto inner = sectionInner (envelopeArea);
    inner.removeFromTop (2);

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

void BrulkBassAudioProcessorEditor::layOutGlide()
{
    placeKnob (glideTimeLabel, glideTimeSlider, sectionInner (glideArea).removeFromTop (110));
}

void BrulkBassAudioProcessorEditor::layOutVoice()
{
    auto inner = sectionInner (voiceArea);

    voiceModeLabel.setBounds (inner.removeFromTop (18));
    voiceModeBox.setBounds (inner.removeFromTop (28));
    inner.removeFromTop (12);
    placeKnob (voiceCountLabel, voiceCountSlider, inner.removeFromTop (110));
    inner.removeFromTop (10);
    legatoLabel.setBounds (inner.removeFromTop (18));
    legatoButton.setBounds (inner.removeFromTop (24).withSizeKeepingCentre (60, 24));
}

void BrulkBassAudioProcessorEditor::layOutLfo()
{
    auto inner = sectionInner (lfoArea);
    const int knobWidth = juce::jmin (inner.getWidth(), 100);

    placeButtonRow (lfoWaveButtons, inner.removeFromTop (28));
    inner.removeFromTop (8);

    auto knobRow = inner.removeFromTop (100);
    placeKnob (lfoRateLabel, lfoRateSlider, takeColumn (knobRow, knobWidth, 8));
    placeKnob (lfoAmountLabel, lfoAmountSlider, takeColumn (knobRow, knobWidth, 8));

    inner.removeFromTop (8);
    lfoDest1Label.setBounds (inner.removeFromTop (16));
    lfoDest1Box.setBounds (inner.removeFromTop (24));
    inner.removeFromTop (4);
    lfoDest2Label.setBounds (inner.removeFromTop (16));
    lfoDest2Box.setBounds (inner.removeFromTop (24));
}

void BrulkBassAudioProcessorEditor::layOutCharacter()
{
    constexpr int gap = 14;
    constexpr int rustWidth = 180;

    auto inner = sectionInner (brulkArea);
    const int columnWidth = (inner.getWidth() - 250) / 5;
    auto nextColumn = [&inner] (int width) { return takeColumn (inner, width, gap); };

    placeKnob (brulkAmountLabel, brulkAmountSlider, nextColumn (columnWidth).removeFromTop (104));

    auto lockColumn = nextColumn (columnWidth);
    subLockLabel.setBounds (lockColumn.removeFromTop (20));
    subLockButton.setBounds (lockColumn.withSizeKeepingCentre (70, 46));

    placeKnob (subGrindLabel, subGrindSlider, nextColumn (columnWidth).removeFromTop (104));
    placeKnob (driftLabel, driftSlider, nextColumn (columnWidth).removeFromTop (104));
    placeKnob (biteLabel, biteSlider, nextColumn (columnWidth).removeFromTop (104));

    auto rustColumn = nextColumn (rustWidth);
    rustModeLabel.setBounds (rustColumn.removeFromTop (20));
    rustModeBox.setBounds (rustColumn.getX(), rustColumn.getY() + 24, rustWidth, 28);
}

//==============================================================================
void BrulkBassAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    g.setColour (headerBarColour);
    g.fillRect (getLocalBounds().removeFromTop (54));

    g.setColour (orangeColour);
    g.setFont (makeFont (28.0f, juce::Font::bold));
    g.drawText ("BRULK BASS", juce::Rectangle<float> (28.0f, 13.0f, 280.0f, 30.0f), juce::Justification::centredLeft, true);

    drawSection (g, osc1Area, "OSCILLATOR 1");
    drawSection (g, osc2Area, "OSCILLATOR 2");
    drawSection (g, mixerArea, "MIXER");
    drawSection (g, filterArea, "FILTER");
    drawSection (g, envelopeArea, "ENVELOPE (AMP)");
    drawSection (g, glideArea, "GLIDE");
    drawSection (g, voiceArea, "VOICES");
    drawSection (g, lfoArea, "LFO");
    drawSection (g, brulkArea, "BRULK CIRCUIT");
}

void BrulkBassAudioProcessorEditor::drawSection (juce::Graphics& g, Rect area, const juce::String& title)
{
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return;

    const auto plate = area.toFloat();
    const float x = plate.getX(), y = plate.getY(), w = plate.getWidth(), h = plate.getHeight();

    g.setColour (panelColour);
    g.fillRoundedRectangle (plate, 5.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x14ffffff), x, y, juce::Colour (0x22000000), x + w, y + h, false));
    g.fillRoundedRectangle (plate, 5.0f);

    // Opaque, so that the texture is drawn at full strength.
    g.setColour (juce::Colours::black);
    if (auto* brulkLook = dynamic_cast<BrulkLookAndFeel*> (&getLookAndFeel()))
        tileTexture (g, brulkLook->getNoiseTexture(), area.reduced (1));

    drawBevels (g, x, y, w, h);

    g.setColour (juce::Colour (0x8c000000));
    g.drawRoundedRectangle (plate.expanded (1.0f), 6.0f, 1.5f);
    g.setColour (panelOutlineColour.withAlpha ((juce::uint8) 0xd9));
    g.drawRoundedRectangle (plate.reduced (0.5f), 5.0f, 1.2f);

    for (auto [cx, cy] : { std::pair { x + 8.0f, y + 8.0f }, std::pair { x + w - 8.0f, y + 8.0f },
                           std::pair { x + 8.0f, y + h - 8.0f }, std::pair { x + w - 8.0f, y + h - 8.0f } })
        drawScrew (g, cx, cy);

    g.setColour (orangeColour);
    g.setFont (makeFont (12.5f, juce::Font::bold));
    g.drawText (title, juce::Rectangle<float> (x, y, w, juce::jmin (h, 28.0f)), juce::Justification::centred, true);
}
