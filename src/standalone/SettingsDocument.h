#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// The text of the standalone application's settings file, in the framework's properties format: a
// PROPERTIES element with one VALUE element per setting, named by its "name" attribute, holding its
// value in a "val" attribute or, for an XML value, as its one child element. The file lies on disk,
// where a full disk, a crash or a hand edit may damage it, so it is read by the strict reader and
// each setting is checked before the framework's standalone player sees it.

// The settings the application keeps: those the framework's standalone player reads, by its names,
// and the application's own.
namespace SettingNames
{
inline const juce::String audioSetup { "audioSetup" };   // the device manager's set-up, as XML
inline const juce::String sound { "filterState" };       // the processor's state block, in the framework's base64
inline const juce::String muteInput { "shouldMuteInput" }; // 0 or 1
// The application's own.
inline const juce::String soundName { "soundName" };       // what the bar calls the sound
inline const juce::String soundChanged { "soundChanged" }; // 0 or 1: changed since it was chosen, loaded or saved
inline const juce::String soundFile { "soundFile" };       // the patch file the sound came from, as an absolute path
inline const juce::String zoom { "zoom" };                 // the window's zoom step, in percent
} // namespace SettingNames

struct SettingsReading
{
    // The intact settings, each rebuilt in the form the player reads; settings of other names are left out.
    juce::StringPairArray values { false };
    // Settings whose value is damaged: they are left out, so that they take their defaults.
    juce::StringArray damaged;
    // Why the document as a whole could not be read; empty when it could.
    juce::String error;
};

SettingsReading readSettings (const char* text, size_t length);

// The document for the settings, each written as the framework's properties file writes it.
juce::String writeSettings (const juce::StringPairArray& values);
