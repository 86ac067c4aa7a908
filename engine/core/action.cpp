/*
 * Turns frame time into progress for intervals, and gives instants their single update at 1 on the
 * first step.
 */
#include "engine/core/action.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    stepped_ = false;
}

void ActionInterval::step(float dt) {
    if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
    stepped_ = true;
    float t = 1;
    // Within the tolerance of the end t stays exactly 1: a duration of 1 with 0.9999995 elapsed
    // gives 1, not 0.9999995.
    if (duration_ > 0 && !isDone()) t = static_cast<float>(std::min(1.0, elapsed_ / duration_));
    update(t);
}

bool ActionInterval::isDone() const {
    // stepped_ keeps a zero-length interval from reporting done before its first update.
    return stepped_ && elapsed_ + detail::kTimeEpsilon >= duration_;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

}  // namespace engine
