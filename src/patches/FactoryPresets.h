#pragma once

#include "FactoryPreset.h"

#include <vector>

// The factory presets, built in from the presets folder, so that an installed program needs no data
// files: by category, then by name. Throws a UserError if one was built in damaged.
const std::vector<FactoryPreset>& factoryPresets();

// The preset of that name, whatever its case; nothing when there is none.
const FactoryPreset* factoryPresetNamed (const juce::String& name);

// The preset of that name, whatever its case; throws a UserError naming the nearest ones.
const FactoryPreset& findFactoryPreset (const juce::String& name);

// One line per preset: its category, name and description, in columns.
juce::StringArray describeFactoryPresets();
