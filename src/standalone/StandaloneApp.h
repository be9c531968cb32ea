#pragma once

#include <juce_events/juce_events.h>

// The instrument as an application of its own (Linux): the framework's standalone player runs the
// processor on the computer's audio and MIDI devices, and a window shows the editor between a bar
// (the sound: factory presets, patch files and its name; what it plays through and the device
// settings; the zoom) and keys to play without a MIDI keyboard. The devices, the sound with its name
// and the zoom are remembered between runs; the command line may choose the sound to start with.
// Closing the window, SIGTERM or SIGINT quit it cleanly.

// Makes the application for the framework to run; the entry point hands it over.
juce::JUCEApplicationBase* createStandaloneApp();
