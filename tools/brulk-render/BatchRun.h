#pragma once

#include "BatchFile.h"

// What became of one job of a batch.
struct BatchOutcome
{
    int line;
    juce::String output;     // the file written, as the job named it
    double audioSeconds = 0.0;
    juce::String error;      // empty when it was written
    juce::String warning;    // about a job written, as warningAbout() tells it
};

// Renders the jobs on that many threads at once, each job on an instrument of its own, and returns
// what became of each, in the order of the jobs. A job that fails is told in its outcome and the
// others go on. A bar shows the jobs done and failed and the time left when wanted and the standard
// error is a terminal. Ctrl-C or termination stop every render and end the program once their
// partial files are removed.
std::vector<BatchOutcome> runBatch (const std::vector<BatchJob>& jobs, int numThreads, bool showProgress);

// Where a batch's summary goes in its output folder.
inline constexpr const char* batchSummaryName = "summary.jsonl";

// The outcomes as JSON lines: {"line": 3, "output": "a.wav", "seconds": 1.5} or {"line": 4, "error": "..."}; a
// job written with a warning has it too: {"line": 5, "output": "b.wav", "seconds": 0.1, "warning": "..."}.
juce::String summaryOf (const std::vector<BatchOutcome>& outcomes);
