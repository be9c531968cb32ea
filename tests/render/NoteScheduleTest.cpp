/*
 * Checks that MIDI files built in memory are read and turned into note events placed on output
 * samples. Each scheduling case writes its tempo events and notes through MidiFileBuilder, reads
 * the bytes back with readMidiFile and passes the result to scheduleNoteEvents, so the reading of
 * the format, the tempo map and the merge of tracks are tested together. Other tests hold
 * readMidiFile to its exact message for each damaged or unplayable file, compare TempoMap with the
 * framework's own tick-to-seconds conversion on random files, and schedule a file of many tempo
 * changes under a watchdog.
 */
#include "NoteSchedule.h"
#include "TempoMap.h"
#include "Watchdog.h"
#include "UserError.h"
#include "render/TestMidi.h"

#include <gtest/gtest.h>

namespace
{
// One tempo meta event: the track that holds it, its tick, and the length of a quarter note in
// microseconds.
struct Tempo
{
    int track, tick;
    int microsecondsPerQuarter;
};

// One note event of a test file; channel is 1 unless a case about channels gives another.
struct Note
{
    int track, tick, note;
    bool on;
    int channel = 1;
};

// One event scheduleNoteEvents should return, in order: its sample position, its note number, and
// whether it is a note-on.
struct Expected
{
    juce::int64 position;
    int note;
    bool on;
};

// Microseconds per quarter note are 60,000,000 divided by the tempo, so 500000 is 120 bpm, 1000000
// is 60 bpm and 400000 is 150 bpm.
constexpr int bpm120 = 500000, bpm60 = 1000000, bpm150 = 400000;

// One scheduling case: the file type and sample rate, the tempo events and notes to write, and the
// events expected back, in order.
struct Case
{
    const char* name;
    int fileType;
    double sampleRate;
    std::vector<Tempo> tempos;
    std::vector<Note> notes;
    std::vector<Expected> expected;
    int smpteFramesPerSecond = 0; // with 40 ticks per frame; 0 keeps ticks per quarter note
};

// Goes through the bytes of a real file rather than a juce::MidiFile built in memory, so the
// reader's handling of the format is part of every case.
std::vector<ScheduledEvent> scheduleThroughAFile (const MidiFileBuilder& builder, int fileType, double sampleRate)
{
    juce::MemoryInputStream stream (builder.bytes (fileType), true);
    return scheduleNoteEvents (readMidiFile (stream, "test"), sampleRate);
}

// Gives the builder as many tracks as the highest track any tempo or note names, plus one, so a
// case may leave a track empty.
std::vector<ScheduledEvent> scheduleThroughAFile (const Case& c)
{
    auto maxTrack = 0;
    for (const auto& n : c.notes) maxTrack = std::max (maxTrack, n.track);
    for (const auto& t : c.tempos) maxTrack = std::max (maxTrack, t.track);

    MidiFileBuilder builder (maxTrack + 1);

    // Zero frames per second keeps the builder's ticks per quarter note; the expected positions
    // show 480, as tick 480 at 120 bpm lands on sample 24000.
    if (c.smpteFramesPerSecond != 0)
        builder.useSmpteTime (c.smpteFramesPerSecond, 40);

    for (const auto& t : c.tempos)
        builder.add (t.track, t.tick, juce::MidiMessage::tempoMetaEvent (t.microsecondsPerQuarter));

    // Note-offs are written here as real note-off messages; the velocity-zero form has its own
    // test.
    for (const auto& n : c.notes)
        builder.add (n.track, n.tick, n.on ? juce::MidiMessage::noteOn (n.channel, n.note, (juce::uint8) 100)
                                           : juce::MidiMessage::noteOff (n.channel, n.note));

    return scheduleThroughAFile (builder, c.fileType, c.sampleRate);
}
} // namespace

