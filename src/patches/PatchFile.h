#pragma once

#include "PluginProcessor.h"

// A patch is the PARAMETERS document the instrument keeps in its saved state, as an XML file that
// can be written and shared by hand. A whole saved state block is read as a patch too, and so is a
// VST3 preset file that holds one.

// Restores the patch through the instrument's own state code: parameters the patch does not name
// keep their values. Throws a UserError when the file holds no patch.
void loadPatch (BrulkBassAudioProcessor& processor, const juce::File& file);

// Restores a patch document the same way.
void applyPatch (BrulkBassAudioProcessor& processor, const juce::XmlElement& patch);

// The patch in effect, as an indented XML document.
juce::String patchDocument (BrulkBassAudioProcessor& processor);
