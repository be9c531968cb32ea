/*
 * Reads a Standard MIDI File within a size and a playing-time limit, and turns notes into events
 * placed on samples. The stream reader first walks the raw chunks and events with MidiStructure so
 * that damage is named in words, and only then lets the framework parse the bytes and checks the
 * type, the unit of time and the length. scheduleNoteEvents times a file's notes through its tempo
 * map, while scheduleNotes times given notes straight from seconds. Both sort with comesBefore.
 * scheduleNotes checks nothing itself; checkPlayedNote is what rejects a bad note.
 */
#include "NoteSchedule.h"

#include "InputFile.h"
#include "NumberText.h"
#include "TempoMap.h"
#include "UserError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace
{
// Type 2 files hold independent patterns one after another, which have no single timeline.
constexpr int sequentialPatternsType = 2;

// Used only to show times in hours in messages, as 86400 s shown as 24.
constexpr double secondsPerHour = 3600.0;
// Turns largestMidiFileBytes into the number shown in messages: 16 * 1024 * 1024 / (1024 * 1024)
// gives "16 MB".
constexpr juce::int64 bytesPerMegabyte = 1024 * 1024;

// Every note-on and note-off of every track, in file order, timed in ticks.
void forEachNote (const juce::MidiFile& file, const std::function<void (const juce::MidiMessage&)>& use)
{
    // Timestamps are still ticks here, because the file is read without converting them.
    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* holder : *file.getTrack (track))
            if (holder->message.isNoteOnOrOff())
                use (holder->message);
}

double lastNoteSeconds (const juce::MidiFile& file)
{
    // Starts at tick 0, so a file without notes is timed as secondsAt (0).
    auto lastTick = 0.0;
    forEachNote (file, [&lastTick] (const juce::MidiMessage& message) { lastTick = std::max (lastTick, message.getTimeStamp()); });
    // Only the largest tick is converted, once, rather than every event.
    return TempoMap (file).secondsAt (lastTick);
}

// The framework's reader stops at the first damaged event of a track without a word, and gives
// no reason for a file it refuses: the chunks and events are walked here first to name what is
// wrong. Only damage is reported; whatever the framework reads in its own way passes.
class MidiStructure
{
public:
    // Reads the caller's bytes in place and does not own them, so they must outlive damage().
    MidiStructure (const juce::uint8* d, size_t n) : data (d), size (n) {}

    // What is wrong with the file, or nothing.
    std::optional<juce::String> damage() const
    {
        size_t position = 0;

        // Eight bytes is the smallest a tag and its length can take.
        if (size < 8 || (! hasTag (0, "MThd") && ! hasTag (0, "RIFF")))
            return juce::String ("not a Standard MIDI File");

        // A RIFF file holds the header a few words in, as the framework finds it.
        while (! hasTag (position, "MThd"))
            if ((position += 4) + 8 > size || position > 32)
                return juce::String ("not a Standard MIDI File");

        // Chunk lengths are 32-bit big-endian words right after the four-byte tag.
        const auto headerLength = word (position + 4);
        position += 8;

        // Written as a subtraction so that a huge declared length cannot overflow position; six
        // bytes hold the type, the track count and the time division.
        if (headerLength < 6 || headerLength > size - position)
            return juce::String ("its header is cut short");

        // Both are 16-bit big-endian numbers.
        const auto type = half (position), numTracks = half (position + 2);

        if (type > 2)
            return "its header gives type " + juce::String (type) + "; MIDI files are of type 0, 1 or 2";

        if (type == 0 && numTracks != 1)
            return "it is of type 0, which holds one track, but its header declares " + tracks (numTracks);

        // As the framework reads it: the chunks right after the header's six bytes.
        position += 6;
        // Counts every chunk, whatever its tag, and that count is what must match the header.
        int numChunks = 0;

        for (; position < size; ++numChunks)
        {
            // Fewer than 8 bytes cannot hold a tag and a length.
            if (size - position < 8)
                return "the chunk after " + tracks (numChunks) + " is cut short";

            const auto length = word (position + 4);
            position += 8;

            // Compared against the bytes left, so a length near the word's top cannot wrap
            // position.
            if (length > size - position)
                return "track " + juce::String (numChunks + 1) + " is cut short: it declares " + juce::String ((juce::int64) length)
                       + " bytes, and the file holds " + juce::String ((juce::int64) (size - position)) + " after its start";

            // Only MTrk chunks are walked event by event; a chunk with another tag is skipped by
            // its length.
            if (hasTag (position - 8, "MTrk"))
                if (const auto trackDamage = damageInTrack (position, position + length))
                    return "track " + juce::String (numChunks + 1) + ", " + *trackDamage;

            position += length;
        }

        // For example, a header declaring 2 tracks over 3 chunks gives "its header declares 2
        // tracks, but it holds 3".
        if (numChunks != numTracks)
            return "its header declares " + tracks (numTracks) + ", but it holds " + juce::String (numChunks);

        return {};
    }

private:
    // tracks (1) gives "1 track"; any other count takes the plural.
    static juce::String tracks (int count) { return juce::String (count) + (count == 1 ? " track" : " tracks"); }

