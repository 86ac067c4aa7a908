/*
 * Adds up the time between the start and end of outermost timers. The depth count and total are
 * shared without a lock, so timers belong on one thread.
 */
#include "engine/core/build_timer.h"

#include <chrono>

namespace engine {

namespace {

int depth = 0;
double total = 0;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SceneBuildTimer::SceneBuildTimer() {
    // A nested timer leaves start_ at 0; its destructor never reads it, as depth is still above
    // zero there.
    if (depth++ == 0) start_ = now();
}

SceneBuildTimer::~SceneBuildTimer() {
    if (--depth == 0) total += now() - start_;
}

double SceneBuildTimer::takeSeconds() {
    const double t = total;
    total = 0;
    return t;
}

}  // namespace engine
