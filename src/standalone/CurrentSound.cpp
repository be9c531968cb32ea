/*
 * Keeps the name and file of the sound the processor plays, and whether it has been changed since,
 * in step with the settings. Each change of the whole sound goes through replaceSound, which
 * raises replacing so that the parameter changes it causes are not taken as the player's. Every
 * other parameter change marks the sound changed: directly on the message thread, or through an
 * async update from another thread. After construction, rename is the one place the three fields
 * are set, written to the settings and announced to change listeners.
 */
#include "CurrentSound.h"

#include "FactoryPreset.h"
#include "PatchFile.h"
#include "SafeFileWrite.h"
#include "SettingsDocument.h"
#include "UserError.h"
#include "UserPatches.h"

namespace
{
const juce::String changedMark { " (changed)" };
} // namespace

const juce::String CurrentSound::initName { "Init Patch" };

CurrentSound::CurrentSound (BrulkBassAudioProcessor& processorToFollow, juce::PropertySet& settingsToKeep)
    : processor (processorToFollow), settings (settingsToKeep)
{
    // A sound kept by a version that kept no name has none.
    const auto restored = settings.containsKey (SettingNames::sound);
    // Without a kept sound the name falls back to Init Patch; a kept sound without a kept name
    // takes untitledSoundName.
    soundName = settings.getValue (SettingNames::soundName, restored ? untitledSoundName : initName);
    changed = settings.getBoolValue (SettingNames::soundChanged, false);

    // Only an absolute path is taken, so an empty or relative value leaves soundFile as the
    // default File, meaning no file.
    if (const auto path = settings.getValue (SettingNames::soundFile); juce::File::isAbsolutePath (path))
        soundFile = juce::File (path);
    processor.addListener (this);
}

CurrentSound::~CurrentSound()
{
    processor.removeListener (this);
    // Drops an update still pending from a change made on another thread, so that
    // handleAsyncUpdate does not run for an object being destroyed.
    cancelPendingUpdate();
}

void CurrentSound::chooseInit()
{
    replaceSound ([this]
    {
        // Each change is reported to listeners, but replacing keeps them from marking the sound
        // changed.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }, initName);
}

void CurrentSound::choosePreset (const FactoryPreset& preset)
{
    replaceSound ([&] { applyPatch (processor, *preset.patch); }, preset.name);
}

void CurrentSound::load (const juce::File& patch)
{
    // The state before loading. It is put back if the load throws, so that a half-applied patch
    // does not stay. The rethrow skips rename, which keeps the name and file as they were.
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    replaceSound ([&]
    {
        try
        {
            loadPatch (processor, patch);
        }
        catch (const UserError&)
        {
            processor.setStateInformation (before.getData(), (int) before.getSize());
            throw;
        }
    }, soundNameOf (patch), patch);
}

void CurrentSound::save (const juce::File& patch)
{
    // Both the folder and the write must succeed before rename; either failing throws with name
    // and file unchanged.
    if (! patch.getParentDirectory().createDirectory() || ! writeFileSafely (patch, patchDocument (processor)))
        throw UserError ("cannot write patch " + quoted (patch));

    // A saved sound is the unchanged sound of that file.
    rename (soundNameOf (patch), false, patch);
}

juce::String CurrentSound::shownName() const
{
    return changed ? soundName + changedMark : soundName;
}

bool CurrentSound::isPreset (const juce::String& presetName) const
{
    // A sound with a file never counts as a preset, even when it has a preset's name.
    return ! changed && soundFile == juce::File() && soundName == presetName;
}

bool CurrentSound::isPatch (const juce::File& patch) const
{
    return ! changed && soundFile == patch;
}

void CurrentSound::replaceSound (const std::function<void()>& change, const juce::String& newName, const juce::File& newFile)
{
    replacing = true;
    // The guard lowers the flag even when change throws, so the player's later changes are still
    // marked.
    const juce::ScopeGuard done { [this] { replacing = false; } };
    change();
    rename (newName, false, newFile);
}

void CurrentSound::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    if (replacing)
        return;

    // Off the message thread the mark waits for handleAsyncUpdate, so listeners and the settings
    // are reached only from the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        markChanged();
    else
        triggerAsyncUpdate();
}

void CurrentSound::handleAsyncUpdate()
{
    markChanged();
}

void CurrentSound::markChanged()
{
    // Only the first change renames and notifies; later ones find changed set and do nothing.
    if (! changed)
        rename (soundName, true, soundFile);
}

void CurrentSound::rename (const juce::String& newName, bool isChanged, const juce::File& newFile)
{
    soundName = newName;
    changed = isChanged;
    soundFile = newFile;
    settings.setValue (SettingNames::soundName, soundName);
    settings.setValue (SettingNames::soundChanged, changed);

    if (soundFile == juce::File())
        settings.removeValue (SettingNames::soundFile);
    else
        settings.setValue (SettingNames::soundFile, soundFile.getFullPathName());

    // Synchronous, so listeners see the new name before the caller goes on.
    sendSynchronousChangeMessage();
}
