#pragma once

#include <juce_core/juce_core.h>

// The player's own patches live in one folder, which the Presets menu lists and Save... offers:
// ~/.local/share/Brulk Bass/Patches (on macOS ~/Library/Application Support/Brulk Bass/Patches).
juce::File userPatchesFolder();

// The patch files in a folder, as the Presets menu lists them: patch documents (.xml) and VST3
// presets, in natural order of their names; hidden files are left out. None when the folder does not
// exist.
juce::Array<juce::File> findPatchFiles (const juce::File& folder);

// What a sound loaded from a file is called: the file's name without its extension, as the factory
// presets are named by theirs, on one line ("Untitled" for a name of nothing but spaces).
juce::String soundNameOf (const juce::File& file);

// What a sound without a name of its own is called.
inline const juce::String untitledSoundName { "Untitled" };

// The wildcard of the files Load... offers.
extern const juce::String patchFilePatterns;
