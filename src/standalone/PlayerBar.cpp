/*
 * Lays out the bar's controls: buttons for presets, loading and saving, the current sound's name,
 * a line of device status, a notice of problems, the zoom box and the settings button. It listens
 * to the device manager and to CurrentSound, and refreshes the status line or the name when either
 * broadcasts. Loads and saves go through asynchronous file choosers and then tryToTell, which
 * turns a UserError into the notice and clears a notice it put there once an action succeeds.
 * Clicking the notice opens its full text in an alert. A chosen zoom step goes out through
 * onZoomChosen, and showZoom is how the bar learns which steps fit.
 */
#include "PlayerBar.h"

#include "BrulkLookAndFeel.h"
#include "CurrentSound.h"
#include "Palette.h"
#include "PresetMenu.h"
#include "Terminal.h"
#include "UserError.h"
#include "UserPatches.h"
#include "WindowZoom.h"

namespace
{
constexpr float textHeight = 14.0f;
constexpr int gap = 6;
constexpr int presetsButtonWidth = 80, fileButtonWidth = 70, soundNameWidth = 230;
constexpr int zoomBoxWidth = 84, settingsButtonWidth = 100;
// With a notice, the status keeps this share of the room and the notice, squeezed at most this far, the rest.
constexpr float statusShareBesideNotice = 0.4f;
// Both the sound name and the notice use this: a Label squeezes its text down to this share of its
// width before cutting it short.
constexpr float noticeMinimumScale = 0.7f;

const juce::String tooLargeForScreen { "needs a larger screen" };

// A message of the patch library, as the first words of a line in the bar.
juce::String sentence (const juce::String& message)
{
    // Upper-cases only the first character, so "cannot write patch x" becomes "Cannot write patch
    // x"; an empty message stays empty.
    return message.substring (0, 1).toUpperCase() + message.substring (1);
}
} // namespace

juce::String deviceStatus (const juce::String& audioDevice, double sampleRate, int openMidiInputs)
{
    // A device named "Speakers" at 48000.0 Hz with two inputs enabled gives "Audio: Speakers at
    // 48000 Hz  |  2 MIDI inputs".
    const auto audio = audioDevice.isNotEmpty()
                           ? "Audio: " + audioDevice + " at " + juce::String (juce::roundToInt (sampleRate)) + " Hz"
                           : juce::String ("No audio device is available: choose one in Settings");

    const auto midi = openMidiInputs == 0 ? juce::String ("no MIDI input")
                                          : juce::String (openMidiInputs) + (openMidiInputs == 1 ? " MIDI input" : " MIDI inputs");

    return audio + "  |  " + midi;
}

PlayerBar::PlayerBar (PlayerParts& playerToShow, CurrentSound& soundToShow)
    : player (playerToShow), sound (soundToShow)
{
    for (auto* label : { &soundName, &status, &notice })
        label->setFont (makeFont (textHeight));

    soundName.setJustificationType (juce::Justification::centred);
    soundName.setColour (juce::Label::textColourId, Palette::lightText);
    soundName.setColour (juce::Label::backgroundColourId, Palette::badge);
    soundName.setColour (juce::Label::outlineColourId, Palette::warmEdge);
    soundName.setMinimumHorizontalScale (noticeMinimumScale);
    soundName.setText (sound.shownName(), juce::dontSendNotification);

    notice.setColour (juce::Label::textColourId, Palette::orange);
    notice.setMinimumHorizontalScale (noticeMinimumScale);
    notice.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The bar hears the notice's mouse events so that mouseUp can open the full text.
    notice.addMouseListener (this, false);

    presetsButton.onClick = [this] { showPresetMenu(); };
    loadButton.onClick = [this] { chooseFileToLoad(); };
    saveButton.onClick = [this] { chooseFileToSave(); };
    settingsButton.onClick = [this] { player.showDeviceSettings(); };

    for (const auto step : WindowZoom::steps)
        zoomBox.addItem (WindowZoom::textOf (step), step);

    zoomBox.onChange = [this]
    {
        // An id of 0 means no item is chosen and is never passed on.
        if (const auto step = zoomBox.getSelectedId(); step != 0 && onZoomChosen != nullptr)
            onZoomChosen (step);
    };

    for (auto [control, id] : { std::pair<juce::Component*, const char*> { &presetsButton, "presets" }, { &loadButton, "load" },
                                { &saveButton, "save" }, { &soundName, "sound_name" }, { &status, "status" },
                                { &notice, "notice" }, { &zoomBox, "zoom" }, { &settingsButton, "settings" } })
    {
        control->setComponentID (id);
        addAndMakeVisible (control);
    }

    player.devices.addChangeListener (this);
    sound.addChangeListener (this);
    // Shown at once, without waiting for the first change message.
    showDeviceStatus();
}

