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

// A tail still sounding when the longest tail has passed fades out over its last stretch of this
// length, rather than stopping with a click.
inline constexpr double tailFadeSeconds = 0.01;

// The framework's MIDI buffer finds each event's place by walking the events before it, so a
// block's events cost the square of their number: more than this many in one block come from a
// crafted file, which would keep the render busy for hours.
inline constexpr int mostNoteEventsPerBlock = 1024;

// Takes the rendered audio in order; a call may carry fewer samples than a block.
using AudioSink = std::function<void (const juce::AudioBuffer<float>& audio, int numSamples)>;

// Told how far the render has got, from 0 to 1; returns false to stop it.
using ProgressCallback = std::function<bool (double fraction)>;

// Plays the events through the processor as a host rendering offline would: full blocks of the
// block size, each event at its offset in its block. After the last event the processor rings
// on until its output stays below the quiet level for the quiet time, or the longest tail has
// passed; then, if it still sounds, the tail's last samples fade out. Returns the number of
// samples given to the sink. Throws a UserError when stopped, and before anything is played when
// more events than the most fall into one block.
juce::int64 renderOffline (juce::AudioProcessor& processor,
                           const std::vector<ScheduledEvent>& events,
                           const RenderSettings& settings,
                           const AudioSink& sink,
                           const ProgressCallback& progress);
