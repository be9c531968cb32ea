/*
 * Checks the one-line device status the standalone player shows: with no audio device name it
 * points to Settings, otherwise it gives the name and rate, and it counts MIDI inputs as none, one
 * or several.
 */
#include "standalone/PlayerBar.h"

#include <gtest/gtest.h>

TEST (StandaloneStatus, SaysWhatItPlaysThroughOrThatThereIsNothing)
{
    struct Case { const char* audio; double rate; int midi; const char* expected; };
    const Case cases[] = {
        { "", 0.0, 0, "No audio device is available: choose one in Settings  |  no MIDI input" },
        { "", 0.0, 1, "No audio device is available: choose one in Settings  |  1 MIDI input" },
        { "Built-in Audio", 48000.0, 0, "Audio: Built-in Audio at 48000 Hz  |  no MIDI input" },
        { "system", 44100.0, 3, "Audio: system at 44100 Hz  |  3 MIDI inputs" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (deviceStatus (c.audio, c.rate, c.midi), c.expected);
}