// The events of all tracks come back as one list in sample order, and each is compared in turn, so
// order matters as much as position. In the tempo-change case tick 1440 lies 480 ticks after the
// change to 60 bpm at tick 960 (1 s), so it plays at 2 s, sample 96000; tick 2400 lies 480 ticks
// after the change to 150 bpm at tick 1920 (3 s), so 3.4 s, sample 163200.
TEST (NoteSchedule, PlacesEveryNoteOfEveryTrackOnItsSample)
{
    // At 480 ticks per quarter and 120 bpm a tick is 1/960 s, so tick 240 is sample 12000 at 48
    // kHz; in SMPTE time 25 frames of 40 ticks make 1000 ticks a second, so tick 250 is sample
    // 12000 whatever the tempo; at 44.1 kHz tick 1 is 45.94 samples and tick 9 is 413.44, which
    // round to 46 and 413.
    const Case cases[] = {
        { "without a tempo event the file plays at 120 bpm", 0, 48000.0, {},
          { { 0, 0, 40, true }, { 0, 480, 40, false }, { 0, 720, 43, true } },
          { { 0, 40, true }, { 24000, 40, false }, { 36000, 43, true } } },

        { "a tempo change moves only what comes after it", 1, 48000.0,
          { { 0, 0, bpm120 }, { 0, 960, bpm60 }, { 0, 1920, bpm150 } },
          { { 1, 480, 40, true }, { 1, 960, 41, true }, { 1, 1440, 42, true }, { 1, 2400, 43, true } },
          { { 24000, 40, true }, { 48000, 41, true }, { 96000, 42, true }, { 163200, 43, true } } },

        { "tracks merge in time order whatever their channels", 1, 48000.0, { { 0, 0, bpm120 } },
          { { 1, 0, 40, true }, { 1, 960, 40, false, 1 }, { 2, 480, 50, true, 10 }, { 2, 1440, 50, false, 10 },
            { 3, 240, 60, true, 16 }, { 3, 1200, 60, false, 16 } },
          { { 0, 40, true }, { 12000, 60, true }, { 24000, 50, true }, { 48000, 40, false },
            { 60000, 60, false }, { 72000, 50, false } } },

        { "a tempo event on a note track sets the time of every track", 1, 48000.0, { { 2, 0, bpm60 } },
          { { 1, 480, 40, true }, { 2, 960, 41, true } },
          { { 48000, 40, true }, { 96000, 41, true } } },

        { "at one sample a note-off from a later track comes before a note-on", 1, 48000.0, {},
          { { 1, 480, 40, true }, { 2, 0, 40, true }, { 2, 480, 40, false } },
          { { 0, 40, true }, { 24000, 40, false }, { 24000, 40, true } } },

        { "SMPTE time ignores tempo events", 1, 48000.0, { { 0, 0, bpm60 } },
          { { 1, 250, 40, true }, { 1, 1000, 40, false } },
          { { 12000, 40, true }, { 48000, 40, false } }, 25 },

        { "positions round to the nearest sample", 0, 44100.0, {},
          { { 0, 1, 40, true }, { 0, 9, 40, false } },
          { { 46, 40, true }, { 413, 40, false } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto events = scheduleThroughAFile (c);
        // The count is checked first, so the indexed comparisons never read past either list.
        ASSERT_EQ (events.size(), c.expected.size());

        for (size_t i = 0; i < events.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (events[i].samplePosition, c.expected[i].position);
            EXPECT_EQ (events[i].message.getNoteNumber(), c.expected[i].note);
            EXPECT_EQ (events[i].message.isNoteOn(), c.expected[i].on);
        }
    }
}

// Controller, program change and pitch wheel events are dropped, and a note-on of velocity zero
// comes back as a note-off at its own place, tick 480, sample 24000.
TEST (NoteSchedule, KeepsOnlyNotesAndReadsVelocityZeroAsNoteOff)
{
    MidiFileBuilder builder (1);
    builder.add (0, 0, juce::MidiMessage::controllerEvent (1, 64, 127))
           .add (0, 0, juce::MidiMessage::programChange (1, 5))
           .add (0, 0, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90))
           .add (0, 240, juce::MidiMessage::pitchWheel (1, 9000))
           .add (0, 480, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 0));

    const auto events = scheduleThroughAFile (builder, 0, 48000.0);

    // Only the first note-on and the velocity-zero event are left, so exactly two events remain.
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].message.isNoteOn());
    EXPECT_EQ (events[1].samplePosition, 24000);
    EXPECT_TRUE (events[1].message.isNoteOff());
}

