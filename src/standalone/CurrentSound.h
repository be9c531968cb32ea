#pragma once

#include "PluginProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>

struct FactoryPreset;

// The sound the application plays and what it is called: a factory preset's name, a patch file's
// name, or "Init Patch" with every parameter at its default; "(changed)" follows the name once any
// parameter moves after the sound was chosen, loaded or saved. A sound from a patch file knows its
// file, so that it is never taken for a factory preset of the same name. The name and the file are
// kept in the settings, beside the sound the framework's player keeps there, so that the next start
// shows them again.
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

    // The patch file the sound was loaded from or saved to; none for a factory preset or Init Patch.
    const juce::File& file() const { return soundFile; }

    // The name, with "(changed)" after it when the sound was changed.
    juce::String shownName() const;

    // Whether this is the factory preset (or Init Patch) of that name, unchanged.
    bool isPreset (const juce::String& presetName) const;

    // Whether this is the sound of that patch file, unchanged.
    bool isPatch (const juce::File& patch) const;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void handleAsyncUpdate() override;

    // Runs a change of the whole sound, whose parameter changes are no player's changes.
    void replaceSound (const std::function<void()>& change, const juce::String& newName, const juce::File& newFile = {});
    void markChanged();
    void rename (const juce::String& newName, bool isChanged, const juce::File& newFile);

    BrulkBassAudioProcessor& processor;
    juce::PropertySet& settings;
    juce::String soundName;
    juce::File soundFile;
    bool changed = false;
    std::atomic<bool> replacing { false };
};
