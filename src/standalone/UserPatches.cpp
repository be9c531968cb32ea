#include "UserPatches.h"

#include <algorithm>

namespace
{
const juce::String applicationFolder { "Brulk Bass" };
const juce::String patchesFolder { "Patches" };
} // namespace

const juce::String patchFilePatterns { "*.xml;*.vstpreset" };

juce::File userPatchesFolder()
{
   #if JUCE_MAC
    const auto data = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support");
   #else
    const auto data = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
   #endif
    return data.getChildFile (applicationFolder).getChildFile (patchesFolder);
}

juce::Array<juce::File> findPatchFiles (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, patchFilePatterns);

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareNatural (b.getFileName()) < 0;
    });

    return files;
}

juce::String soundNameOf (const juce::File& file)
{
    juce::String name;

    for (const auto c : file.getFileNameWithoutExtension())
        name += c < 0x20 || c == 0x7f ? juce::juce_wchar (' ') : c;

    return name.trim().isNotEmpty() ? name : untitledSoundName;
}