// Every case must throw UserError with its exact message; a file read without an error fails the
// case.
TEST (NoteSchedule, RefusesFilesItCannotPlay)
{
    // A type 2 file whose note lies on its second track.
    MidiFileBuilder typeTwo (2);
    typeTwo.add (1, 0, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90));

    // Begins like a header but stops long before a whole one.
    const juce::String notMidi = "MThd but nothing more";

    struct Case { const char* name; juce::MemoryBlock bytes; const char* message; };
    // Each builder is broken in one way: no ticks per quarter note, no ticks per SMPTE frame, or a
    // note-off at tick 1 << 27, 134217728 ticks, which at 960 ticks a second is about 139810
    // seconds.
    MidiFileBuilder noTicks (1), noTicksPerFrame (1), tooLong (1);
    noTicks.useTicksPerQuarterNote (0).add (0, 480, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90));
    noTicksPerFrame.useSmpteTime (25, 0).add (0, 480, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90));
    // At 480 ticks per quarter note and 120 bpm: 38.8 hours.
    tooLong.add (0, 0, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90)).add (0, 1 << 27, juce::MidiMessage::noteOff (1, 40));

    // The name given to readMidiFile, here 'x.mid' with its quotes, is put into every message as
    // given; the RawMidi helpers write bytes directly for damage the builder cannot produce.
    const Case cases[] = {
        { "type 2", typeTwo.bytes (2), "'x.mid' is a type 2 MIDI file; only types 0 and 1 can be rendered" },
        { "text", juce::MemoryBlock ("these are not notes", 19), "'x.mid' is not a Standard MIDI File" },
        { "a header cut short", juce::MemoryBlock (notMidi.toRawUTF8(), notMidi.getNumBytesAsUTF8()), "'x.mid' is damaged: its header is cut short" },
        { "more tracks declared than held", RawMidi::file (1, 65535, RawMidi::track (RawMidi::oneNote)),
          "'x.mid' is damaged: its header declares 65535 tracks, but it holds 1" },
        { "fewer tracks declared than held", RawMidi::file (1, 1, RawMidi::track (RawMidi::oneNote) + RawMidi::track (RawMidi::endOnly)),
          "'x.mid' is damaged: its header declares 1 track, but it holds 2" },
        { "type 0 of two tracks", RawMidi::file (0, 2, RawMidi::track (RawMidi::oneNote) + RawMidi::track (RawMidi::endOnly)),
          "'x.mid' is damaged: it is of type 0, which holds one track, but its header declares 2 tracks" },
        { "type 3", RawMidi::file (3, 1, RawMidi::track (RawMidi::oneNote)),
          "'x.mid' is damaged: its header gives type 3; MIDI files are of type 0, 1 or 2" },
        { "a track longer than the file", RawMidi::file (1, 1, RawMidi::track (RawMidi::oneNote, 100)),
          "'x.mid' is damaged: track 1 is cut short: it declares 100 bytes, and the file holds 13 after its start" },
        { "a meta event longer than its track", RawMidi::file (1, 1, RawMidi::track (RawMidi::oneNote.substr (0, 4) + std::string ("\x00\xff\x01\x7f" "ab", 6))),
          "'x.mid' is damaged: track 1, event 2: a meta event of 127 bytes runs past the track's end" },
        { "a message cut short", RawMidi::file (1, 1, RawMidi::track (std::string ("\x00\x90\x28", 3))),
          "'x.mid' is damaged: track 1, event 1: a message runs past the track's end" },
        { "a time without its event", RawMidi::file (1, 1, RawMidi::track (RawMidi::oneNote + std::string ("\x81", 1))),
          "'x.mid' is damaged: track 1, event 4: a time runs past the track's end" },
        { "empty", {}, "'x.mid' is not a Standard MIDI File" },
        { "no ticks per quarter note", noTicks.bytes (0), "'x.mid' has no unit of time: its header gives 0 ticks" },
        { "no ticks per frame", noTicksPerFrame.bytes (0), "'x.mid' has no unit of time: its header gives 0 ticks" },
        { "longer than a day", tooLong.bytes (0), "'x.mid' would play for 38.8361 hours; brulk-render plays at most 24" },
        { "larger than the largest", juce::MemoryBlock ((size_t) largestMidiFileBytes + 1, true),
          "'x.mid' is larger than 16 MB, the most brulk-render reads of a MIDI file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // With false the stream reads the case's block in place rather than keeping a copy of its
        // own.
        juce::MemoryInputStream stream (c.bytes, false);

        try
        {
            // Called only for its throw; the file it returns is not used.
            readMidiFile (stream, "'x.mid'");
            ADD_FAILURE() << "accepted";
        }
        catch (const UserError& error)
        {
            EXPECT_STREQ (error.what(), c.message);
        }
    }
}

