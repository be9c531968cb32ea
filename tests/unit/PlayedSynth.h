/*
 * Harness for the engine tests: a BrulkBassAudioProcessor prepared at construction, parameter
 * writes through the host-facing parameter objects, and MIDI fed through processBlock in blocks no
 * longer than the prepared 512 samples. block and play return channel 0 of the rendered audio and
 * keep the last whole buffer. engine exposes the processor's engine, so tests can read voice and
 * LFO state between blocks. Free helpers measure frequency, RMS and peak over the returned sample
 * vectors.
 */
#pragma once

#include "PluginProcessor.h"

#include <cmath>
#include <vector>

// A prepared instrument driven as a host drives it: parameters set through the parameter objects,
// notes sent as MIDI in the blocks that processBlock receives.
struct PlayedSynth
{
    explicit PlayedSynth (double rate = 48000.0, int channels = 2)
        : sampleRate (rate), channelCount (channels)
    {
        // 512 is the block size promised to the processor, which is why play never passes a longer
        // block.
        processor.prepareToPlay (rate, 512);
    }

    void set (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // Takes a real value and converts it through the parameter's own range, so snapping and
        // clamping apply as they would from a host.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    struct Event
    {
        int position;
        juce::MidiMessage message;
    };

    // Channel 1 and velocity 100; position is the sample offset within the block the event is sent
    // in.
    static Event on (int note, int position = 0) { return { position, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) }; }
    static Event off (int note, int position = 0) { return { position, juce::MidiMessage::noteOff (1, note) }; }

    // One block of the given length with the given events; returns channel 0.
    std::vector<float> block (int length, std::initializer_list<Event> events = {})
    {
        // A fresh buffer and MIDI list are made on each call.
        juce::AudioBuffer<float> buffer (channelCount, length);
        juce::MidiBuffer midi;

        for (const auto& event : events)
            midi.addEvent (event.message, event.position);

        processor.processBlock (buffer, midi);
        // Keeps every channel of the latest block for tests that look beyond channel 0.
        lastBuffer = buffer;
        return channelCount > 0 ? std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + length)
                                : std::vector<float>();
    }

    // Consecutive blocks of at most 512 samples, events applied in the first.
    std::vector<float> play (int length, std::initializer_list<Event> events = {})
    {
        // Only the first block carries events, and 1920 samples run as 512, 512, 512 and 384. A
        // length of 0 still makes one empty processBlock call.
        std::vector<float> out = block (std::min (length, 512), events);

        while ((int) out.size() < length)
        {
            const auto more = block (std::min (length - (int) out.size(), 512));
            out.insert (out.end(), more.begin(), more.end());
        }

        return out;
    }

    int activeVoices() const
    {
        int count = 0;
        for (const auto& voice : processor.engine.state.voices)
            count += voice.active ? 1 : 0;
        return count;
    }

    BrulkBassAudioProcessor processor;
    // Declared after processor, so the reference binds to an engine that is already constructed.
    SynthEngine& engine = processor.engine;
    double sampleRate;
    int channelCount;
    juce::AudioBuffer<float> lastBuffer;
};

// The frequency of a periodic signal from its rising zero crossings, interpolated between samples.
inline double measuredFrequency (const std::vector<float>& signal, double sampleRate)
{
    // Crossing positions are sample indices, so -1 marks that none has been found yet.
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t i = 1; i < signal.size(); ++i)
    {
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            // Interpolates linearly between the two samples: -0.25 then 0.75 puts the crossing
            // 0.25 past sample i - 1.
            const auto at = (double) (i - 1) + (double) signal[i - 1] / (double) (signal[i - 1] - signal[i]);

            if (first < 0.0)
                first = at;
            else
                ++crossings;

            last = at;
        }
    }

    // Counts whole cycles between the first and last crossings, so fewer than two crossings give
    // 0. First 10, last 310 and three cycles at 48000 Hz give 3 * 48000 / 300 = 480 Hz.
    return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
}

inline double rms (const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) signal[i] * signal[i];
    // The range is half-open, from to just before to.
    return std::sqrt (sum / (double) (to - from));
}

inline float peak (const std::vector<float>& signal, size_t from, size_t to)
{
    float largest = 0.0f;
    for (size_t i = from; i < to; ++i)
        largest = std::max (largest, std::abs (signal[i]));
    // Largest absolute value; 0 for an empty range.
    return largest;
}
