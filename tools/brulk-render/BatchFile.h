#pragma once

#include "CommandLine.h"

// A batch file holds one job a line, a JSON object (blank lines are skipped):
//
//     {"notes": [[0, 1, 36]], "preset": "Wobble", "output": "wobble-36.wav"}
//     {"midi": "song.mid", "patch": "mine.xml", "set": {"filter_cutoff": 400}, "rate": 44100, "format": "32f"}
//
// "midi" names a MIDI file, or "notes" lists notes as [start seconds, length seconds, key] with an
// optional velocity; "preset", "patch" (one file or a list), "set" (an object of parameter values),
// "rate", "block", "channels", "format" and "tail" are the command line's options. "output" names the
// file inside the output folder (default "job-LINE.wav"). Files the job reads are taken from the batch
// file's folder. Any other key is an error.
struct BatchJob
{
    int line;
    RenderOptions options;
    juce::String error; // why the job cannot be rendered; empty for one that can
};

inline constexpr juce::int64 largestBatchFileBytes = 256 * 1024 * 1024;
inline constexpr size_t longestBatchLineBytes = 1024 * 1024;

// Reads the jobs of the batch file, each starting from the options given (the command line's).
// A line that cannot be read, or whose output is not confined to the output folder, is the same
// file as another job's output or any job's input, is a job with its error. Throws a UserError
// when the file itself cannot be read.
std::vector<BatchJob> readBatchFile (const juce::File& batchFile, const juce::File& outFolder, const RenderOptions& defaults);
