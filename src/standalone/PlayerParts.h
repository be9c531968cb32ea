#pragma once

#include "PluginProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

// What the window plays and shows: in the application the framework's standalone player's parts,
// in tests stand-ins without devices.
struct PlayerParts
{
    BrulkBassAudioProcessor& processor;
    juce::AudioDeviceManager& devices;
    juce::MidiMessageCollector& midi;            // what the audio callback plays, as from a MIDI input
    std::function<void()> showDeviceSettings;
};
