/*
 * Renders a batch's jobs on several threads and records what became of each. runBatch starts the
 * threads, each running JobQueue::work to take job indices from a shared atomic counter and render
 * them one at a time. Meanwhile the calling thread sits in waitFor, drawing progress and watching
 * for an interruption. The mutex guards only the counters; each outcome slot is written by the one
 * thread that took its index. summaryOf turns the returned outcomes into JSON lines.
 */
#include "BatchRun.h"

#include "Interruption.h"
#include "JsonLine.h"
#include "NumberText.h"
#include "ProgressBar.h"
#include "UserError.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
constexpr auto progressInterval = std::chrono::milliseconds (100);

// Catches UserError and bad_alloc and turns them into the outcome's error, so one failing job lets
// the others go on. A job read with an error comes back as it is, with nothing rendered.
BatchOutcome render (const BatchJob& job)
{
    const auto& options = job.options;
    BatchOutcome outcome { job.line, options.output ? options.output->file().getFileName() : juce::String(), 0.0, job.error, {} };

    if (job.error.isNotEmpty())
        return outcome;

    try
    {
        // A new instrument for each job, so that nothing of one job's sound or state reaches the next.
        const auto numFrames = renderJobToFile (options.job, *options.output, *options.outputFormat, options.bitsPerSample,
                                                [] (double) { return ! interruptionAsked(); }, &outcome.warning);
        // Frames over the job's sample rate: 96000 frames at 48000 Hz gives 2 seconds.
        outcome.audioSeconds = (double) numFrames / options.job.render.sampleRate;
    }
    catch (const UserError& error)
    {
        outcome.error = messageOf (error);
    }
    catch (const std::bad_alloc&)
    {
        outcome.error = "out of memory";
    }

    return outcome;
}

// The jobs, shared out to the threads one at a time.
class JobQueue
{
public:
    explicit JobQueue (const std::vector<BatchJob>& j) : jobs (j), outcomes (j.size()) {}

    void work()
    {
        // next++ gives each index to exactly one thread, so outcomes[index] is written without the
        // lock. An index past the end, or an interruption, ends this thread's loop.
        for (size_t index; ! interruptionAsked() && (index = next++) < jobs.size();)
        {
            outcomes[index] = render (jobs[index]);
            const std::lock_guard lock (mutex);
            // The counts change under the same mutex that waitFor reads them under.
            ++(outcomes[index].error.isEmpty() ? numDone : numFailed);
            changed.notify_all();
        }

        const std::lock_guard lock (mutex);
        ++numThreadsFinished;
        changed.notify_all();
    }

    // Waits for the threads, drawing the bar. Once interrupted it ends the program as soon as no
    // job has a partial file left, even if a thread still waits for an input.
    void waitFor (int numThreads, ProgressBar& bar)
    {
        std::unique_lock lock (mutex);

        while (numThreadsFinished < numThreads)
        {
            // The timeout redraws the bar and checks for an interruption every 100 ms, even when
            // no job finishes.
            changed.wait_for (lock, progressInterval);

            if (interruptionAsked() && ! anyOutputInProgress())
                endAsInterrupted();

            const auto finished = numDone + numFailed;
            bar.update ((double) finished / (double) jobs.size(),
                        juce::String (numDone) + " done, " + juce::String (numFailed) + " failed of " + juce::String ((juce::int64) jobs.size()));
        }
    }

    // Leaves the queue's outcomes empty, so call it once, after the threads are joined.
    std::vector<BatchOutcome> takeOutcomes() { return std::move (outcomes); }

private:
    // A reference: the vector must outlive the queue.
    const std::vector<BatchJob>& jobs;
    std::vector<BatchOutcome> outcomes;
    std::atomic<size_t> next { 0 };
    std::mutex mutex;
    std::condition_variable changed;
    int numDone = 0, numFailed = 0, numThreadsFinished = 0;
};
} // namespace

std::vector<BatchOutcome> runBatch (const std::vector<BatchJob>& jobs, int numThreads, bool showProgress)
{
    JobQueue queue (jobs);
    ProgressBar bar (showProgress);
    // At least one thread and never more than there are jobs: 8 asked for 3 jobs gives 3, and 0
    // asked gives 1.
    const auto threadCount = (int) std::max (std::min ((size_t) numThreads, jobs.size()), (size_t) 1);
    std::vector<std::thread> threads;

    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back ([&queue] { queue.work(); });

    queue.waitFor (threadCount, bar);

    for (auto& thread : threads)
        thread.join();

    // After an interruption, jobs no thread took have no real outcome, so the run ends here
    // instead of returning them.
    if (interruptionAsked())
        endAsInterrupted();

    return queue.takeOutcomes();
}

juce::String summaryOf (const std::vector<BatchOutcome>& outcomes)
{
    juce::String summary;

    for (const auto& outcome : outcomes)
    {
        summary << "{\"line\": " << outcome.line << ", ";

        if (outcome.error.isEmpty())
            summary << "\"output\": " << jsonQuoted (outcome.output) << ", \"seconds\": " << formatNumber (outcome.audioSeconds)
                    << (outcome.warning.isEmpty() ? juce::String() : ", \"warning\": " + jsonQuoted (outcome.warning)) << "}\n";
        else
            summary << "\"error\": " << jsonQuoted (outcome.error) << "}\n";
    }

    return summary;
}
