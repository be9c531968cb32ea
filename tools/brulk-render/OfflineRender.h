#pragma once

#include "NoteSchedule.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numChannels = 2;
    double maxTailSeconds = 2.0;
};

// The tail ends once every channel has stayed below this level for the quiet time.
inline constexpr float quietLevelDecibels = -90.0f;
inline constexpr double quietSeconds = 0.1;

// Takes the rendered audio in order; a call may carry fewer samples than a block.
using AudioSink = std::function<void (const juce::AudioBuffer<float>& audio, int numSamples)>;

// Told how far the render has got, from 0 to 1; returns false to stop it.
using ProgressCallback = std::function<bool (double fraction)>;

// Plays the events through the processor as a host rendering offline would: full blocks of the
// block size, each event at its offset in its block. After the last event the processor rings
// on until its output stays below the quiet level for the quiet time, or the longest tail has
// passed. Returns the number of samples given to the sink; throws a UserError when stopped.
juce::int64 renderOffline (juce::AudioProcessor& processor,
                           const std::vector<ScheduledEvent>& events,
                           const RenderSettings& settings,
                           const AudioSink& sink,
                           const ProgressCallback& progress);
