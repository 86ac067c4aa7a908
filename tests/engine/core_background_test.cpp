// The background worker: a job runs exactly once, on the worker or on the thread that needs it
// first, and its result is there once finish() returns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/background.h"

using namespace engine;

namespace {
// However slow the worker is on a busy machine (it runs at the lowest priority): no time limit.
void waitUntilIdle() {
    while (!waitForBackgroundIdle(1)) {
    }
}
}  // namespace

TEST(Background, EveryJobRunsOnceWhoeverGetsToItFirst) {
    std::atomic<int> runs{0};
    std::vector<std::shared_ptr<BackgroundJob>> jobs;
    for (int i = 0; i < 200; ++i) {
        jobs.push_back(makeBackgroundJob([&runs] {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            ++runs;
        }));
        runInBackground(jobs.back());
    }
    // Half taken at once (run here, or waited for), half left to the worker.
    for (size_t i = 0; i < jobs.size(); i += 2) {
        jobs[i]->finish();
        EXPECT_TRUE(jobs[i]->done());
    }
    waitUntilIdle();
    for (const auto& j : jobs) EXPECT_TRUE(j->done());
    EXPECT_EQ(runs.load(), 200);
}

TEST(Background, AJobNobodyKeepsIsDroppedAndAJobNeverQueuedRunsWhenNeeded) {
    std::atomic<int> runs{0};
    // Paused until the job is let go: a quick worker would otherwise take it first.
    pauseBackgroundWorker(true);
    runInBackground(makeBackgroundJob([&runs] { ++runs; }));  // nobody keeps it
    pauseBackgroundWorker(false);
    waitUntilIdle();
    EXPECT_EQ(runs.load(), 0);
    auto job = makeBackgroundJob([&runs] { ++runs; });
    EXPECT_FALSE(job->done());
    job->finish();
    job->finish();
    EXPECT_EQ(runs.load(), 1);
}
