#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CurrentSound;

// The Presets menu: "Init Patch", the factory presets under their categories, then the player's own
// patches, found in their folder each time the menu is made. The sound in use is ticked. Choosing a
// factory preset sets it at once; choosing a patch hands its file to loadPatch.
juce::PopupMenu makePresetMenu (CurrentSound& sound, const juce::File& userFolder,
                                const std::function<void (const juce::File&)>& loadPatch);
