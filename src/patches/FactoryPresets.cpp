/*
 * Builds the list of factory presets once from the resources compiled into the program, parses
 * each with readFactoryPreset, and serves it to lookups by name and to a listing in columns. The
 * list is made on the first call to factoryPresets and lives to the end of the program, so the
 * references and pointers handed out stay valid. A damaged preset throws from that first call; a
 * static whose initialisation throws is not yet made, so the next call tries again.
 */
#include "FactoryPresets.h"

#include "FactoryPresetData.h"
#include "NearestNames.h"
#include "UserError.h"

#include <algorithm>

namespace
{
// How many names an unknown one is answered with.
constexpr int suggestionCount = 3;

std::vector<FactoryPreset> readBuiltInPresets()
{
    std::vector<FactoryPreset> presets;

    // The code pairs entry i of the resource list with entry i of the original filenames, so both
    // lists must stay in the same order.
    for (int i = 0; i < FactoryPresetData::namedResourceListSize; ++i)
    {
        int size = 0;
        const auto* text = FactoryPresetData::getNamedResource (FactoryPresetData::namedResourceList[i], size);
        // The name is the filename without its last extension, so "Deep Sub.xml" becomes "Deep
        // Sub".
        const auto name = juce::String::fromUTF8 (FactoryPresetData::originalFilenames[i]).upToLastOccurrenceOf (".", false, false);
        auto preset = readFactoryPreset (name, text, (size_t) size);

        if (preset.patch == nullptr)
            throw UserError ("the factory preset '" + name + "' is damaged: " + preset.error);

        presets.push_back (std::move (preset));
    }

    std::sort (presets.begin(), presets.end(), [] (const FactoryPreset& a, const FactoryPreset& b)
    {
        const auto byCategory = a.category.compareNatural (b.category);
        // Natural comparison orders embedded numbers by value, so "Bass 2" comes before "Bass 10".
        return byCategory != 0 ? byCategory < 0 : a.name.compareNatural (b.name) < 0;
    });

    return presets;
}

template <typename Field>
int widestOf (const std::vector<FactoryPreset>& presets, Field field)
{
    int widest = 0;

    for (const auto& preset : presets)
        widest = std::max (widest, (preset.*field).length());

    return widest;
}
} // namespace

const std::vector<FactoryPreset>& factoryPresets()
{
    static const auto presets = readBuiltInPresets();
    return presets;
}

const FactoryPreset* factoryPresetNamed (const juce::String& name)
{
    const auto& presets = factoryPresets();
    const auto found = std::find_if (presets.begin(), presets.end(),
                                     [&name] (const FactoryPreset& p) { return p.name.equalsIgnoreCase (name.trim()); });

    return found != presets.end() ? &*found : nullptr;
}

const FactoryPreset& findFactoryPreset (const juce::String& name)
{
    if (const auto* found = factoryPresetNamed (name))
        return *found;

    const auto& presets = factoryPresets();
    juce::StringArray names;

    for (const auto& preset : presets)
        names.add (preset.name);

    throw UserError ("no factory preset is called '" + name + "'; the nearest are '"
                       + nearestNames (name, names, suggestionCount).joinIntoString ("', '") + "' (see --list-presets)");
}

juce::StringArray describeFactoryPresets()
{
    const auto& presets = factoryPresets();
    // Two spaces past the widest entry keep the columns apart.
    const auto categoryWidth = widestOf (presets, &FactoryPreset::category) + 2;
    const auto nameWidth = widestOf (presets, &FactoryPreset::name) + 2;
    juce::StringArray lines;

    for (const auto& preset : presets)
        lines.add (preset.category.paddedRight (' ', categoryWidth) + preset.name.paddedRight (' ', nameWidth) + preset.description);

    return lines;
}