    // The bounds check makes a tag that would run past the end read as absent.
    bool hasTag (size_t at, const char* tag) const { return at + 4 <= size && std::memcmp (data + at, tag, 4) == 0; }
    // Callers must have checked that four bytes remain.
    size_t word (size_t at) const { return ((size_t) data[at] << 24) | ((size_t) data[at + 1] << 16) | ((size_t) data[at + 2] << 8) | data[at + 3]; }
    int half (size_t at) const { return (data[at] << 8) | data[at + 1]; }

    // A variable-length number: at most four bytes, the last without its top bit.
    std::optional<size_t> number (size_t& position, size_t end) const
    {
        // Bytes 0x81 0x00 give (1 << 7) | 0 = 128. position moves on even when the number fails,
        // which then no longer matters.
        size_t value = 0;

        for (int i = 0; i < 4 && position < end; ++i)
        {
            const auto byte = data[position++];
            value = (value << 7) | (byte & 0x7fu);

            if ((byte & 0x80) == 0)
                return value;
        }

        // Either a fifth byte would be needed or the end came first.
        return {};
    }

    std::optional<juce::String> damageInTrack (size_t position, size_t end) const
    {
        // Counted from 1 so messages match how a reader counts events.
        int eventNumber = 0;
        // Kept from the last channel message, for events that start with a data byte.
        juce::uint8 runningStatus = 0;

        while (position < end)
        {
            ++eventNumber;
            const auto where = "event " + juce::String (eventNumber) + ": ";

            // The delta time's value is not needed, only that its bytes fit.
            if (! number (position, end))
                return where + "a time runs past the track's end";

            if (position >= end)
                return where + "the track ends after its time";

            // A byte below 0x80 is already data under running status, so position stays on it.
            auto status = data[position];

            if (status < 0x80)
                status = runningStatus;
            else
                ++position;

            // Meta events and system exclusive messages carry their own length instead of a fixed
            // size.
            if (status == 0xff || status == 0xf0 || status == 0xf7)
            {
                // The post-increment steps over the meta type byte while checking that it lies
                // inside the track.
                if (status == 0xff && position++ >= end)
                    return where + "a meta event without its type runs past the track's end";

                const auto length = number (position, end);

                if (! length)
                    return where + "an event's length runs past the track's end";

                // Compared against the bytes left, so a large length cannot wrap position.
                if (*length > end - position)
                    return where + (status == 0xff ? "a meta event" : "a system exclusive message") + " of "
                           + juce::String ((juce::int64) *length) + " bytes runs past the track's end";

                position += *length;
                continue;
            }

            // Only channel messages, 0x80 to 0xef, become the running status.
            if (status < 0xf0)
                runningStatus = status;

            // A note-on, 0x90, is three bytes long, so two data bytes follow its status.
            const auto numDataBytes = juce::MidiMessage::getMessageLengthFromFirstByte (status) - 1;

            if ((size_t) numDataBytes > end - position)
                return where + "a message runs past the track's end";

            position += (size_t) numDataBytes;
        }

        return {};
    }

    const juce::uint8* data;
    size_t size;
};

bool comesBefore (const ScheduledEvent& a, const ScheduledEvent& b)
{
    // The earlier sample always comes first, whatever the message.
    if (a.samplePosition != b.samplePosition)
        return a.samplePosition < b.samplePosition;

    // With the framework's defaults a note-on of velocity 0 counts as a note-off here and not as a
    // note-on. Any other pair at one sample compares as equal, so the stable sort keeps their
    // order.
    return a.message.isNoteOff() && b.message.isNoteOn();
}
} // namespace

juce::MidiFile readMidiFile (const juce::File& file)
{
    // The true flag makes the stream keep its own copy, since the bytes read are a temporary.
    juce::MemoryInputStream stream (readInputFile (file, largestMidiFileBytes, quoted (file)), true);
    return readMidiFile (stream, quoted (file));
}

