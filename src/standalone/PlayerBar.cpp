#include "PlayerBar.h"

#include "BrulkLookAndFeel.h"
#include "FrameworkPlayer.h"
#include "Palette.h"

namespace
{
constexpr float textHeight = 14.0f;
constexpr int settingsButtonWidth = 100;
// With a notice, the status keeps this share of the room and the notice, squeezed at most this far, the rest.
constexpr float statusShareBesideNotice = 0.4f;
constexpr float noticeMinimumScale = 0.7f;
} // namespace

juce::String deviceStatus (const juce::String& audioDevice, double sampleRate, int openMidiInputs)
{
    const auto audio = audioDevice.isNotEmpty()
                           ? "Audio: " + audioDevice + " at " + juce::String (juce::roundToInt (sampleRate)) + " Hz"
                           : juce::String ("No audio device is available: choose one in Settings");

    const auto midi = openMidiInputs == 0 ? juce::String ("no MIDI input")
                                          : juce::String (openMidiInputs) + (openMidiInputs == 1 ? " MIDI input" : " MIDI inputs");

    return audio + "  |  " + midi;
}

PlayerBar::PlayerBar (juce::StandalonePluginHolder& playerToShow) : player (playerToShow)
{
    for (auto* label : { &status, &notice })
    {
        label->setFont (makeFont (textHeight));
        addAndMakeVisible (label);
    }

    notice.setColour (juce::Label::textColourId, Palette::orange);
    notice.setMinimumHorizontalScale (noticeMinimumScale);

    settingsButton.onClick = [this] { player.showAudioSettingsDialog(); };
    addAndMakeVisible (settingsButton);

    player.deviceManager.addChangeListener (this);
    showDeviceStatus();
}

PlayerBar::~PlayerBar()
{
    player.deviceManager.removeChangeListener (this);
}

void PlayerBar::showNotice (const juce::String& text)
{
    notice.setText (text, juce::dontSendNotification);
    resized();
}

void PlayerBar::resized()
{
    auto bar = getLocalBounds().reduced (8, 4);
    settingsButton.setBounds (bar.removeFromRight (settingsButtonWidth));

    const auto statusWidth = notice.getText().isEmpty() ? bar.getWidth()
                                                        : juce::roundToInt ((float) bar.getWidth() * statusShareBesideNotice);
    status.setBounds (bar.removeFromLeft (statusWidth));
    notice.setBounds (bar);
}

void PlayerBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showDeviceStatus();
}

void PlayerBar::showDeviceStatus()
{
    int openMidiInputs = 0;

    for (const auto& input : juce::MidiInput::getAvailableDevices())
        openMidiInputs += player.deviceManager.isMidiInputDeviceEnabled (input.identifier) ? 1 : 0;

    auto* audio = player.deviceManager.getCurrentAudioDevice();
    status.setText (deviceStatus (audio != nullptr ? audio->getName() : juce::String(),
                                  audio != nullptr ? audio->getCurrentSampleRate() : 0.0, openMidiInputs),
                    juce::dontSendNotification);
}
