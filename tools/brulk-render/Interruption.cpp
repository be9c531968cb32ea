/*
 * Catches Ctrl-C and termination. The handler records the signal and ends the program at once
 * unless an OutputInProgress exists; otherwise the work polls interruptionAsked to stop and clean
 * up.
 */
#include "Interruption.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace
{
std::atomic<int> outputsInProgress { 0 };
volatile std::sig_atomic_t askingSignal = 0;

static_assert (std::atomic<int>::is_always_lock_free, "read in a signal handler");

void endBySignal (int signal)
{
    // Restores the default action before raising again, so the process ends by that signal.
    std::signal (signal, SIG_DFL);
    std::raise (signal);
}

void onInterruption (int signal)
{
    askingSignal = signal;

    if (outputsInProgress.load() == 0)
        endBySignal (signal);
}
} // namespace

void handleInterruptions()
{
    std::signal (SIGINT, onInterruption);
    std::signal (SIGTERM, onInterruption);
}

bool interruptionAsked()
{
    return askingSignal != 0;
}

bool anyOutputInProgress()
{
    return outputsInProgress.load() != 0;
}

void endAsInterrupted()
{
    endBySignal (askingSignal);
    std::_Exit (EXIT_FAILURE);
}

OutputInProgress::OutputInProgress()
{
    ++outputsInProgress;
}

OutputInProgress::~OutputInProgress()
{
    --outputsInProgress;
}