juce::MidiFile readMidiFile (juce::InputStream& stream, const juce::String& shownName)
{
    juce::MidiFile midi;
    int fileType = 0;

    // A stream that cannot tell its length passes here; the read below is then capped at one byte
    // over the most.
    if (stream.getTotalLength() > largestMidiFileBytes)
        throw UserError (shownName + " is larger than " + juce::String (largestMidiFileBytes / bytesPerMegabyte)
                         + " MB, the most brulk-render reads of a MIDI file");

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, largestMidiFileBytes + 1);

    // A damage starting with "not " reads as "… is not a Standard MIDI File"; any other reads as
    // "… is damaged: …".
    if (const auto damage = MidiStructure (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize()).damage())
        throw UserError (shownName + (damage->startsWith ("not ") ? " is " : " is damaged: ") + *damage);

    // The framework reads the bytes in place, without adding matching note-offs, and reports the
    // file type.
    if (juce::MemoryInputStream copy (bytes, false); ! midi.readFrom (copy, false, &fileType))
        throw UserError (shownName + " is not a Standard MIDI File");

    if (fileType == sequentialPatternsType)
        throw UserError (shownName + " is a type 2 MIDI file; only types 0 and 1 can be rendered");

    // Checked before the length below, whose conversion to seconds goes through the file's ticks.
    if (! hasUnitOfTime (midi))
        throw UserError (shownName + " has no unit of time: its header gives 0 ticks");

    // A file lasting 108000 s, 30 hours, is over the 86400 s limit and is reported in hours.
    if (const auto seconds = lastNoteSeconds (midi); seconds > longestMidiFileSeconds)
        throw UserError (shownName + " would play for " + formatNumber (seconds / secondsPerHour) + " hours; brulk-render plays at most "
                         + formatNumber (longestMidiFileSeconds / secondsPerHour));

    return midi;
}

std::vector<ScheduledEvent> scheduleNoteEvents (const juce::MidiFile& file, double sampleRate)
{
    // Built once and used for every event, rather than once per note.
    const TempoMap tempoMap (file);
    std::vector<ScheduledEvent> events;

    forEachNote (file, [&] (const juce::MidiMessage& message)
    {
        // Ticks become seconds, then the nearest sample: 1.5 s at 48000 Hz gives sample 72000.
        events.push_back ({ std::llround (tempoMap.secondsAt (message.getTimeStamp()) * sampleRate), message });
    });

    std::stable_sort (events.begin(), events.end(), comesBefore);
    return events;
}

void checkPlayedNote (const PlayedNote& note)
{
    // Computed first, so that a start or length that is not a number, or is infinite, fails the
    // first check.
    const auto end = note.startSeconds + note.lengthSeconds;

    if (! std::isfinite (end) || note.startSeconds < 0.0)
        throw UserError ("a note starts at " + formatNumber (note.startSeconds) + " s; notes start at 0 s or later");

    // Written negated so that the length's sign is what is checked; a length of 0 s fails here.
    if (! (note.lengthSeconds > 0.0))
        throw UserError ("a note lasts " + formatNumber (note.lengthSeconds) + " s; notes last longer than 0 s");

    if (end > longestMidiFileSeconds)
        throw UserError ("a note ends after " + formatNumber (longestMidiFileSeconds / secondsPerHour) + " hours, the longest brulk-render plays");

    if (note.key < 0 || note.key > 127)
        throw UserError ("a note has key " + juce::String (note.key) + "; keys go from 0 to 127");

    // Starts at 1 because a note-on of velocity 0 would be taken for a note-off.
    if (note.velocity < 1 || note.velocity > 127)
        throw UserError ("a note has velocity " + juce::String (note.velocity) + "; velocities go from 1 to 127");
}

std::vector<ScheduledEvent> scheduleNotes (const std::vector<PlayedNote>& notes, double sampleRate)
{
    std::vector<ScheduledEvent> events;
    // Rounds to the nearest sample, as scheduleNoteEvents does.
    const auto sampleAt = [sampleRate] (double seconds) { return std::llround (seconds * sampleRate); };

    for (const auto& note : notes)
    {
        // The cast relies on checkPlayedNote having kept velocity from 1 to 127.
        events.push_back ({ sampleAt (note.startSeconds), juce::MidiMessage::noteOn (1, note.key, (juce::uint8) note.velocity) });
        events.push_back ({ sampleAt (note.startSeconds + note.lengthSeconds), juce::MidiMessage::noteOff (1, note.key) });
    }

    // A note of this key ending at 1.0 s and another starting at 1.0 s share a sample, and the
    // note-off goes first.
    std::stable_sort (events.begin(), events.end(), comesBefore);
    return events;
}
