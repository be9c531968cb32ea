#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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
