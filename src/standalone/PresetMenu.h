#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CurrentSound;

// The Presets menu: "Init Patch", the factory presets under their categories, then the player's own
// patches, found in their folder and its sub-folders (as sub-menus) each time the menu is made; a
// patch that cannot be loaded is marked. The sound in use is ticked: a patch by its file, so never
// a factory preset of its name. Choosing a factory preset sets it at once; choosing a patch hands
// its file to loadPatch.
juce::PopupMenu makePresetMenu (CurrentSound& sound, const juce::File& userFolder,
                                const std::function<void (const juce::File&)>& loadPatch);
