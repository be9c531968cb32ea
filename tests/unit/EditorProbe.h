#pragma once

#include "PluginEditor.h"

#include <map>
#include <string>

// Gives the tests the editor's private controls by member name, and its timer.
struct EditorProbe
{
    using Editor = BrulkBassAudioProcessorEditor;

    explicit EditorProbe (Editor& e) : editor (e) {}

    std::map<std::string, juce::Component*> controls() const
    {
        auto& e = editor;
        std::map<std::string, juce::Component*> all;
#define BRULK_CONTROL(member) all[#member] = &e.member;
        BRULK_CONTROL (patchNameLabel)
        BRULK_CONTROL (sub1TitleLabel) BRULK_CONTROL (sub2TitleLabel)
        BRULK_CONTROL (sub1WaveLabel) BRULK_CONTROL (sub2WaveLabel)
        BRULK_CONTROL (osc1OctaveLabel) BRULK_CONTROL (osc1OctaveSlider)
        BRULK_CONTROL (osc1SemitoneLabel) BRULK_CONTROL (osc1SemitoneSlider)
        BRULK_CONTROL (osc1FineLabel) BRULK_CONTROL (osc1FineSlider)
        BRULK_CONTROL (osc1PulseWidthLabel) BRULK_CONTROL (osc1PulseWidthSlider)
        BRULK_CONTROL (osc1LevelLabel) BRULK_CONTROL (osc1LevelSlider)
        BRULK_CONTROL (osc2OctaveLabel) BRULK_CONTROL (osc2OctaveSlider)
        BRULK_CONTROL (osc2SemitoneLabel) BRULK_CONTROL (osc2SemitoneSlider)
        BRULK_CONTROL (osc2FineLabel) BRULK_CONTROL (osc2FineSlider)
        BRULK_CONTROL (osc2PulseWidthLabel) BRULK_CONTROL (osc2PulseWidthSlider)
        BRULK_CONTROL (osc2LevelLabel) BRULK_CONTROL (osc2LevelSlider)
        BRULK_CONTROL (sub1LevelLabel) BRULK_CONTROL (sub1LevelSlider)
        BRULK_CONTROL (sub2LevelLabel) BRULK_CONTROL (sub2LevelSlider)
        BRULK_CONTROL (mixOsc1Label) BRULK_CONTROL (mixOsc1Slider)
        BRULK_CONTROL (mixOsc2Label) BRULK_CONTROL (mixOsc2Slider)
        BRULK_CONTROL (mixSub1Label) BRULK_CONTROL (mixSub1Slider)
        BRULK_CONTROL (mixSub2Label) BRULK_CONTROL (mixSub2Slider)
        BRULK_CONTROL (mixNoiseLabel) BRULK_CONTROL (mixNoiseSlider)
        BRULK_CONTROL (masterLabel) BRULK_CONTROL (masterSlider)
        BRULK_CONTROL (noiseToneLabel) BRULK_CONTROL (noiseToneSlider)
        BRULK_CONTROL (filterTypeLabel)
        BRULK_CONTROL (cutoffLabel) BRULK_CONTROL (cutoffSlider)
        BRULK_CONTROL (resonanceLabel) BRULK_CONTROL (resonanceSlider)
        BRULK_CONTROL (driveLabel) BRULK_CONTROL (driveSlider)
        BRULK_CONTROL (keyTrackLabel) BRULK_CONTROL (keyTrackSlider)
        BRULK_CONTROL (attackLabel) BRULK_CONTROL (attackSlider)
        BRULK_CONTROL (decayLabel) BRULK_CONTROL (decaySlider)
        BRULK_CONTROL (sustainLabel) BRULK_CONTROL (sustainSlider)
        BRULK_CONTROL (releaseLabel) BRULK_CONTROL (releaseSlider)
        BRULK_CONTROL (glideTimeLabel) BRULK_CONTROL (glideTimeSlider)
        BRULK_CONTROL (voiceModeLabel) BRULK_CONTROL (voiceModeBox)
        BRULK_CONTROL (voiceCountLabel) BRULK_CONTROL (voiceCountSlider)
        BRULK_CONTROL (legatoLabel) BRULK_CONTROL (legatoButton)
        BRULK_CONTROL (lfoRateLabel) BRULK_CONTROL (lfoRateSlider)
        BRULK_CONTROL (lfoAmountLabel) BRULK_CONTROL (lfoAmountSlider)
        BRULK_CONTROL (lfoDest1Label) BRULK_CONTROL (lfoDest1Box)
        BRULK_CONTROL (lfoDest2Label) BRULK_CONTROL (lfoDest2Box)
        BRULK_CONTROL (brulkAmountLabel) BRULK_CONTROL (brulkAmountSlider)
        BRULK_CONTROL (subGrindLabel) BRULK_CONTROL (subGrindSlider)
        BRULK_CONTROL (subLockLabel) BRULK_CONTROL (subLockButton)
        BRULK_CONTROL (driftLabel) BRULK_CONTROL (driftSlider)
        BRULK_CONTROL (biteLabel) BRULK_CONTROL (biteSlider)
        BRULK_CONTROL (rustModeLabel) BRULK_CONTROL (rustModeBox)
#undef BRULK_CONTROL
        return all;
    }

