/*
 * Finds where the player's patches live, lists them as a tree of folders, suggests a free file to
 * save a sound in, and names a sound after its file. findPatches recurses through sub-folders to a
 * fixed depth, sorting each folder's files and sub-folders in natural name order and dropping
 * branches with no patches. suggestedPatchFile walks through numbered names until one is neither
 * taken on disk nor a preset's name.
 */
#include "UserPatches.h"

#include "CurrentSound.h"
#include "FactoryPresets.h"

#include <algorithm>

namespace
{
const juce::String applicationFolder { "Brulk Bass" };
const juce::String patchesFolder { "Patches" };
} // namespace

const juce::String patchFilePatterns { "*.xml;*.vstpreset" };
const juce::String patchExtension { ".xml" };

juce::File userPatchesFolder()
{
   #if JUCE_MAC
    const auto data = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support");
   #else
    const auto data = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
   #endif
    return data.getChildFile (applicationFolder).getChildFile (patchesFolder);
}

namespace
{
// Deep enough for any folders a person sorts by hand; a link that leads back up stops here.
constexpr int deepestFolder = 8;

juce::Array<juce::File> inNaturalOrder (juce::Array<juce::File> files)
{
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        // compareNatural orders embedded numbers by value, so "Bass 2" comes before "Bass 10".
        return a.getFileName().compareNatural (b.getFileName()) < 0;
    });

    return files;
}

PatchFolder findPatchesIn (const juce::File& folder, int depth)
{
    PatchFolder found { folder,
                        inNaturalOrder (folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, patchFilePatterns)),
                        {} };

    // Depth is 0 at the top folder, so folders nested more than eight levels below it are never
    // visited.
    if (depth < deepestFolder)
        for (const auto& subfolder : inNaturalOrder (folder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false)))
            if (auto inside = findPatchesIn (subfolder, depth + 1); ! inside.isEmpty())
                found.subfolders.push_back (std::move (inside));

    return found;
}
} // namespace

PatchFolder findPatches (const juce::File& folder)
{
    return findPatchesIn (folder, 0);
}

juce::File suggestedPatchFile (const juce::File& folder, const juce::String& soundName, const juce::File& soundFile)
{
    // A sound loaded from a file is offered back over that same file.
    if (soundFile != juce::File())
        return soundFile;

    const auto isPresetName = [] (const juce::String& name)
    {
        return name.equalsIgnoreCase (CurrentSound::initName) || factoryPresetNamed (name) != nullptr;
    };

    const auto base = juce::File::createLegalFileName (soundName);

    // Tries "Wobble", then "Wobble 2", "Wobble 3" and on; each numbered name is checked against
    // the preset names as well.
    for (int number = 1;; ++number)
    {
        const auto name = number == 1 ? base : base + " " + juce::String (number);
        const auto file = folder.getChildFile (name + patchExtension);

        if (! isPresetName (name) && ! file.exists())
            return file;
    }
}

juce::String soundNameOf (const juce::File& file)
{
    juce::String name;

    for (const auto c : file.getFileNameWithoutExtension())
        name += c < 0x20 || c == 0x7f ? juce::juce_wchar (' ') : c;

    return name.trim().isNotEmpty() ? name : untitledSoundName;
}
