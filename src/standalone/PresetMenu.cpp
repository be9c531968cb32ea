#include "PresetMenu.h"

#include "CurrentSound.h"
#include "FactoryPresets.h"
#include "UserPatches.h"

namespace
{
const juce::String userSection { "Your patches" };

// The folder as people write it, with ~ for their home folder.
juce::String shortPath (const juce::File& folder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return folder.isAChildOf (home) ? "~/" + folder.getRelativePathFrom (home) : folder.getFullPathName();
}

juce::PopupMenu::Item soundItem (CurrentSound& sound, const juce::String& name, std::function<void()> choose)
{
    juce::PopupMenu::Item item (name);
    item.setTicked (sound.is (name));
    item.setAction (std::move (choose));
    return item;
}
} // namespace

juce::PopupMenu makePresetMenu (CurrentSound& sound, const juce::File& userFolder,
                                const std::function<void (const juce::File&)>& loadPatch)
{
    juce::PopupMenu menu;
    menu.addItem (soundItem (sound, CurrentSound::initName, [&sound] { sound.chooseInit(); }));

    juce::String category;

    for (const auto& preset : factoryPresets())
    {
        if (preset.category != category)
            menu.addSectionHeader (category = preset.category);

        menu.addItem (soundItem (sound, preset.name, [&sound, &preset] { sound.choosePreset (preset); }));
    }

    menu.addSectionHeader (userSection);
    const auto patches = findPatchFiles (userFolder);

    for (const auto& patch : patches)
        menu.addItem (soundItem (sound, soundNameOf (patch), [loadPatch, patch] { loadPatch (patch); }));

    if (patches.isEmpty())
        menu.addItem (juce::PopupMenu::Item ("None yet: Save... keeps them in " + shortPath (userFolder)).setEnabled (false));

    return menu;
}
