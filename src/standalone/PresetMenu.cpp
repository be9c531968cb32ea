/*
 * Builds the Presets popup menu afresh on each call: Init, then the factory presets under category
 * headers, then the user's folder walked recursively into sub-menus. Each user patch is
 * trial-loaded into a separate processor to decide whether it gets the unreadable mark, so making
 * the menu reads every patch file.
 */
#include "PresetMenu.h"

#include "CurrentSound.h"
#include "FactoryPresets.h"
#include "PatchFile.h"
#include "UserError.h"
#include "UserPatches.h"

namespace
{
const juce::String userSection { "Your patches" };
const juce::String unreadableMark { " (cannot be read)" };

// The folder as people write it, with ~ for their home folder.
juce::String shortPath (const juce::File& folder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return folder.isAChildOf (home) ? "~/" + folder.getRelativePathFrom (home) : folder.getFullPathName();
}

juce::PopupMenu::Item soundItem (const juce::String& name, bool ticked, std::function<void()> choose)
{
    juce::PopupMenu::Item item (name);
    item.setTicked (ticked);
    item.setAction (std::move (choose));
    return item;
}

// A patch that does not load is still listed, marked, so that choosing it tells why in the bar.
bool canBeLoaded (const juce::File& patch, BrulkBassAudioProcessor& trial)
{
    try
    {
        // The patch goes into the throwaway processor, so testing it never changes the sound being
        // played; only a UserError marks it unreadable, and any other exception passes out of the
        // menu's making.
        loadPatch (trial, patch);
        return true;
    }
    catch (const UserError&)
    {
        return false;
    }
}

// Each sub-folder as a sub-menu, ticked when the sound's file is inside it.
void addPatches (juce::PopupMenu& menu, const PatchFolder& folder, CurrentSound& sound,
                 const std::function<void (const juce::File&)>& loadPatch, BrulkBassAudioProcessor& trial)
{
    for (const auto& subfolder : folder.subfolders)
    {
        juce::PopupMenu inside;
        addPatches (inside, subfolder, sound, loadPatch, trial);
        // The last argument ticks the sub-menu when the sound's file lies anywhere below it, so a
        // patch two folders deep ticks both levels on its way.
        menu.addSubMenu (subfolder.folder.getFileName(), inside, true, nullptr, sound.file().isAChildOf (subfolder.folder));
    }

    for (const auto& patch : folder.patches)
    {
        const auto name = canBeLoaded (patch, trial) ? soundNameOf (patch) : soundNameOf (patch) + unreadableMark;
        menu.addItem (soundItem (name, sound.isPatch (patch), [loadPatch, patch] { loadPatch (patch); }));
    }
}
} // namespace

juce::PopupMenu makePresetMenu (CurrentSound& sound, const juce::File& userFolder,
                                const std::function<void (const juce::File&)>& loadPatch)
{
    juce::PopupMenu menu;
    menu.addItem (soundItem (CurrentSound::initName, sound.isPreset (CurrentSound::initName), [&sound] { sound.chooseInit(); }));

    juce::String category;

    for (const auto& preset : factoryPresets())
    {
        // A header is added each time the category differs from the previous preset's: categories
        // A, A, B give two headers, and a category that came back later would get a second one.
        if (preset.category != category)
            menu.addSectionHeader (category = preset.category);

        menu.addItem (soundItem (preset.name, sound.isPreset (preset.name), [&sound, &preset] { sound.choosePreset (preset); }));
    }

    menu.addSectionHeader (userSection);
    const auto patches = findPatches (userFolder);
    // One trial processor is shared by every patch in the walk, and it goes away once the menu is
    // built.
    BrulkBassAudioProcessor trial;
    addPatches (menu, patches, sound, loadPatch, trial);

    if (patches.isEmpty())
        menu.addItem (juce::PopupMenu::Item ("None yet: Save... keeps them in " + shortPath (userFolder)).setEnabled (false));

    return menu;
}