    template <typename ControlType>
    ControlType& control (const std::string& member) const
    {
        auto* found = dynamic_cast<ControlType*> (controls().at (member));
        if (found == nullptr)
            throw std::logic_error (member + " is not of the asked kind");
        return *found;
    }

    juce::Slider& slider (const std::string& member) const { return control<juce::Slider> (member); }

    juce::OwnedArray<WaveformButton>& waveButtons (const std::string& member) const
    {
        const std::map<std::string, juce::OwnedArray<WaveformButton>*> rows {
            { "osc1WaveButtons", &editor.osc1WaveButtons }, { "osc2WaveButtons", &editor.osc2WaveButtons },
            { "sub1WaveButtons", &editor.sub1WaveButtons }, { "sub2WaveButtons", &editor.sub2WaveButtons },
            { "lfoWaveButtons", &editor.lfoWaveButtons }
        };
        return *rows.at (member);
    }

    std::map<std::string, juce::Rectangle<int>> sectionAreas() const
    {
        return { { "osc1Area", editor.osc1Area }, { "osc2Area", editor.osc2Area },
                 { "mixerArea", editor.mixerArea }, { "filterArea", editor.filterArea },
                 { "envelopeArea", editor.envelopeArea }, { "lfoArea", editor.lfoArea },
                 { "glideArea", editor.glideArea }, { "voiceArea", editor.voiceArea },
                 { "brulkArea", editor.brulkArea } };
    }

    void drawSection (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title) const
    {
        editor.drawSection (g, area, title);
    }

    const BrulkLookAndFeel& lookAndFeel() const { return editor.lookAndFeel; }

    juce::Timer& timer() const { return editor; }

    // One tick of the editor's timer, as the message loop would deliver it.
    void tick() const { timer().timerCallback(); }

    Editor& editor;
};

// The position of the row's button that is on, -1 when none is, -2 when more than one is.
inline int selectedIn (const EditorProbe& probe, const std::string& row)
{
    int selected = -1;
    const auto& buttons = probe.waveButtons (row);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
            selected = selected == -1 ? i : -2;
    return selected;
}

// Mouse gestures delivered straight to a component, at its centre.
inline juce::MouseEvent mouseEventOn (juce::Component& component, int numberOfClicks)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, numberOfClicks, false };
}

inline void click (juce::Component& component)
{
    const auto event = mouseEventOn (component, 1);
    component.mouseDown (event);
    component.mouseUp (event);
}

inline void doubleClick (juce::Component& component)
{
    component.mouseDoubleClick (mouseEventOn (component, 2));
}
