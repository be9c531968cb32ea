#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The player's own patches live in one folder, which the Presets menu lists and Save... offers:
// ~/.local/share/Brulk Bass/Patches (on macOS ~/Library/Application Support/Brulk Bass/Patches).
juce::File userPatchesFolder();

// The patch files in a folder and its sub-folders, as the Presets menu lists them: patch documents
// (.xml) and VST3 presets, each folder's in natural order of their names; hidden files and folders
// are left out, and so are folders without patches. Empty when the folder does not exist.
struct PatchFolder
{
    juce::File folder;
    juce::Array<juce::File> patches;
    std::vector<PatchFolder> subfolders;

    bool isEmpty() const { return patches.isEmpty() && subfolders.empty(); }
};

PatchFolder findPatches (const juce::File& folder);

// Where Save... suggests keeping a sound of that name, loaded from the patch file given (or none): that
// file, or one in the folder named after the sound that is not taken and does not share the name of
// a factory preset or Init Patch, so that the saved patch is never taken for one ("Wobble 2").
juce::File suggestedPatchFile (const juce::File& folder, const juce::String& soundName, const juce::File& soundFile);

// What a sound loaded from a file is called: the file's name without its extension, as the factory
// presets are named by theirs, on one line ("Untitled" for a name of nothing but spaces).
juce::String soundNameOf (const juce::File& file);

// What a sound without a name of its own is called.
inline const juce::String untitledSoundName { "Untitled" };

// The wildcard of the files Load... offers, and the extension of those Save... writes.
extern const juce::String patchFilePatterns;
extern const juce::String patchExtension;
