/*
 * Drives a fresh BrulkBassAudioProcessor with fuzzer bytes as hostile host input, then aborts if
 * any parameter's raw value is non-finite or out of its range, or if two normal blocks with a held
 * note give a non-finite sample. restoreArbitraryState hands the bytes whole to
 * setStateInformation. processArbitraryBlocks reads them through ByteReader in a fixed order: a
 * sample rate, a block count, then per block the parameter values, the buffer shape and the MIDI
 * events. Parameters are reset to their defaults before the checks, so only damage that outlasts
 * the hostile values fails.
 */
#include "HostileInputs.h"

#include "ByteReader.h"
#include "PluginProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int normalBlockSize = 512;
// Also the block size given to prepareToPlay, so no buffer built below is longer than announced.
constexpr int maxBlockSize = 8192;
constexpr int maxBlocks = 8;
constexpr int maxEventsPerBlock = 32;
constexpr double sampleRates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "broken instance: %s %s\n", what, detail.toRawUTF8());
    std::abort();
}

void expectHealthyParameters (BrulkBassAudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto value = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();

        // The raw value is in the parameter's own units, so it is compared with the range's start
        // and end, not with 0 to 1.
        if (! std::isfinite (value) || value < range.start || value > range.end)
            fail ("parameter", ranged->getParameterID() + " = " + juce::String (value));
    }
}

// Two blocks with a note held must give finite samples.
void expectFiniteOutput (BrulkBassAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, normalBlockSize);
    juce::MidiBuffer midi;

    // Only block 0 carries the note-on, so block 1 renders the note while it is held.
    for (int block = 0; block < 2; ++block)
    {
        midi.clear();
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    fail ("output", "sample " + juce::String (i));
    }
}

void addArbitraryEvents (ByteReader& input, juce::MidiBuffer& midi)
{
    const int count = input.readInRange (0, maxEventsPerBlock);

    for (int e = 0; e < count; ++e)
    {
        // The length keeps only the first one to three of these four bytes in memory order. The
        // position is any int32, negative or past the block's end included.
        const auto bytes = input.read<uint32_t>();
        const auto length = input.readInRange (1, 3);
        const auto position = input.read<int32_t>();
        midi.addEvent (&bytes, length, position);
    }
}

// Any float at all, NaN and infinities included, as a host's normalised value.
void setArbitraryParameterValues (ByteReader& input, BrulkBassAudioProcessor& processor)
{
    const auto& params = processor.getParameters();
    const int count = input.readInRange (0, params.size());

    for (int i = 0; i < count; ++i)
    {
        auto* p = params[input.readInRange (0, params.size() - 1)];
        p->setValueNotifyingHost (input.read<float>());
    }
}

// Mostly a rate from the list; with the choice's top bit set, any double at all, as a host may
// announce anything, infinity included.
double readSampleRate (ByteReader& input)
{
    const auto choice = input.read<uint32_t>();

    // Otherwise the value picks from the list by modulo: for example, choice 9 gives 9 % 7 = 2,
    // which is 44100.
    if ((choice & 0x80000000u) != 0)
        return input.read<double>();

    return sampleRates[choice % std::size (sampleRates)];
}

void restoreDefaults (BrulkBassAudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());
}
} // namespace

void restoreArbitraryState (const uint8_t* data, size_t size)
{
    BrulkBassAudioProcessor processor;
    processor.prepareToPlay (48000.0, normalBlockSize);
    // setStateInformation takes an int size, so larger inputs are cut to its maximum.
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    expectHealthyParameters (processor);
    expectFiniteOutput (processor);
}

void processArbitraryBlocks (const uint8_t* data, size_t size)
{
    ByteReader input (data, size);
    BrulkBassAudioProcessor processor;
    processor.prepareToPlay (readSampleRate (input), maxBlockSize);

    const int blocks = input.readInRange (1, maxBlocks);
    juce::MidiBuffer midi;

    // Stops early once the bytes run out, so a short input plays fewer blocks than it asked for.
    for (int b = 0; b < blocks && input.remaining() > 0; ++b)
    {
        setArbitraryParameterValues (input, processor);
        // Takes 1 to 3 channels and 0 to 8192 samples, so empty blocks are fed too.
        juce::AudioBuffer<float> buffer (input.readInRange (1, 3), input.readInRange (0, maxBlockSize));
        midi.clear();
        addArbitraryEvents (input, midi);
        processor.processBlock (buffer, midi);
    }

    // Once the host sends valid values again the instrument must sound normally.
    restoreDefaults (processor);
    expectHealthyParameters (processor);
    expectFiniteOutput (processor);
}
