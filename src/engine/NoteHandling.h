#pragma once

#include "EngineState.h"

// Starts a note on the voice the voicing chooses: in poly mode the lowest idle voice within the
// limit, else the lowest releasing one, else the oldest; in mono mode voice 0, which a legato note
// takes over without a new attack. The voice's oscillators take the note's frequencies, gliding
// from the last note's where the voicing says so.
void startNote (EngineState& state, int note, const Voicing& voicing) noexcept;

// How many samples a glide of that length takes: rounded down, 0 for no length (or not a number).
int glideStepsFor (double seconds, double sampleRate) noexcept;

// Releases every held voice playing the note.
void releaseNote (EngineState& state, int note) noexcept;
