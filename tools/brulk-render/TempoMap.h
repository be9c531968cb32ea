#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// When each tick of a Standard MIDI File sounds, in seconds from its start, through the file's
// tempo changes. Built once and asked by halving, so that a file with many tempo changes costs
// time in proportion to its length (the framework's own conversion walks every tempo change for
// every event). It gives exactly the framework's seconds: the same sums in the same order, time
// signatures included among the points where the sum is taken.
class TempoMap
{
public:
    // The file must have a unit of time: ticks per quarter note, or frames and ticks per frame.
    explicit TempoMap (const juce::MidiFile& file);

    double secondsAt (double tick) const;

private:
    // A point where the tempo may change: its tick, the seconds that have passed there, and the
    // seconds per tick from there on.
    struct Point
    {
        double tick, seconds, secondsPerTick;
    };

    int smpteTicksPerSecond = 0;        // SMPTE time, which no tempo changes; 0 for musical time
    double initialSecondsPerTick = 0.0; // of musical time before the first tempo change: 120 bpm
    std::vector<Point> points;
};

// Whether a file states a unit of time the map can use: no zero ticks per quarter note or frame.
bool hasUnitOfTime (const juce::MidiFile& file);
