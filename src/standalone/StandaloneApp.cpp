#include "StandaloneApp.h"

#include "CommandLine.h"
#include "CurrentSound.h"
#include "FactoryPresets.h"
#include "FrameworkPlayer.h"
#include "PlayerWindow.h"
#include "SettingsStore.h"
#include "Terminal.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t terminationRequested = 0;

void requestTermination (int) { terminationRequested = 1; }

class StandaloneApp : public juce::JUCEApplication,
                      private juce::ChangeListener,
                      private juce::Timer
{
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // A signal only raises the flag; the quit itself happens here on the message thread.
        std::signal (SIGTERM, requestTermination);
        std::signal (SIGINT, requestTermination);
        startTimer (100);

        settings = std::make_unique<SettingsStore> (SettingsStore::defaultFile());

        // The store gives the player only values it has checked, and keeps them itself.
        player = std::make_unique<juce::StandalonePluginHolder> (&settings->values(), false, juce::String(), nullptr,
                                                                 juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
                                                                 true);
        auto& processor = dynamic_cast<BrulkBassAudioProcessor&> (*player->processor);
        parts = std::make_unique<PlayerParts> (PlayerParts { processor, player->deviceManager, player->player.getMidiMessageCollector(),
                                                             [this] { player->showAudioSettingsDialog(); } });
        sound = std::make_unique<CurrentSound> (processor, settings->values());
        sound->addChangeListener (this);

        window = std::make_unique<PlayerWindow> (*parts, *sound, settings->values());
        window->bar().showNotice (settings->notice(), settings->report());
        startWithSoundAsked();
        window->setVisible (true);
    }

    void shutdown() override
    {
        stopTimer();
        player->savePluginState();
        window = nullptr;
        sound->removeChangeListener (this);
        sound = nullptr;
        parts = nullptr;
        player = nullptr;

        if (! settings->saveIfNeeded())
            tellOnTerminal ("the settings could not be saved in " + SettingsStore::defaultFile().getFullPathName());
    }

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
    // The sound the command line asks for, which the entry point found before the application
    // started. A patch that cannot be read now is told of in the bar, as any other.
    void startWithSoundAsked()
    {
        const auto options = readCommandLine (getCommandLineParameterArray(), juce::File::getCurrentWorkingDirectory());

        if (options.preset.has_value())
            sound->choosePreset (findFactoryPreset (*options.preset));
        else if (options.patch.has_value())
            window->bar().loadPatch (*options.patch);
    }

    // A new sound is kept in the settings at once, with its name.
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        player->savePluginState();
    }

    void timerCallback() override
    {
        if (terminationRequested != 0)
        {
            stopTimer();
            systemRequestedQuit();
        }
    }

    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<juce::StandalonePluginHolder> player;
    std::unique_ptr<PlayerParts> parts;
    std::unique_ptr<CurrentSound> sound;
    std::unique_ptr<PlayerWindow> window;
};
} // namespace

juce::JUCEApplicationBase* createStandaloneApp()
{
    return new StandaloneApp();
}
