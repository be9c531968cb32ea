#pragma once

// The framework's standalone player: the processor on the computer's audio and MIDI devices, with
// their settings dialog.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
