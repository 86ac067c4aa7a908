#include "engine/core/background.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if !defined(__EMSCRIPTEN__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <vector>
#include <thread>

namespace engine {

namespace {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// In a page with no threads (no cross-origin isolation can be assumed) the worker is the main
// loop's idle time: waitIdle runs queued jobs until its time is up.
class Worker {
public:
    static Worker& get() {
        static Worker w;
        return w;
    }
    void push(std::weak_ptr<BackgroundJob> job) { queue_.push_back(std::move(job)); }
    void pause(bool paused) { paused_ = paused; }
    bool waitIdle(double seconds) {
        const auto end = BackgroundJob::Clock::now() +
                         std::chrono::duration_cast<BackgroundJob::Clock::duration>(std::chrono::duration<double>(seconds));
        while (!queue_.empty() && !paused_ && BackgroundJob::Clock::now() < end) {
            const std::shared_ptr<BackgroundJob> job = queue_.front().lock();
            // A long job is done in steps, the rest left at the front for the next idle time.
            if (!job) {
                queue_.pop_front();
                continue;
            }
            if (job->runUntil(end)) queue_.pop_front();
        }
        return queue_.empty() || paused_;
    }

private:
    std::deque<std::weak_ptr<BackgroundJob>> queue_;
    bool paused_ = false;
};
#else
// One worker: this is about taking work out of the frame, not about many cores. It runs at
// the lowest priority, so on a single core it takes the frame loop's idle time and never
// stretches a frame.
class Worker {
public:
    static Worker& get() {
        // Stopped at exit by the process that made it. A fork's copy (the window library shows
        // its message box from one) has no worker thread, and stopping one there would wait for
        // ever once the display goes and that copy exits.
        static Worker* const w = [] {
            static Worker* made = new Worker;
            static const pid_t owner = ::getpid();
            std::atexit([] {
                if (::getpid() == owner) delete made;
            });
            return made;
        }();
        return *w;
    }
    void push(std::weak_ptr<BackgroundJob> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
    void pause(bool paused) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            paused_ = paused;
        }
        wake_.notify_one();
        idle_.notify_all();
    }
    bool waitIdle(double seconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_.wait_for(lock, std::chrono::duration<double>(seconds),
                              [this] { return (queue_.empty() || paused_) && !busy_; });
    }
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    void loop() {
        // Linux keeps the nice value per thread, so passing the thread id lowers this thread and
        // not the whole process.
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19);  // best effort
        for (;;) {
            std::weak_ptr<BackgroundJob> next;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                busy_ = false;
                if (queue_.empty() || paused_) idle_.notify_all();
                wake_.wait(lock, [this] { return stop_ || (!queue_.empty() && !paused_); });
                if (stop_) return;
                next = std::move(queue_.front());
                queue_.pop_front();
                busy_ = true;
            }
            // lock() gives null for a job nobody holds any more. Otherwise it keeps the job alive
            // while it runs, outside the queue's mutex, so pushes are not held up.
            if (auto job = next.lock()) job->run();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::weak_ptr<BackgroundJob>> queue_;
    std::thread thread_;
    bool busy_ = false, stop_ = false, paused_ = false;
};
#endif

class FunctionJob : public BackgroundJob {
public:
    explicit FunctionJob(std::function<void()> f) : f_(std::move(f)) {}

protected:
    void work() override {
        f_();
        // Frees what the function captured now, though the job itself may be held until its
        // delivery.
        f_ = nullptr;
    }

private:
    std::function<void()> f_;
};

}  // namespace

bool BackgroundJob::claim() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Queued && state_ != State::Paused) return false;
    state_ = State::Running;
    return true;
}

void BackgroundJob::release(bool finished) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = finished ? State::Done : State::Paused;
    }
    doneSignal_.notify_all();  // a waiter takes up a paused job
}

void BackgroundJob::run() {
    if (!claim()) return;
    work();
    release(true);
}

bool BackgroundJob::runUntil(Clock::time_point end) {
    if (!claim()) return done();
    bool finished = false;
    do finished = step();
    while (!finished && Clock::now() < end);
    release(finished);
    return finished;
}

void BackgroundJob::finish() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        doneSignal_.wait(lock, [this] { return state_ != State::Running; });
        if (state_ == State::Done) return;
        state_ = State::Running;
    }
    work();
    release(true);
}

bool BackgroundJob::done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Done;
}

std::shared_ptr<BackgroundJob> makeBackgroundJob(std::function<void()> work) {
    return std::make_shared<FunctionJob>(std::move(work));
}

void runInBackground(const std::shared_ptr<BackgroundJob>& job) {
    if (job) Worker::get().push(job);
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    static std::shared_ptr<BackgroundJob> pending;
    // The static pointer is also what keeps the weakly queued job alive. It has no lock, so calls
    // must come from one thread.
    if (pending && !pending->done()) return;  // the waiting one will see this memory too
    pending = makeBackgroundJob([] { malloc_trim(0); });
    runInBackground(pending);
#endif
}

bool waitForBackgroundIdle(double seconds) { return Worker::get().waitIdle(seconds); }

void pauseBackgroundWorker(bool paused) { Worker::get().pause(paused); }

namespace {

struct Delivery {
    std::shared_ptr<BackgroundJob> job;
    std::function<void()> then;
};

// Both are the frame thread's alone. Never destroyed: the last deliveries run at exit.
std::vector<Delivery>& deliveries() {
    static auto* d = new std::vector<Delivery>;
    return *d;
}
std::multimap<std::string, std::shared_ptr<BackgroundJob>>& filesBeingWritten() {
    static auto* f = new std::multimap<std::string, std::shared_ptr<BackgroundJob>>;
    return *f;
}

}  // namespace

void deliverNextFrame(std::shared_ptr<BackgroundJob> job, std::function<void()> then) {
    if (job) deliveries().push_back({std::move(job), std::move(then)});
}

void deliverFinishedWork() {
    // What a delivery queues waits for the next frame.
    std::vector<Delivery> now;
    // Swapping leaves the shared list empty, so a follow-up can append to it without disturbing
    // this loop.
    now.swap(deliveries());
    for (Delivery& d : now) {
        d.job->finish();
        auto& files = filesBeingWritten();
        for (auto it = files.begin(); it != files.end();)
            it = it->second == d.job ? files.erase(it) : std::next(it);
        if (d.then) d.then();
    }
}

// Only deliverFinishedWork removes the entry, so the job has to be passed to deliverNextFrame as
// well.
void noteFileBeingWritten(const std::string& path, std::shared_ptr<BackgroundJob> job) {
    if (job) filesBeingWritten().emplace(path, std::move(job));
}

void waitForFile(const std::string& path) {
    auto [from, to] = filesBeingWritten().equal_range(path);
    for (auto it = from; it != to; ++it) it->second->finish();
}

}  // namespace engine
