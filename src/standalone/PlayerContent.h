#pragma once

#include "BrulkLookAndFeel.h"
#include "KeyboardStrip.h"
#include "PlayerBar.h"

// The window's content at its own size: the bar above the instrument's editor and the keyboard
// strip below it, in the instrument's look. The strip shows what the MIDI inputs play.
class PlayerContent : public juce::Component
{
public:
    PlayerContent (PlayerParts& player, CurrentSound& sound);
    ~PlayerContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    BrulkLookAndFeel lookAndFeel;
    PlayerBar bar;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    KeyboardStrip keys;

private:
    juce::AudioDeviceManager& devices;
};
