#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <string>
#include <vector>

// Builds a Standard MIDI File track by track, at 480 ticks per quarter note unless told otherwise.
class MidiFileBuilder
{
public:
    explicit MidiFileBuilder (int numTracks) : tracks ((size_t) numTracks) {}

    MidiFileBuilder& add (int track, double tick, juce::MidiMessage message)
    {
        message.setTimeStamp (tick);
        tracks[(size_t) track].addEvent (message);
        return *this;
    }

    MidiFileBuilder& useSmpteTime (int framesPerSecond, int ticksPerFrame)
    {
        smpte = { framesPerSecond, ticksPerFrame };
        return *this;
    }

    MidiFileBuilder& useTicksPerQuarterNote (int ticks)
    {
        ticksPerQuarterNote = ticks;
        return *this;
    }

    juce::MemoryBlock bytes (int fileType) const
    {
        juce::MidiFile file;

        // The header word holds minus the frame rate in its high byte. The framework's
        // setSmpteTimeFormat forms it by shifting a negative number (undefined behaviour), so the
        // word is built here and stored through the raw setter.
        if (smpte.first != 0)
            file.setTicksPerQuarterNote ((short) (-smpte.first * 256 + smpte.second));
        else
            file.setTicksPerQuarterNote (ticksPerQuarterNote);

        for (const auto& track : tracks)
            file.addTrack (track);

        juce::MemoryOutputStream out;
        file.writeTo (out, fileType);
        return out.getMemoryBlock();
    }

private:
    std::vector<juce::MidiMessageSequence> tracks;
    std::pair<int, int> smpte { 0, 0 };
    int ticksPerQuarterNote = 480;
};

// Standard MIDI Files put together byte by byte, for the damaged ones no writer makes.
namespace RawMidi
{
inline std::string bigEndian (juce::uint32 value, int numBytes)
{
    std::string bytes;

    for (int i = numBytes - 1; i >= 0; --i)
        bytes += (char) ((value >> (8 * i)) & 0xff);

    return bytes;
}

// A track chunk of the events, declaring their length unless told another.
inline std::string track (const std::string& events, std::optional<juce::uint32> declaredLength = {})
{
    return "MTrk" + bigEndian (declaredLength.value_or ((juce::uint32) events.size()), 4) + events;
}

// The header, at 480 ticks per quarter note, then the chunks.
inline juce::MemoryBlock file (int type, int declaredTracks, const std::string& chunks)
{
    const auto bytes = "MThd" + bigEndian (6, 4) + bigEndian ((juce::uint32) type, 2) + bigEndian ((juce::uint32) declaredTracks, 2)
                     + bigEndian (480, 2) + chunks;
    return { bytes.data(), bytes.size() };
}

// A note on key 40 at tick 0 and its end a quarter later, and the end of the track.
inline const std::string oneNote = std::string ("\x00\x90\x28\x64", 4) + std::string ("\x83\x60\x80\x28\x00", 5) + std::string ("\x00\xff\x2f\x00", 4);
inline const std::string endOnly = std::string ("\x00\xff\x2f\x00", 4);
} // namespace RawMidi
