#pragma once

#include "PluginProcessor.h"

// A patch is the PARAMETERS document the instrument keeps in its saved state, as an XML file that
// can be written and shared by hand:
//
//     <PARAMETERS>
//       <PARAM id="filter_cutoff" value="400"/>
//       <PARAM id="osc1_waveform" value="Square"/>
//     </PARAMETERS>
//
// A document a person wrote is held to the rules of a setting: each PARAM names a parameter, once,
// with a value it takes (written as a setting is, an item also by its name); a PARAM without a
// value gives the parameter its default, and a parameter no PARAM names keeps its value. What a
// host saved, a whole state block or a VST3 preset file that holds one, is restored as the
// instrument restores it: entries it does not know are ignored and values are kept in range.

// The largest patch file read: a whole saved state of the instrument takes a few kilobytes.
inline constexpr juce::int64 largestPatchFileBytes = 1024 * 1024;

// Restores the patch in the file. Throws a UserError when the file holds no patch, and for a
// mistake in a written document, naming its line.
void loadPatch (BrulkBassAudioProcessor& processor, const juce::File& file);

// Restores a patch document through the instrument's own state code.
void applyPatch (BrulkBassAudioProcessor& processor, const juce::XmlElement& patch);

// The patch in effect, as an indented XML document: every parameter, by identifier, with its value.
juce::String patchDocument (BrulkBassAudioProcessor& processor);
