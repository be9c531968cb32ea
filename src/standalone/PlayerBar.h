#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
class StandalonePluginHolder;
}

// What the bar says of the devices: the audio device and its rate, or that there is none (no
// name), and how many MIDI inputs are open.
juce::String deviceStatus (const juce::String& audioDevice, double sampleRate, int openMidiInputs);

// The bar above the editor: what the instrument plays through, a notice when there is something
// to tell, and the button that opens the device settings.
class PlayerBar : public juce::Component,
                  private juce::ChangeListener
{
public:
    static constexpr int height = 34;

    explicit PlayerBar (juce::StandalonePluginHolder& player);
    ~PlayerBar() override;

    // Shown beside the devices' status until replaced; an empty text hides it.
    void showNotice (const juce::String& text);

    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showDeviceStatus();

    juce::StandalonePluginHolder& player;
    juce::Label status;
    juce::Label notice;
    juce::TextButton settingsButton { "Settings..." };
};
