// Work taken out of the frame: one low-priority worker thread runs jobs while the frame loop
// has time to spare. Whoever needs a job's result and finds it not started runs it itself,
// or waits for the worker already at it, so results never depend on how fast the worker is.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace engine {

class BackgroundJob {
public:
    BackgroundJob() = default;
    virtual ~BackgroundJob() = default;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    /// Does the work unless it is done or being done (the worker's side).
    void run();
    /// Does the work on this thread when nobody has started it, else waits for it to end.
    void finish();
    /// True once the work is done (finish() will not wait).
    bool done() const;

protected:
    /// The work itself; runs exactly once, on the worker or on the thread that needs it.
    virtual void work() = 0;

private:
    enum class State { Queued, Running, Done };
    mutable std::mutex mutex_;
    std::condition_variable doneSignal_;
    State state_ = State::Queued;
};

/// A job that calls `work` once.
std::shared_ptr<BackgroundJob> makeBackgroundJob(std::function<void()> work);

/// Hands `job` to the worker (started on first use). The queue holds it weakly: a job nobody
/// keeps any more is dropped unrun.
void runInBackground(const std::shared_ptr<BackgroundJob>& job);

/// Waits until the worker has nothing queued or running, at most `seconds`; true when it has not.
/// The frame loop calls it with what is left of a frame, as a window's loop idles until the
/// next frame is due.
bool waitForBackgroundIdle(double seconds);

}  // namespace engine
