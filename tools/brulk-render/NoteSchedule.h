#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A note event and the sample, counted from the start of the render, where it takes effect.
struct ScheduledEvent
{
    juce::int64 samplePosition;
    juce::MidiMessage message;
};

// The longest a MIDI file may play, up to its last note event, and the largest it may be: beyond
// either is a damaged or crafted file (the framework holds some 150 bytes per event in memory).
inline constexpr double longestMidiFileSeconds = 24 * 3600.0;
inline constexpr juce::int64 largestMidiFileBytes = 16 * 1024 * 1024;

// Reads a Standard MIDI File of type 0 or 1; throws a UserError naming what is wrong, also for a
// file without a unit of time, and one that plays longer or is larger than the most.
juce::MidiFile readMidiFile (const juce::File& file);
juce::MidiFile readMidiFile (juce::InputStream& stream, const juce::String& shownName);

// A note given by its times rather than in a MIDI file.
struct PlayedNote
{
    double startSeconds;
    double lengthSeconds;
    int key;           // MIDI key, 0 to 127
    int velocity = 100; // 1 to 127
};

// Throws a UserError naming what is wrong with the note: a time before the start or that is not a
// number, no length, a key or velocity out of range, an end beyond the longest a render may play.
void checkPlayedNote (const PlayedNote& note);

// The notes' note-ons and note-offs on channel 1, placed on the nearest sample and ordered as a
// MIDI file's are below.
std::vector<ScheduledEvent> scheduleNotes (const std::vector<PlayedNote>& notes, double sampleRate);

// Every note-on and note-off of every track, whatever its channel, placed on the nearest sample
// through the file's tempo map and merged in time order. At one sample note-offs come before
// note-ons, so a note ending where the same note starts again does not cut the new one short;
// otherwise events keep their track and file order.
std::vector<ScheduledEvent> scheduleNoteEvents (const juce::MidiFile& file, double sampleRate);
