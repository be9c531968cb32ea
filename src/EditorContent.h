#pragma once

#include "BrulkLookAndFeel.h"
#include "PluginProcessor.h"
#include "WaveformButton.h"

#include <vector>

// What the plug-in window shows, at its own size of 1400 x 940: nine framed sections of knobs,
// faders, selectors and toggles, each bound to its parameter. It reads and writes nothing of the
// processor but its parameters. The window draws it at the size the host gives.
//
// Every control can be found by its component ID. A control bound to a parameter carries the
// parameter's identifier, a fader with ".fader" after it (the mixer's faders share their parameters
// with the oscillators' level knobs); a waveform button its row's identifier, "." and its index; a
// control's label the control's ID and ".label". The rest name themselves: "patch_name",
// "filter_type", "sub1_title", "sub2_title", "drift", "bite" and "rust_mode".
//
// The timer that keeps the waveform rows and the legato toggle in step with their parameters is a
// public base, so that whoever holds the editor (a test) can see it run and tick it.
class EditorContent : public juce::Component,
                      public juce::Timer
{
public:
    static constexpr int naturalWidth = 1400;
    static constexpr int naturalHeight = 940;

    explicit EditorContent (BrulkBassAudioProcessor& processorToEdit);
    ~EditorContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // A framed panel: its painted title and where the last layout put it.
    struct Section
    {
        const char* title;
        juce::Rectangle<int> area;
    };

    // The nine panels, in the order they are painted.
    std::vector<Section> sections() const;

    // Paints one panel behind its controls; a panel of no width or height paints nothing.
    void drawSection (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title);

private:
    using Slider = juce::Slider;
    using Label = juce::Label;
    using ComboBox = juce::ComboBox;
    using ToggleButton = juce::ToggleButton;
    using Rect = juce::Rectangle<int>;
    using WaveformButtons = juce::OwnedArray<WaveformButton>;

    void timerCallback() override;

    // A row of waveform buttons acting as a radio group for one parameter.
    struct WaveformGroup
    {
        WaveformButtons& buttons;
        int count;
        const char* parameterID;
        int radioGroupId;
    };

    // The tables the constructor is built from; defined with the constructor.
    struct SliderRow;
    struct ComboBoxRow;
    struct ToggleRow;

    std::vector<WaveformGroup> waveformGroups();
    std::vector<SliderRow> sliderRows();
    std::vector<ComboBoxRow> comboBoxRows();
    std::vector<ToggleRow> toggleRows();

    // The constructor's steps.
    void setupCaptions();
    void setupWaveformGroups();
    void setupSliders();
    void setupComboBoxes();
    void setupToggles();
    void setupUnboundControls();
    void attachControls();
    void showValueTexts();
    void bindLegatoButton();

    void setupWaveformGroup (std::vector<WaveformButton*> buttons, const juce::String& parameterID, int radioGroupId);
    void syncWaveformGroup (const std::vector<WaveformButton*>& buttons, const juce::String& parameterID);
    void syncLegatoButton();

    void setupKnob (Slider& slider, Label& label, const juce::String& text);
    void setupFader (Slider& slider, Label& label, const juce::String& text);
    void setupToggle (ToggleButton& button, Label& label, const juce::String& text);
    void setupComboBox (ComboBox& box, Label& label, const juce::String& text, const juce::StringArray& items);
    void setupControlLabel (Label& label, const juce::String& text);
    void setupBadge (Label& label, const juce::String& text);

    // The controls of one oscillator section and of its sub oscillator.
    struct OscillatorControls
    {
        WaveformButtons& waveButtons;
        Slider* knobs[4];
        Label* knobLabels[4];
        Slider& levelKnob;
        Label& levelLabel;
        Label& subTitle;
        Label& subWaveLabel;
        WaveformButtons& subWaveButtons;
        Slider& subLevelKnob;
        Label& subLevelLabel;
    };

    void layOutOscillator (Rect area, const OscillatorControls& controls);
    void layOutMixer();
    void layOutFilter();
    void layOutEnvelope();
    void layOutGlide();
    void layOutVoice();
    void layOutLfo();
    void layOutCharacter();

    BrulkBassAudioProcessor& audioProcessor;

    Rect osc1Area, osc2Area, mixerArea, filterArea;
    Label sub1TitleLabel, sub2TitleLabel;
    Rect envelopeArea, glideArea, voiceArea, lfoArea, brulkArea;

    Label patchNameLabel;

    WaveformButtons osc1WaveButtons, osc2WaveButtons, sub1WaveButtons, sub2WaveButtons;

    Label osc1OctaveLabel, osc1SemitoneLabel, osc1FineLabel, osc1PulseWidthLabel, osc1LevelLabel;
    Slider osc1OctaveSlider, osc1SemitoneSlider, osc1FineSlider, osc1PulseWidthSlider, osc1LevelSlider;

    Label osc2OctaveLabel, osc2SemitoneLabel, osc2FineLabel, osc2PulseWidthLabel, osc2LevelLabel;
    Slider osc2OctaveSlider, osc2SemitoneSlider, osc2FineSlider, osc2PulseWidthSlider, osc2LevelSlider;

    Label sub1LevelLabel, sub2LevelLabel;
    Slider sub1LevelSlider, sub2LevelSlider;
    Label sub1WaveLabel, sub2WaveLabel;

    Label mixOsc1Label, mixOsc2Label, mixSub1Label, mixSub2Label, mixNoiseLabel, masterLabel, noiseToneLabel;
    Slider mixOsc1Slider, mixOsc2Slider, mixSub1Slider, mixSub2Slider, mixNoiseSlider, masterSlider, noiseToneSlider;

    Label filterTypeLabel, cutoffLabel, resonanceLabel, driveLabel, keyTrackLabel;
    Slider cutoffSlider, resonanceSlider, driveSlider, keyTrackSlider;

    Label attackLabel, decayLabel, sustainLabel, releaseLabel;
    Slider attackSlider, decaySlider, sustainSlider, releaseSlider;

    Label glideTimeLabel;
    Slider glideTimeSlider;

    Label voiceModeLabel, voiceCountLabel, legatoLabel;
    ComboBox voiceModeBox;
    Slider voiceCountSlider;
    ToggleButton legatoButton;

    WaveformButtons lfoWaveButtons;

    Label lfoRateLabel, lfoAmountLabel, lfoDest1Label, lfoDest2Label;
    Slider lfoRateSlider, lfoAmountSlider;
    ComboBox lfoDest1Box, lfoDest2Box;

    Label brulkAmountLabel, subGrindLabel, subLockLabel, driftLabel, biteLabel, rustModeLabel;
    Slider brulkAmountSlider, subGrindSlider, driftSlider, biteSlider;
    ToggleButton subLockButton;
    ComboBox rustModeBox;

    // Declared after the controls, so that they are released before them.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboBoxAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> subLockAttachment;

    BrulkLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorContent)
};
