#pragma once

#include "Drift.h"
#include "EngineSettings.h"
#include "FilterSettings.h"
#include "LadderLowPass.h"
#include "Lfo.h"
#include "NoiseSource.h"
#include "ParameterRamps.h"
#include "Voice.h"

#include <array>
#include <cstdint>

// A stretch is rendered in chunks of at most this many samples.
inline constexpr int chunkLength = 128;

// What the note handling remembers of the notes played since the last reset.
struct NoteMemory
{
    // The order the next note-on takes; a smaller order is an older note.
    int32_t counter = 0;

    // The most recent note-on's note, which the filter's key tracking follows (before any note,
    // the note that tracking is relative to), and its two oscillator frequencies, from which the
    // next note glides (0: no note yet).
    int32_t lastNote = middleC;
    double lastOsc1Frequency = 0.0;
    double lastOsc2Frequency = 0.0;
};

// Everything the instrument's sound depends on, held inline so that nothing is allocated once the
// engine has been prepared.
struct EngineState
{
    static constexpr double defaultSampleRate = 44100.0;

    double sampleRate = defaultSampleRate;
    EngineSettings settings;

    // Length in samples that the next glide takes; the voices' ramps receive it at the note-on
    // that starts a glide, so a glide under way keeps the length it started with.
    int glideSteps = 0;

    NoteMemory notes;
    ParameterRamps ramps;
    Lfo lfo;
    Drift drift;
    NoiseSource noise;
    LadderLowPass filter;
    std::array<Voice, maxVoices> voices;
};
