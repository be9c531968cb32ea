#include "NoteHandling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
double noteFrequency (int note, int octave, int semitone) noexcept
{
    return 440.0 * std::pow (2.0, (double) (note + 12 * octave + semitone - 69) / 12.0);
}

// Giving a ramp its length jumps it to its target, which is set anew right after.
void setGlide (juce::SmoothedValue<double>& ramp, int glideSteps, bool glides, double from, double to) noexcept
{
    ramp.reset (glideSteps);

    if (glides)
    {
        ramp.setCurrentAndTargetValue (from);
        setRampTarget (ramp, to);
    }
    else
    {
        ramp.setCurrentAndTargetValue (to);
    }
}

// The voices' orders renumbered from 0 in the same relative order, so the oldest note stays the
// oldest.
void renumberVoiceOrders (EngineState& state) noexcept
{
    auto& voices = state.voices;
    std::array<int32_t, maxVoices> ranks {};

    for (size_t i = 0; i < voices.size(); ++i)
        for (size_t j = 0; j < voices.size(); ++j)
            if (voices[j].order < voices[i].order || (voices[j].order == voices[i].order && j < i))
                ++ranks[i];

    for (size_t i = 0; i < voices.size(); ++i)
        voices[i].order = ranks[i];

    state.notes.counter = maxVoices;
}

// The counter never overflows: before it would, the voices' orders are renumbered.
int32_t takeNoteOrder (EngineState& state) noexcept
{
    if (state.notes.counter == std::numeric_limits<int32_t>::max())
        renumberVoiceOrders (state);

    return state.notes.counter++;
}

void tuneVoice (EngineState& state, Voice& voice, int note, bool glides) noexcept
{
    const auto& settings = state.settings;
    auto& notes = state.notes;
    const auto frequency1 = noteFrequency (note, settings.osc1Octave, settings.osc1Semitone);
    const auto frequency2 = noteFrequency (note, settings.osc2Octave, settings.osc2Semitone);

    voice.osc1NoteFrequency = frequency1;
    voice.osc2NoteFrequency = frequency2;
    setGlide (voice.osc1Frequency, state.glideSteps, glides, notes.lastOsc1Frequency, frequency1);
    setGlide (voice.osc2Frequency, state.glideSteps, glides, notes.lastOsc2Frequency, frequency2);
    notes.lastOsc1Frequency = frequency1;
    notes.lastOsc2Frequency = frequency2;

    voice.note = note;
    voice.order = takeNoteOrder (state);
    voice.active = true;
    voice.released = false;
}

// An idle voice first, then a releasing one, then the oldest held note; lowest index on ties.
int chooseVoice (const EngineState& state, int limit) noexcept
{
    const auto& voices = state.voices;

    for (int i = 0; i < limit; ++i)
        if (! voices[(size_t) i].active)
            return i;

    for (int i = 0; i < limit; ++i)
        if (voices[(size_t) i].released)
            return i;

    int oldest = 0;

    for (int i = 1; i < limit; ++i)
        if (voices[(size_t) i].order < voices[(size_t) oldest].order)
            oldest = i;

    return oldest;
}

// A note glides when legato is on and another voice within the limit sounds.
void startPolyNote (EngineState& state, int note, int limit, bool legato) noexcept
{
    auto& voice = state.voices[(size_t) chooseVoice (state, limit)];
    voice.clear();

    const auto othersSound = std::any_of (state.voices.begin(), state.voices.begin() + limit,
                                          [] (const Voice& v) { return v.active; });
    tuneVoice (state, voice, note, legato && othersSound && state.notes.lastOsc1Frequency > 0.0);
    voice.envelope.noteOn();
}

// Every note but the first since the reset glides; a legato note keeps the voice's envelope and
// phases.
void startMonoNote (EngineState& state, int note, bool legato) noexcept
{
    auto& voice = state.voices[0];
    const auto legatoNote = legato && voice.active && ! voice.released;

    for (size_t i = 1; i < state.voices.size(); ++i)
        state.voices[i].clear();

    if (! legatoNote)
        voice.clear();

    tuneVoice (state, voice, note, state.notes.lastOsc1Frequency > 0.0);

    if (! legatoNote)
        voice.envelope.noteOn();
}
} // namespace

void startNote (EngineState& state, int note, const Voicing& voicing) noexcept
{
    state.notes.lastNote = note;

    if (voicing.mono)
        startMonoNote (state, note, voicing.legato);
    else
        startPolyNote (state, note, voicing.polyphony(), voicing.legato);
}

int glideStepsFor (double seconds, double sampleRate) noexcept
{
    const auto steps = std::floor (seconds * sampleRate);
    return steps > 0.0 ? (int) std::min (steps, (double) std::numeric_limits<int>::max()) : 0;
}

void releaseNote (EngineState& state, int note) noexcept
{
    for (auto& voice : state.voices)
    {
        if (voice.active && ! voice.released && voice.note == note)
        {
            voice.envelope.noteOff();
            voice.released = true;
        }
    }
}