// The tempo map gives exactly the seconds of the framework's own conversion, for files with tempo
// changes and time signatures on any track, several at one tick, and for SMPTE time.
TEST (NoteSchedule, TimesEveryEventExactlyAsTheFrameworksConversion)
{
    // A fixed seed, so every run builds the same 200 files and a failure can be repeated.
    juce::Random random (20);

    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE (round);
        const auto numTracks = 1 + random.nextInt (4);
        MidiFileBuilder builder (numTracks);

        // One round in ten uses SMPTE time, 24 to 30 frames a second and 1 to 100 ticks a frame;
        // the others use 1 to 2000 ticks per quarter note.
        if (round % 10 == 9)
            builder.useSmpteTime (24 + random.nextInt (7), 1 + random.nextInt (100));
        else
            builder.useTicksPerQuarterNote (1 + random.nextInt (2000));

        // Forty events per file, each a tempo change, a time signature or a note-on, on a random
        // track.
        for (int i = 0; i < 40; ++i)
        {
            const auto track = random.nextInt (numTracks);
            const auto tick = random.nextInt (20) * 97; // ticks repeat, so events fall together

            switch (random.nextInt (3))
            {
                case 0:  builder.add (track, tick, juce::MidiMessage::tempoMetaEvent (1 + random.nextInt (2000000))); break;
                case 1:  builder.add (track, tick, juce::MidiMessage::timeSignatureMetaEvent (3, 4)); break;
                // A note moves up to 96 ticks past a multiple of 97, so notes fall between the
                // tempo changes as well as on them.
                default: builder.add (track, tick + random.nextInt (97), juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90)); break;
            }
        }

        juce::MemoryInputStream stream (builder.bytes (1), true);
        const auto file = readMidiFile (stream, "random");
        // Built from the file as read, whose timestamps are still in ticks.
        const TempoMap tempoMap (file);
        // A copy, so the original keeps its ticks for the tempo map while the copy's timestamps
        // become seconds.
        auto converted = file;
        converted.convertTimestampTicksToSeconds();

        // ASSERT_EQ rather than a tolerance: the tempo map must reach the very same double as the
        // framework, for every event of every track.
        for (int track = 0; track < file.getNumTracks(); ++track)
            for (int i = 0; i < file.getTrack (track)->getNumEvents(); ++i)
                ASSERT_EQ (tempoMap.secondsAt (file.getTrack (track)->getEventPointer (i)->message.getTimeStamp()),
                           converted.getTrack (track)->getEventPointer (i)->message.getTimeStamp())
                    << "track " << track << ", event " << i;
    }
}

// The framework's conversion walks every tempo change for every event: this file would keep it
// busy for minutes. Scheduling it takes a moment.
TEST (NoteSchedule, ManyTempoChangesCostNoMoreThanTheirLength)
{
    // 150000 tempo changes on one track, and a note-on and a note-off at each of those ticks on
    // another, 300000 note events in all.
    constexpr int count = 150000;
    MidiFileBuilder crafted (2);

    for (int i = 0; i < count; ++i)
    {
        crafted.add (0, i, juce::MidiMessage::tempoMetaEvent (500000 + i % 7));
        crafted.add (1, i, juce::MidiMessage::noteOn (1, 40 + i % 12, (juce::uint8) 90));
        crafted.add (1, i, juce::MidiMessage::noteOff (1, 40 + i % 12));
    }

    // Made before the file is read and alive to the end of the test, so both the reading and the
    // scheduling fall within its 30 seconds.
    const Watchdog watchdog ("scheduling a file of many tempo changes", std::chrono::seconds (30));
    juce::MemoryInputStream stream (crafted.bytes (1), true);
    const auto events = scheduleNoteEvents (readMidiFile (stream, "crafted"), 48000.0);

    // Every note-on and note-off is kept, two per tick, and the last lies later than the first, so
    // the tempo changes were applied along the way.
    ASSERT_EQ (events.size(), (size_t) count * 2);
    EXPECT_GT (events.back().samplePosition, events.front().samplePosition);
}
