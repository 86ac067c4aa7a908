/*
 * Bends the progress of an interval action: EaseAction passes ease(t) to the action it wraps, with
 * the curve chosen by the subclass. The wrapper starts and stops the inner action along with
 * itself, and the curves may leave 0..1 on the way.
 */
#include "engine/core/ease_actions.h"

#include <cmath>

namespace engine {

namespace ease {
namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kOvershoot = 1.70158f;
}  // namespace

// Negative until t is about 0.63: at 0.5 it gives about -0.088.
float backIn(float t) { return t * t * ((kOvershoot + 1) * t - kOvershoot); }

float backOut(float t) {
    t -= 1;
    return t * t * ((kOvershoot + 1) * t + kOvershoot) + 1;
}

float elasticIn(float t, float period) {
    // Pins the ends exactly; the formula alone gives about -0.0005 at 0 with period 0.3.
    if (t <= 0 || t >= 1) return t;
    const float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t;
    const float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t;
    const float s = period / 4;
    // Maps 0..1 to -1..1; both halves meet at 0.5.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}
}  // namespace ease

// The base is initialised before inner_, so the duration is read before the pointer is moved.
EaseAction::EaseAction(std::shared_ptr<ActionInterval> inner)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(std::move(inner)) {}

void EaseAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void EaseAction::stop() {
    ActionInterval::stop();
    // Stops the inner action only while it has a target.
    if (inner_ && inner_->getTarget()) inner_->stop();
}

void EaseAction::update(float t) {
    if (inner_ && target_) inner_->update(ease(t));
}

std::shared_ptr<ActionInterval> EaseAction::innerClone() const {
    return inner_ ? std::dynamic_pointer_cast<ActionInterval>(inner_->clone()) : nullptr;
}

// Null when the inner action has no reverse or it is not an interval action; wrap then returns
// null.
std::shared_ptr<ActionInterval> EaseAction::innerReverse() const {
    return inner_ ? std::dynamic_pointer_cast<ActionInterval>(inner_->reverse()) : nullptr;
}

}  // namespace engine
