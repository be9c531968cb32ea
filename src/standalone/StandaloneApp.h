#pragma once

#include <juce_events/juce_events.h>

// The instrument as an application of its own (Linux): the framework's standalone player runs the
// processor on the computer's audio and MIDI devices, and a window shows the editor under a bar
// that says what it plays through and opens the device settings, which are remembered between runs
// together with the sound. Closing the window, SIGTERM or SIGINT quit it cleanly.

// Makes the application for the framework to run; the entry point hands it over.
juce::JUCEApplicationBase* createStandaloneApp();
