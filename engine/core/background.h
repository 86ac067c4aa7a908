// Work taken out of the frame: one low-priority worker thread runs jobs while the frame loop
// has time to spare. Whoever needs a job's result and finds it not started runs it itself,
// or waits for the worker already at it, so results never depend on how fast the worker is.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

class BackgroundJob {
public:
    using Clock = std::chrono::steady_clock;

    BackgroundJob() = default;
    virtual ~BackgroundJob() = default;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    /// Does the work unless it is done or being done (the worker's side).
    void run();
    /// Does steps of the work until it is done or `end` has passed, unless another thread is at
    /// it; true once it is done. A job left part-way is taken up again by the next call, by
    /// run() or by finish() (the page's worker, which has only the frame loop's idle time).
    bool runUntil(Clock::time_point end);
    /// Does the work (or what is left of it) on this thread when nobody is at it, else waits
    /// for it to end.
    void finish();
    /// True once the work is done (finish() will not wait).
    bool done() const;

protected:
    /// What is left of the work, at once; the work runs exactly once in all, on the worker or
    /// on the thread that needs it.
    virtual void work() = 0;
    /// The next slice of the work; true once none is left. A job that can stop part-way
    /// overrides it (and work() to do the steps back to back); never called by two threads at
    /// once, and never again once it said done.
    virtual bool step() {
        work();
        return true;
    }

private:
    enum class State { Queued, Running, Paused, Done };
    /// Takes the work when nobody is at it and it is not done.
    bool claim();
    void release(bool finished);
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
/// next frame is due. In the page it is the worker: it runs jobs, a step at a time, until the
/// time is up, and leaves one stopped part-way for the next call.
bool waitForBackgroundIdle(double seconds);

/// For tests: while paused the worker starts no job, as if it were very slow; every result is
/// then made by whoever needs it first.
void pauseBackgroundWorker(bool paused);

/// Runs `then` on the frame's thread once `job` is finished: at the start of the next frame,
/// before its clock moves on (so at the same game time), waiting for the job there if need be.
/// A frame picks up what the worker did for it at a point that never depends on the worker's
/// speed. The queue keeps `job` alive.
void deliverNextFrame(std::shared_ptr<BackgroundJob> job, std::function<void()> then);
/// Runs what deliverNextFrame queued, in order (the director, first thing in each frame and on
/// reset; the program before it ends).
void deliverFinishedWork();

/// Has the worker hand the heap's free pages back to the system (after a scene is let go):
/// the allocator keeps them otherwise, and each new mix of scenes then lands on other pages, so
/// the footprint creeps up game after game. At most one such job waits at a time.
void releaseFreedMemory();

/// Tells that `job` writes `path` (a full path); until it is delivered, waitForFile(path)
/// finishes the job first, so a reader always finds the file written.
void noteFileBeingWritten(const std::string& path, std::shared_ptr<BackgroundJob> job);
/// Finishes the job writing `path`, if one is pending.
void waitForFile(const std::string& path);

}  // namespace engine
