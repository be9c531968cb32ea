#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the process, naming the work, if the work has not finished when the time is up: an input
// that hangs the instrument then fails the run at once instead of stalling it until the test's
// own timeout, which would not say which input it was.
class Watchdog
{
public:
    Watchdog (std::string work, std::chrono::seconds limit)
        : thread ([this, work = std::move (work), limit]
                  {
                      std::unique_lock lock (mutex);

                      if (! finished.wait_for (lock, limit, [this] { return done; }))
                      {
                          std::fprintf (stderr, "hung: %s did not finish within %lld s\n", work.c_str(),
                                        (long long) limit.count());
                          std::abort();
                      }
                  })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard lock (mutex);
            done = true;
        }

        finished.notify_one();
        thread.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};
