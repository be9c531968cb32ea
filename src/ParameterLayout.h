#pragma once

#include "ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Every automatable control of the instrument, in the order the host lists them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
