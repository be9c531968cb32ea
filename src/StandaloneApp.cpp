/*
 * Runs the processor as an application of its own. StandaloneApp points the settings storage at a
 * file, creates the framework's StandalonePluginHolder, and shows it in a PlayerWindow whose
 * PlayerContent puts a status bar above the processor's editor. The bar listens to the device
 * manager and rewrites its text through deviceStatus whenever the devices change. Signals only set
 * a flag, which a timer polls on the message thread before calling systemRequestedQuit; that call
 * closes open dialogs first. Shutdown saves the plug-in state, destroys the window before the
 * player, then writes the settings.
 */
#include "StandaloneApp.h"

#include "BrulkLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <csignal>

// For example, ("Card", 44100.4, 1) gives "Audio: Card at 44100 Hz  |  1 MIDI input". An empty
// name gives the no-device text whatever the rate.
juce::String deviceStatus (const juce::String& audioDevice, double sampleRate, int openMidiInputs)
{
    const auto audio = audioDevice.isNotEmpty()
                           ? "Audio: " + audioDevice + " at " + juce::String (juce::roundToInt (sampleRate)) + " Hz"
                           : juce::String ("No audio device is available: choose one in Settings");

    // Zero reads "no MIDI input", one takes the singular, and any other count takes the plural.
    const auto midi = openMidiInputs == 0 ? juce::String ("no MIDI input")
                                          : juce::String (openMidiInputs) + (openMidiInputs == 1 ? " MIDI input" : " MIDI inputs");

    return audio + "  |  " + midi;
}

namespace
{
const juce::String applicationName { "Brulk Bass" };
constexpr int barHeight = 34;

// The bar above the editor and the editor itself.
class PlayerContent : public juce::Component,
                      private juce::ChangeListener
{
public:
    // The editor's initialiser reads player, so player must stay declared before editor.
    explicit PlayerContent (juce::StandalonePluginHolder& playerToShow)
        : player (playerToShow),
          editor (player.processor->createEditorIfNeeded())
    {
        setLookAndFeel (&lookAndFeel);

        status.setFont (makeFont (14.0f));
        addAndMakeVisible (status);

        settingsButton.onClick = [this] { player.showAudioSettingsDialog(); };
        addAndMakeVisible (settingsButton);

        addAndMakeVisible (editor.get());
        // The window takes this size, because PlayerWindow adopts the content with resizing to
        // fit.
        setSize (editor->getWidth(), barHeight + editor->getHeight());

        player.deviceManager.addChangeListener (this);
        showDeviceStatus();
    }

    ~PlayerContent() override
    {
        player.deviceManager.removeChangeListener (this);
        // The look-and-feel member is destroyed after this body, so the component must stop
        // referring to it first.
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    }

    void resized() override
    {
        auto area = getLocalBounds();
        // For a 600-pixel-wide editor, the bar is 584 by 26: the button takes its right 100 pixels
        // and the label the remaining 484.
        auto bar = area.removeFromTop (barHeight).reduced (8, 4);
        settingsButton.setBounds (bar.removeFromRight (100));
        status.setBounds (bar);
        editor->setBounds (area);
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { showDeviceStatus(); }

    void showDeviceStatus()
    {
        int openMidiInputs = 0;

        // Only inputs the device manager has enabled are counted, out of all the available
        // devices.
        for (const auto& input : juce::MidiInput::getAvailableDevices())
            openMidiInputs += player.deviceManager.isMidiInputDeviceEnabled (input.identifier) ? 1 : 0;

        auto* audio = player.deviceManager.getCurrentAudioDevice();
        status.setText (deviceStatus (audio != nullptr ? audio->getName() : juce::String(),
                                      audio != nullptr ? audio->getCurrentSampleRate() : 0.0, openMidiInputs),
                        juce::dontSendNotification);
    }

    juce::StandalonePluginHolder& player;
    BrulkLookAndFeel lookAndFeel;
    juce::Label status;
    juce::TextButton settingsButton { "Settings..." };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class PlayerWindow : public juce::DocumentWindow
{
public:
    explicit PlayerWindow (juce::StandalonePluginHolder& player)
        : DocumentWindow (applicationName, juce::Colours::black, DocumentWindow::closeButton | DocumentWindow::minimiseButton)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (new PlayerContent (player), true);
        setResizable (false, false);
        centreWithSize (getWidth(), getHeight());
    }

    // Closing goes through the same path as other quit requests, so an open settings dialog is
    // dismissed first.
    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

// A volatile sig_atomic_t is the type the C standard lets a signal handler write.
volatile std::sig_atomic_t terminationRequested = 0;

void requestTermination (int) { terminationRequested = 1; }

class StandaloneApp : public juce::JUCEApplication,
                      private juce::Timer
{
public:
    const juce::String getApplicationName() override { return applicationName; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // The framework's own choice of place for a standalone plug-in's settings on Linux.
        juce::PropertiesFile::Options options;
        options.applicationName = applicationName;
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        options.osxLibrarySubFolder = "Application Support";
        settings.setStorageParameters (options);

        // The holder does not own the settings object, and it opens MIDI inputs automatically.
        player = std::make_unique<juce::StandalonePluginHolder> (settings.getUserSettings(), false, juce::String(),
                                                                 nullptr, juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
                                                                 true);
        window = std::make_unique<PlayerWindow> (*player);
        window->setVisible (true);

        // A signal only raises the flag; the quit itself happens here on the message thread.
        std::signal (SIGTERM, requestTermination);
        std::signal (SIGINT, requestTermination);
        // The flag is checked every 100 ms, so a signal leads to a quit within about that time.
        startTimer (100);
    }

    void shutdown() override
    {
        stopTimer();
        // Saved while the player still exists, into the settings written below.
        player->savePluginState();
        // The window goes first, because its content holds a reference to the player and shows the
        // processor's editor.
        window = nullptr;
        player = nullptr;
        settings.saveIfNeeded();
    }

    // While a dialog is still open, the request repeats every 100 ms until none remains.
    void systemRequestedQuit() override
    {
        // An open dialog (the device settings) closes first, then the application quits.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] { juce::JUCEApplication::getInstance()->systemRequestedQuit(); });
        else
            quit();
    }

    void anotherInstanceStarted (const juce::String&) override {}

private:
    void timerCallback() override
    {
        if (terminationRequested != 0)
        {
            // Stopped so that later ticks do not start a second quit.
            stopTimer();
            systemRequestedQuit();
        }
    }

    juce::ApplicationProperties settings;
    std::unique_ptr<juce::StandalonePluginHolder> player;
    std::unique_ptr<PlayerWindow> window;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (StandaloneApp)
