#pragma once

#include "EngineSettings.h"

// How many of the LFO's two slots name each destination.
struct LfoRouting
{
    LfoRouting() = default;
    explicit LfoRouting (const LfoSettings& settings) noexcept;

    float pulseWidth1 = 0.0f, pulseWidth2 = 0.0f, cutoff = 0.0f;
    int pitch1 = 0, pitch2 = 0;
    bool any = false;
};

// The LFO shared by every voice: free running, never restarted by notes. Its phase advances
// before it is read.
struct Lfo
{
    double phase = 0.0;

    // The phase one sample on; the rate never takes it one whole cycle or more.
    static double nextPhase (double phase, double step) noexcept;

    // The phase as many samples on by the same step.
    void advance (double step, int samples) noexcept;

    // The output at a phase: the shape (sine for an index outside the LFO's four) times the amount.
    static float output (const LfoSettings& settings, double phase) noexcept;

    // With nothing routed the output is not read; at amount 0 any finite shape value gives a zero
    // whose sign no destination can tell.
    static bool heard (const LfoSettings& settings, const LfoRouting& routing, double phase) noexcept;
};
