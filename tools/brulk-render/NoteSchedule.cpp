#include "NoteSchedule.h"

#include "InputFile.h"
#include "NumberText.h"
#include "TempoMap.h"
#include "UserError.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Type 2 files hold independent patterns one after another, which have no single timeline.
constexpr int sequentialPatternsType = 2;

constexpr double secondsPerHour = 3600.0;
constexpr juce::int64 bytesPerMegabyte = 1024 * 1024;

// Every note-on and note-off of every track, in file order, timed in ticks.
void forEachNote (const juce::MidiFile& file, const std::function<void (const juce::MidiMessage&)>& use)
{
    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* holder : *file.getTrack (track))
            if (holder->message.isNoteOnOrOff())
                use (holder->message);
}

double lastNoteSeconds (const juce::MidiFile& file)
{
    auto lastTick = 0.0;
    forEachNote (file, [&lastTick] (const juce::MidiMessage& message) { lastTick = std::max (lastTick, message.getTimeStamp()); });
    return TempoMap (file).secondsAt (lastTick);
}

bool comesBefore (const ScheduledEvent& a, const ScheduledEvent& b)
{
    if (a.samplePosition != b.samplePosition)
        return a.samplePosition < b.samplePosition;

    return a.message.isNoteOff() && b.message.isNoteOn();
}
} // namespace

juce::MidiFile readMidiFile (const juce::File& file)
{
    juce::MemoryInputStream stream (readInputFile (file, largestMidiFileBytes, quoted (file)), true);
    return readMidiFile (stream, quoted (file));
}

juce::MidiFile readMidiFile (juce::InputStream& stream, const juce::String& shownName)
{
    juce::MidiFile midi;
    int fileType = 0;

    if (stream.getTotalLength() > largestMidiFileBytes)
        throw UserError (shownName + " is larger than " + juce::String (largestMidiFileBytes / bytesPerMegabyte)
                         + " MB, the most brulk-render reads of a MIDI file");

    if (! midi.readFrom (stream, false, &fileType))
        throw UserError (shownName + " is not a Standard MIDI File");

    if (fileType == sequentialPatternsType)
        throw UserError (shownName + " is a type 2 MIDI file; only types 0 and 1 can be rendered");

    if (! hasUnitOfTime (midi))
        throw UserError (shownName + " has no unit of time: its header gives 0 ticks");

    if (const auto seconds = lastNoteSeconds (midi); seconds > longestMidiFileSeconds)
        throw UserError (shownName + " would play for " + formatNumber (seconds / secondsPerHour) + " hours; brulk-render plays at most "
                         + formatNumber (longestMidiFileSeconds / secondsPerHour));

    return midi;
}

std::vector<ScheduledEvent> scheduleNoteEvents (const juce::MidiFile& file, double sampleRate)
{
    const TempoMap tempoMap (file);
    std::vector<ScheduledEvent> events;

    forEachNote (file, [&] (const juce::MidiMessage& message)
    {
        events.push_back ({ std::llround (tempoMap.secondsAt (message.getTimeStamp()) * sampleRate), message });
    });

    std::stable_sort (events.begin(), events.end(), comesBefore);
    return events;
}

void checkPlayedNote (const PlayedNote& note)
{
    const auto end = note.startSeconds + note.lengthSeconds;

    if (! std::isfinite (end) || note.startSeconds < 0.0)
        throw UserError ("a note starts at " + formatNumber (note.startSeconds) + " s; notes start at 0 s or later");

    if (! (note.lengthSeconds > 0.0))
        throw UserError ("a note lasts " + formatNumber (note.lengthSeconds) + " s; notes last longer than 0 s");

    if (end > longestMidiFileSeconds)
        throw UserError ("a note ends after " + formatNumber (longestMidiFileSeconds / secondsPerHour) + " hours, the longest brulk-render plays");

    if (note.key < 0 || note.key > 127)
        throw UserError ("a note has key " + juce::String (note.key) + "; keys go from 0 to 127");

    if (note.velocity < 1 || note.velocity > 127)
        throw UserError ("a note has velocity " + juce::String (note.velocity) + "; velocities go from 1 to 127");
}

std::vector<ScheduledEvent> scheduleNotes (const std::vector<PlayedNote>& notes, double sampleRate)
{
    std::vector<ScheduledEvent> events;
    const auto sampleAt = [sampleRate] (double seconds) { return std::llround (seconds * sampleRate); };

    for (const auto& note : notes)
    {
        events.push_back ({ sampleAt (note.startSeconds), juce::MidiMessage::noteOn (1, note.key, (juce::uint8) note.velocity) });
        events.push_back ({ sampleAt (note.startSeconds + note.lengthSeconds), juce::MidiMessage::noteOff (1, note.key) });
    }

    std::stable_sort (events.begin(), events.end(), comesBefore);
    return events;
}
