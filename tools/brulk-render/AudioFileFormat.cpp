/*
 * Maps an output file's extension to one of three sound file formats and builds the framework
 * writer for it. The static format table keeps WAV first, so WAV is the fallback, and it lists
 * each format's allowed bit depths with the default first. Callers pick a format with
 * audioFileFormatFor, settle the bit depth with bitsPerSampleFor (which checks a --format value
 * parsed by bitsPerSampleNamed), and then call createAudioFileWriter. Each step throws a UserError
 * that names the format and the accepted values.
 */
#include "AudioFileFormat.h"

#include "NumberText.h"
#include "UserError.h"

#include <algorithm>

namespace
{
// The names --format takes, in any case.
const std::pair<const char*, int> sampleFormats[] { { "16", 16 }, { "24", 24 }, { "32f", 32 } };

// The framework's Ogg Vorbis quality option "192 kbps": Vorbis quality 0.6, transparent for most
// listeners.
constexpr int oggVorbisQuality = 6;

// Built on first use and kept for the program's life, so the references handed out by
// audioFileFormatFor stay valid. The order matters: the first entry is the fallback format.
const std::vector<AudioFileFormat>& audioFileFormats()
{
    // WAV lists 24 first, so 24-bit is the default; FLAC offers no 32, and Ogg's empty list marks
    // a format whose encoder picks its own sample storage.
    static const std::vector<AudioFileFormat> formats {
        { ".wav", "WAV", { 24, 16, 32 }, [] { return std::make_unique<juce::WavAudioFormat>(); }, 0 },
        // The framework's default compression level.
        { ".flac", "FLAC", { 24, 16 }, [] { return std::make_unique<juce::FlacAudioFormat>(); }, 0 },
        { ".ogg", "Ogg Vorbis", {}, [] { return std::make_unique<juce::OggVorbisAudioFormat>(); }, oggVorbisQuality },
    };
    return formats;
}

// The one bit depth the framework's writer of a format without a choice takes.
constexpr int encoderBitsPerSample = 32;

// The framework's writer options arrived in 8.0.9, which deprecates the call taking the settings.
#define BRULK_HAS_WRITER_OPTIONS (JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && JUCE_BUILDNUMBER >= 9))

// Both branches give the writer ownership of the stream only when the writer is created. In the
// older branch the raw pointer is handed over and released only on success; on failure the
// unique_ptr still owns the stream and destroys it on return.
std::unique_ptr<juce::AudioFormatWriter> makeWriter (juce::AudioFormat& format, std::unique_ptr<juce::OutputStream> stream,
                                                     double sampleRate, int numChannels, int bitsPerSample, int quality)
{
   #if BRULK_HAS_WRITER_OPTIONS
    const auto options = juce::AudioFormatWriterOptions{}.withSampleRate (sampleRate)
                                                         .withNumChannels (numChannels)
                                                         .withBitsPerSample (bitsPerSample)
                                                         .withQualityOptionIndex (quality);
    return format.createWriterFor (stream, options);
   #else
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, quality));

    if (writer != nullptr)
        stream.release(); // the writer owns it now

    return writer;
   #endif
}
} // namespace

const AudioFileFormat& audioFileFormatFor (const NamedFile& file)
{
    const auto& formats = audioFileFormats();
    const auto extension = file.file().getFileExtension().toLowerCase();

    // The extension is lowercased first, so "Take.WAV" matches ".wav"; the standard output and
    // extensionless names both fall back to the first table entry.
    if (file.isStandardOutput() || extension.isEmpty())
        return formats.front();

    for (const auto& format : formats)
        if (extension == format.extension)
            return format;

    juce::StringArray written;

    for (const auto& format : formats)
        written.add (format.extension);

    // The last extension is joined with "and", so the message reads e.g. "brulk-render writes
    // .wav, .flac and .ogg files".
    throw UserError ("cannot write " + file.describe() + ": brulk-render writes " + written.joinIntoString (", ", 0, written.size() - 1)
                     + " and " + written[written.size() - 1] + " files");
}

std::optional<int> bitsPerSampleNamed (const juce::String& name)
{
    for (const auto& [text, bits] : sampleFormats)
        if (name.equalsIgnoreCase (text))
            return bits;

    return {};
}

juce::String sampleFormatName (int bitsPerSample)
{
    for (const auto& [text, bits] : sampleFormats)
        if (bits == bitsPerSample)
            return text;

    // Only 16, 24 and 32 have names; any other value trips the assertion in debug builds and
    // yields an empty string.
    jassertfalse;
    return {};
}

int bitsPerSampleFor (const AudioFileFormat& format, std::optional<int> asked)
{
    // Ogg Vorbis reaches this branch. Asking for a format there is an error; otherwise the writer
    // is given 32 bits.
    if (format.bitsPerSample.empty())
    {
        if (asked)
            throw UserError (juce::String ("--format does not apply to ") + format.name + " files, whose encoder chooses how to store the sound");

        return encoderBitsPerSample;
    }

    if (! asked)
        return format.bitsPerSample.front();

    if (std::find (format.bitsPerSample.begin(), format.bitsPerSample.end(), *asked) == format.bitsPerSample.end())
    {
        juce::StringArray names;

        for (auto bits : format.bitsPerSample)
            names.add (sampleFormatName (bits));

        // Sorting puts the names in a fixed order whatever the table order, e.g. FLAC's {24, 16}
        // asked for 32 gives "FLAC files take --format 16 or 24, got 32f".
        names.sort (true);
        throw UserError (juce::String (format.name) + " files take --format " + names.joinIntoString (" or ")
                         + ", got " + sampleFormatName (*asked));
    }

    return *asked;
}

std::unique_ptr<juce::AudioFormatWriter> createAudioFileWriter (const AudioFileFormat& format,
                                                                std::unique_ptr<juce::OutputStream> stream,
                                                                double sampleRate, int numChannels, int bitsPerSample)
{
    const auto audioFormat = format.makeFormat();
    auto writer = makeWriter (*audioFormat, std::move (stream), sampleRate, numChannels, bitsPerSample, format.qualityOptionIndex);

    // A null writer means the format refused this channel count or sample rate, which is reported
    // as a user error rather than a crash.
    if (writer == nullptr)
        throw UserError (juce::String (format.name) + " files cannot hold " + juce::String (numChannels) + " channels at "
                         + formatNumber (sampleRate) + " Hz");

    return writer;
}
