#pragma once

#include "PlayerParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CurrentSound;

// What the bar says of the devices: the audio device and its rate, or that there is none (no
// name), and how many MIDI inputs are open.
juce::String deviceStatus (const juce::String& audioDevice, double sampleRate, int openMidiInputs);

// The bar above the editor: the sound (the Presets menu, Load... and Save... of patch files, and
// the sound's name), what the instrument plays through, a notice when there is something to tell,
// the window's zoom, and the button that opens the device settings. Its parts can be found by their
// component IDs: "presets", "load", "save", "sound_name", "status", "notice", "zoom", "settings".
class PlayerBar : public juce::Component,
                  private juce::ChangeListener
{
public:
    static constexpr int height = 34;

    PlayerBar (PlayerParts& player, CurrentSound& sound);
    ~PlayerBar() override;

    // Shown beside the devices' status until replaced; an empty text hides it. The notice may be cut
    // short there: a click on it shows it whole, with the details if there are any, and it goes to
    // standard error too.
    void showNotice (const juce::String& text, const juce::String& details = {});

    // Opens the Presets menu inside the window, as its button does.
    void showPresetMenu();

    // Loads a patch as the menu and Load... do: what went wrong is told in the notice.
    void loadPatch (const juce::File& patch);

    // The zoom step chosen, and the largest scale at which the window fits its screen: larger steps
    // cannot be chosen, and where the window is drawn smaller than its step, the box says how large.
    void showZoom (int step, float fittingScale);

    // Called with the step the player chose.
    std::function<void (int step)> onZoomChosen;

    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void showDeviceStatus();
    void chooseFileToLoad();
    void chooseFileToSave();
    void savePatch (juce::File patch);
    void tryToTell (const std::function<void()>& action);
    void tell (const juce::String& problem);

    PlayerParts& player;
    CurrentSound& sound;
    juce::TextButton presetsButton { "Presets" };
    juce::TextButton loadButton { "Load..." };
    juce::TextButton saveButton { "Save..." };
    juce::Label soundName;
    juce::Label status;
    juce::Label notice;
    juce::ComboBox zoomBox;
    juce::TextButton settingsButton { "Settings..." };
    std::unique_ptr<juce::FileChooser> chooser;
    juce::File loadFolder;
    juce::String noticeInFull;  // what a click on the notice shows
    juce::String toldProblem;   // the notice of the last load or save that failed
};
