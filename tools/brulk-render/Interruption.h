#pragma once

// Ctrl-C and termination. While no output file is being written they end the program at once:
// there is nothing to clean up, and reading an input may wait for ever (a FIFO without a writer).
// While one is, they only ask the work to stop, so that the partial files are removed.
void handleInterruptions();

// Whether Ctrl-C or termination has asked the work to stop.
bool interruptionAsked();

// Whether any output file exists: while none does, there is nothing to clean up.
bool anyOutputInProgress();

// Ends the program as the signal that asked it to stop would have, once nothing is left to clean up.
[[noreturn]] void endAsInterrupted();

// Held by every output file while it exists, so that an interruption lets it remove its partial file.
class OutputInProgress
{
public:
    OutputInProgress();
    ~OutputInProgress();

    OutputInProgress (const OutputInProgress&) = delete;
    OutputInProgress& operator= (const OutputInProgress&) = delete;
};
