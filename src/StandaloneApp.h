#pragma once

#include <juce_core/juce_core.h>

// The instrument as an application of its own (Linux): the framework's standalone player runs the
// processor on the computer's audio and MIDI devices, and a window shows the editor under a bar
// that says what it plays through and opens the device settings, which are remembered between runs
// together with the sound. Closing the window, SIGTERM or SIGINT quit it cleanly.

// What the bar says: the audio device and its rate, or that there is none (no name), and how many
// MIDI inputs are open.
juce::String deviceStatus (const juce::String& audioDevice, double sampleRate, int openMidiInputs);