PlayerBar::~PlayerBar()
{
    sound.removeChangeListener (this);
    player.devices.removeChangeListener (this);
}

void PlayerBar::showNotice (const juce::String& text, const juce::String& details)
{
    // The short text goes in the bar and the text with details goes in the alert. An empty text
    // clears the notice. resized follows because the status's width depends on whether a notice
    // shows.
    noticeInFull = details.isNotEmpty() ? text + "\n\n" + sentence (details) : text;
    notice.setText (text, juce::dontSendNotification);
    tellOnTerminal (text);
    tellOnTerminal (details);
    resized();
}

void PlayerBar::mouseUp (const juce::MouseEvent& event)
{
    // Only a click on a notice that has text opens the alert.
    if (event.eventComponent != &notice || notice.getText().isEmpty())
        return;

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (JucePlugin_Name)
                                      .withMessage (noticeInFull)
                                      .withButton ("OK")
                                      .withAssociatedComponent (this),
                                  nullptr);
}

// Inside the window, in its look and at its scale.
void PlayerBar::showPresetMenu()
{
    // A patch chosen in the menu goes through loadPatch, so a failed load shows as a notice.
    auto menu = makePresetMenu (sound, userPatchesFolder(), [this] (const juce::File& patch) { loadPatch (patch); });
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (presetsButton).withParentComponent (getParentComponent()));
}

void PlayerBar::loadPatch (const juce::File& patch)
{
    tryToTell ([&] { sound.load (patch); });
}

// A step that does not fit is greyed out and says why.
void PlayerBar::showZoom (int step, float fittingScale)
{
    for (const auto each : WindowZoom::steps)
    {
        const auto fits = WindowZoom::fits (each, fittingScale);
        zoomBox.setItemEnabled (each, fits);
        zoomBox.changeItemText (each, fits ? WindowZoom::textOf (each) : WindowZoom::textOf (each) + " (" + tooLargeForScreen + ")");
    }

    // A step that does not fit selects no item. The box instead shows the scale actually used, in
    // percent: a shown scale of 0.85 is given as textOf (85).
    if (WindowZoom::fits (step, fittingScale))
        zoomBox.setSelectedId (step, juce::dontSendNotification);
    else
        zoomBox.setText (WindowZoom::textOf (juce::roundToInt (WindowZoom::shownScale (step, fittingScale) * 100.0f)),
                         juce::dontSendNotification);
}

void PlayerBar::resized()
{
    auto bar = getLocalBounds().reduced (8, 4);

    for (auto [control, width] : { std::pair<juce::Component*, int> { &presetsButton, presetsButtonWidth },
                                   { &loadButton, fileButtonWidth }, { &saveButton, fileButtonWidth },
                                   { &soundName, soundNameWidth } })
    {
        control->setBounds (bar.removeFromLeft (width));
        bar.removeFromLeft (gap);
    }

    settingsButton.setBounds (bar.removeFromRight (settingsButtonWidth));
    bar.removeFromRight (gap);
    zoomBox.setBounds (bar.removeFromRight (zoomBoxWidth));
    bar.removeFromRight (gap);

    // With a notice the status keeps 40%: of 500 pixels left, 200 go to the status and 300 to the
    // notice.
    const auto statusWidth = notice.getText().isEmpty() ? bar.getWidth()
                                                        : juce::roundToInt ((float) bar.getWidth() * statusShareBesideNotice);
    status.setBounds (bar.removeFromLeft (statusWidth));
    notice.setBounds (bar);
}

void PlayerBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Any other source is the device manager.
    if (source == &sound)
        soundName.setText (sound.shownName(), juce::dontSendNotification);
    else
        showDeviceStatus();
}

void PlayerBar::showDeviceStatus()
{
    int openMidiInputs = 0;

    // Counts inputs that are both listed and enabled; an enabled input that is unplugged is not
    // listed, so it is not counted.
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        openMidiInputs += player.devices.isMidiInputDeviceEnabled (input.identifier) ? 1 : 0;

    auto* audio = player.devices.getCurrentAudioDevice();
    status.setText (deviceStatus (audio != nullptr ? audio->getName() : juce::String(),
                                  audio != nullptr ? audio->getCurrentSampleRate() : 0.0, openMidiInputs),
                    juce::dontSendNotification);
}

// At first in the patches folder, then in the folder of the last patch chosen.
void PlayerBar::chooseFileToLoad()
{
    // Empty at first, and false too for a folder deleted since; both fall back to the patches
    // folder.
    if (! loadFolder.isDirectory())
    {
        loadFolder = userPatchesFolder();
        loadFolder.createDirectory();
    }

    // Kept as a member because launchAsync returns at once and the chooser must live until the
    // callback runs; a new chooser replaces any earlier one.
    chooser = std::make_unique<juce::FileChooser> ("Load a patch", loadFolder, patchFilePatterns);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& chosen)
                          {
                              // An empty result is a cancelled dialog.
                              if (chosen.getResult() == juce::File())
                                  return;

                              loadFolder = chosen.getResult().getParentDirectory();
                              loadPatch (chosen.getResult());
                          });
}

void PlayerBar::chooseFileToSave()
{
    const auto folder = userPatchesFolder();
    folder.createDirectory();
    // The suggestion comes from the sound's name and file.
    chooser = std::make_unique<juce::FileChooser> ("Save the patch", suggestedPatchFile (folder, sound.name(), sound.file()), "*" + patchExtension);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [this] (const juce::FileChooser& chosen)
                          {
                              if (chosen.getResult() != juce::File())
                                  savePatch (chosen.getResult());
                          });
}

// A name typed without an extension is given the patch files' one, but never over another file.
void PlayerBar::savePatch (juce::File patch)
{
    // The chooser's overwrite warning covered the name as typed, not the name with the extension
    // added, so that file is checked here and the save is refused if it exists.
    if (patch.getFileExtension().isEmpty())
    {
        patch = patch.withFileExtension (patchExtension);

        if (patch.exists())
            return tell ("Not saved: " + patch.getFileName() + " exists already (choose it by that name to replace it)");
    }

    tryToTell ([&] { sound.save (patch); });
}

// What went wrong replaces the notice, and is gone once a load or save succeeds; a notice of
// something else stays.
void PlayerBar::tryToTell (const std::function<void()>& action)
{
    try
    {
        action();

        // Compared by text. A notice shown with other words is not the told problem, so it stays.
        if (notice.getText() == toldProblem)
            showNotice ({});
    }
    catch (const UserError& error)
    {
        // load and save throw before the name changes, so the name shown stays right and only the
        // notice changes.
        tell (sentence (messageOf (error)));
    }
}

void PlayerBar::tell (const juce::String& problem)
{
    // Remembered so that tryToTell can recognise this notice and clear it after a later success.
    toldProblem = problem;
    showNotice (problem);
}
