#pragma once

#include "NamedFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <optional>

// A sound file format the renderer writes, chosen by the output's extension.
struct AudioFileFormat
{
    const char* extension; // with its dot, in lower case
    const char* name;

    // The sample formats --format may choose, as bits per sample (32 is floating point), the
    // default first; none where the encoder stores the sound its own way.
    std::vector<int> bitsPerSample;

    // How the framework's writer is made.
    std::function<std::unique_ptr<juce::AudioFormat>()> makeFormat;
    int qualityOptionIndex;
};

// The format a file's extension names, in any case; a name without an extension, and the standard
// output, are written as WAV. Throws a UserError for any other extension, listing those written.
const AudioFileFormat& audioFileFormatFor (const NamedFile& file);

// The bits per sample the format stores: the one --format asked for, or its default. Throws a
// UserError when the format cannot store what was asked for.
int bitsPerSampleFor (const AudioFileFormat& format, std::optional<int> asked);

// A writer of the format onto the stream, which it takes over. Throws a UserError when the format
// cannot be written with these settings.
std::unique_ptr<juce::AudioFormatWriter> createAudioFileWriter (const AudioFileFormat& format,
                                                                std::unique_ptr<juce::OutputStream> stream,
                                                                double sampleRate, int numChannels, int bitsPerSample);

// The bits per sample --format names: "16", "24" or "32f" (floating point), in any case.
std::optional<int> bitsPerSampleNamed (const juce::String& name);
juce::String sampleFormatName (int bitsPerSample);
