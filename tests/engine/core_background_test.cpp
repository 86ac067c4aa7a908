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

namespace {
// Ten steps, each recording its number: any step run twice, skipped or out of order shows.
class TenSteps : public BackgroundJob {
public:
    std::vector<int> ran;

protected:
    void work() override {
        while (!step()) {
        }
    }
    bool step() override {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ran.push_back(int(ran.size()));
        return ran.size() == 10;
    }
};
const std::vector<int> kTenInOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}  // namespace

TEST(Background, ASteppedJobIsTakenUpWhereItStoppedWhoeverTakesIt) {
    // Out of time after the first step: the rest in later turns, or by finish() elsewhere.
    TenSteps byTurns;
    EXPECT_FALSE(byTurns.runUntil(BackgroundJob::Clock::now()));
    EXPECT_EQ(byTurns.ran.size(), 1u);
    EXPECT_FALSE(byTurns.done());
    EXPECT_FALSE(byTurns.runUntil(BackgroundJob::Clock::now()));
    std::thread([&] { byTurns.finish(); }).join();
    EXPECT_TRUE(byTurns.done());
    EXPECT_TRUE(byTurns.runUntil(BackgroundJob::Clock::now()));
    byTurns.run();
    EXPECT_EQ(byTurns.ran, kTenInOrder);

    // finish() while another thread is at it, stopping now and then: it waits or takes over,
    // and every step runs once.
    for (int round = 0; round < 20; ++round) {
        TenSteps shared;
        std::thread turns([&] {
            while (!shared.runUntil(BackgroundJob::Clock::now() + std::chrono::microseconds(300))) {
                std::this_thread::yield();
            }
        });
        shared.finish();
        EXPECT_TRUE(shared.done());
        turns.join();
        EXPECT_EQ(shared.ran, kTenInOrder);
    }
}
