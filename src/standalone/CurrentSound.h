#pragma once

#include "PluginProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>

struct FactoryPreset;

// The sound the application plays and what it is called: a factory preset's name, a patch file's
// name, or "Init Patch" with every parameter at its default; "(changed)" follows the name once any
// parameter moves after the sound was chosen, loaded or saved. The name is kept in the settings,
// beside the sound the framework's player keeps there, so that the next start shows it again.
//
// It tells its listeners, on the message thread, whenever what shownName() says changes.
class CurrentSound : public juce::ChangeBroadcaster,
                     private juce::AudioProcessorListener,
                     private juce::AsyncUpdater
{
public:
    static const juce::String initName;

    CurrentSound (BrulkBassAudioProcessor& processor, juce::PropertySet& settings);
    ~CurrentSound() override;

    void chooseInit();
    void choosePreset (const FactoryPreset& preset);

    // Each throws a UserError saying why it could not, and leaves the sound and its name as they were.
    void load (const juce::File& patch);
    void save (const juce::File& patch);

    const juce::String& name() const { return soundName; }

    // The name, with "(changed)" after it when the sound was changed.
    juce::String shownName() const;

    // Whether this is the sound of that name, unchanged.
    bool is (const juce::String& other) const;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void handleAsyncUpdate() override;

    // Runs a change of the whole sound, whose parameter changes are no player's changes.
    void replaceSound (const std::function<void()>& change, const juce::String& newName);
    void markChanged();
    void rename (const juce::String& newName, bool isChanged);

    BrulkBassAudioProcessor& processor;
    juce::PropertySet& settings;
    juce::String soundName;
    bool changed = false;
    std::atomic<bool> replacing { false };
};
