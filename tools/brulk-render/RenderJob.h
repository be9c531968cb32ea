#pragma once

#include "AudioFileFormat.h"
#include "NoteSchedule.h"
#include "OfflineRender.h"
#include "OutputFile.h"
#include "PluginProcessor.h"

#include <optional>

// One render, however it was asked for: on the command line, as a line of a batch file, or from
// Python. All of them render through the functions below, so the same job gives the same samples.
struct RenderJob
{
    std::optional<juce::File> midiFile; // played if given, else the notes
    std::vector<PlayedNote> notes;
    std::optional<juce::String> preset; // then the patches, then the settings
    juce::Array<juce::File> patches;
    juce::StringArray settings;         // "id=value"
    RenderSettings render;
};

// Reads the job's inputs and gives the processor (a new one) the job's sound: the preset, then the
// patches in order, then the settings. Returns the note events to play. Throws a UserError naming
// what is wrong before anything is played.
std::vector<ScheduledEvent> prepareJob (BrulkBassAudioProcessor& processor, const RenderJob& job);

// What a person should hear of before a job's render, which is not wrong enough to stop it: a
// MIDI file without a note renders silence. Empty when there is nothing to tell.
juce::String warningAbout (const RenderJob& job, const std::vector<ScheduledEvent>& events);

// Renders the prepared events into the file in the format, with the bits per sample it stores (32 is
// floating point), and hands every block to `alsoSend` too when given. Returns the number of frames.
juce::int64 renderToAudioFile (BrulkBassAudioProcessor& processor, const std::vector<ScheduledEvent>& events,
                               const RenderSettings& settings, const AudioFileFormat& format, int bitsPerSample,
                               OutputFile& file, const AudioSink& alsoSend, const ProgressCallback& progress);

// The whole job into a file of the format, on a new instrument, put in place once complete. Returns
// the number of frames.
// The warning about the job, if any, is put in `warning` when given.
juce::int64 renderJobToFile (const RenderJob& job, const NamedFile& output, const AudioFileFormat& format, int bitsPerSample,
                             const ProgressCallback& progress, juce::String* warning = nullptr);

// Hands out the vector a render in memory fills: empty, with room for at least the number of samples
// asked. A caller rendering job after job can hand out memory it holds already, so that no render
// waits for fresh pages from the system.
using SampleStorage = std::function<std::vector<float> (size_t numSamples)>;

// The whole job in memory, frame after frame, the channels of each frame side by side: the samples a
// 32-bit float file of the job holds. Without `storage`, in a new vector.
std::vector<float> renderJobInterleaved (const RenderJob& job, const ProgressCallback& progress, juce::String* warning = nullptr,
                                         const SampleStorage& storage = {});
