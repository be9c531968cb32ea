#include "NoteSchedule.h"

#include "UserError.h"

#include <algorithm>
#include <cmath>

namespace
{
// Type 2 files hold independent patterns one after another, which have no single timeline.
constexpr int sequentialPatternsType = 2;

bool comesBefore (const ScheduledEvent& a, const ScheduledEvent& b)
{
    if (a.samplePosition != b.samplePosition)
        return a.samplePosition < b.samplePosition;

    return a.message.isNoteOff() && b.message.isNoteOn();
}
} // namespace

juce::MidiFile readMidiFile (const juce::File& file)
{
    if (! file.existsAsFile())
        throw UserError ("cannot read " + quoted (file) + ": no such file");

    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
        throw UserError ("cannot read " + quoted (file) + ": " + stream.getStatus().getErrorMessage());

    return readMidiFile (stream, quoted (file));
}

juce::MidiFile readMidiFile (juce::InputStream& stream, const juce::String& shownName)
{
    juce::MidiFile midi;
    int fileType = 0;

    if (! midi.readFrom (stream, false, &fileType))
        throw UserError (shownName + " is not a Standard MIDI File");

    if (fileType == sequentialPatternsType)
        throw UserError (shownName + " is a type 2 MIDI file; only types 0 and 1 can be rendered");

    return midi;
}

std::vector<ScheduledEvent> scheduleNoteEvents (juce::MidiFile file, double sampleRate)
{
    file.convertTimestampTicksToSeconds();

    std::vector<ScheduledEvent> events;

    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* holder : *file.getTrack (track))
            if (holder->message.isNoteOnOrOff())
                events.push_back ({ std::llround (holder->message.getTimeStamp() * sampleRate), holder->message });

    std::stable_sort (events.begin(), events.end(), comesBefore);
    return events;
}
