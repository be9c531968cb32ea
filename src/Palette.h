#pragma once

#include <juce_graphics/juce_graphics.h>

// The instrument's colours, for the editor, the look-and-feel and the waveform buttons alike.
// Where a colour is drawn translucent, its user replaces the alpha.
namespace Palette
{
// The window and its section panels.
inline const juce::Colour background { 0xff0e0f0d };
inline const juce::Colour panel { 0xff1a1c19 };
inline const juce::Colour headerBar { 0xff1c1c1a };   // also the panels' dark bevels
inline const juce::Colour warmEdge { 0xff5f5a4e };    // badge outlines, the panels' light bevels
inline const juce::Colour badge { 0xff252420 };
inline const juce::Colour screwHead { 0xff2e3029 };   // also the dots of the placeholder waveform button

// Metal of the knobs, faders and selectors.
inline const juce::Colour deep { 0xff080908 };        // knob track and shadows, fader well, combo box
inline const juce::Colour metalFace { 0xff252723 };   // knob face, fader thumb, highlighted menu item
inline const juce::Colour highlight { 0xff4a4d47 };   // rims, light edges, outlines
inline const juce::Colour metalEdge { 0xff6a6d67 };   // knob outer ring, screw rims
inline const juce::Colour popupBackground { 0xff111210 };

// Accent and texts.
inline const juce::Colour orange { 0xffe07830 };
inline const juce::Colour lightText { 0xffd4cfbf };   // badges, combo boxes, menus
inline const juce::Colour mutedText { 0xff8c8c80 };   // control labels
inline const juce::Colour valueText { 0xff7a7a70 };   // value boxes, knob range texts, disabled ticks

// Waveform buttons; a selected one draws its line in orange.
inline const juce::Colour selectedPlate { 0xff221508 };
inline const juce::Colour hoverPlate { 0xff1a1b18 };
inline const juce::Colour hoverLine { 0xff8a8880 };
inline const juce::Colour idleLine { 0xff585a55 };
} // namespace Palette
