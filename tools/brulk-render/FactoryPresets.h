#pragma once

#include "FactoryPreset.h"

#include <vector>

// The factory presets, built into the renderer from the presets folder, so that an installed
// renderer needs no data files: by category, then by name. Throws a RenderError if one was built
// in damaged.
const std::vector<FactoryPreset>& factoryPresets();

// The preset of that name, whatever its case; throws a RenderError naming the nearest ones.
const FactoryPreset& findFactoryPreset (const juce::String& name);

// One line per preset: its category, name and description, in columns.
juce::StringArray describeFactoryPresets();
