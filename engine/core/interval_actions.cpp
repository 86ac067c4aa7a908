/*
 * Each moving, turning, scaling or fading action reads its node's state in startWithTarget, and
 * update then computes the value from that start and the progress t. Nothing builds on the
 * previous frame, so rounding doesn't pile up, but update relies on the start having run. The "to"
 * variants of move and jump run their base start first and then replace the landing point, sharing
 * the base update. Cloning and reversing use the configured values rather than the captured start,
 * so they work before or after a run.
 */
#include "engine/core/interval_actions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine {

namespace {
// Exactly on `to` at t = 1, so a node that was moved or scaled "to" a value compares equal
// to it afterwards; eased curves may pass t outside [0, 1] on the way.
template <class T>
T lerp(T from, T to, float t) {
    // The formula alone can miss the end: going from 1e8 to 1 in float, the difference rounds to
    // -1e8 and the sum is 0.
    return t == 1 ? to : from + (to - from) * t;
}
}  // namespace

// --- Move ------------------------------------------------------------------

std::shared_ptr<MoveBy> MoveBy::create(float d, Vec2 delta) { return std::make_shared<MoveBy>(d, delta); }
ActionPtr MoveBy::clone() const { return create(duration_, delta_); }
ActionPtr MoveBy::reverse() const { return create(duration_, -delta_); }
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    // Fixed once here, so a position set by other code during the move is overwritten at the next
    // update.
    land_ = start_ + delta_;
}
void MoveBy::update(float t) {
    if (target_) target_->setPosition(lerp(start_, land_, t));
}

std::shared_ptr<MoveTo> MoveTo::create(float d, Vec2 p) { return std::make_shared<MoveTo>(d, p); }
ActionPtr MoveTo::clone() const { return create(duration_, end_); }
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - start_;
    // The base start derived land_ from the old delta_, so it must be replaced after that call.
    // Taking end_ itself avoids the rounding in start_ + delta_.
    land_ = end_;
}

// --- Jump ------------------------------------------------------------------

std::shared_ptr<JumpBy> JumpBy::create(float d, Vec2 delta, float h, int jumps) {
    return std::make_shared<JumpBy>(d, delta, h, jumps);
}
ActionPtr JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
ActionPtr JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    land_ = start_ + delta_;
}
void JumpBy::update(float t) {
    if (!target_) return;
    // Each hop is a parabola over its share of the time.
    const float frac = jumps_ > 0 ? std::fmod(t * static_cast<float>(jumps_), 1.0f) : 0.0f;
    // An eased t above 1 would otherwise begin an extra hop past the landing point. The factor 4
    // makes the parabola peak at exactly height_, as frac * (1 - frac) is at most 0.25.
    const float hop = t >= 1 ? 0.0f : height_ * 4 * frac * (1 - frac);
    target_->setPosition(lerp(start_, land_, t) + Vec2{0, hop});
}

std::shared_ptr<JumpTo> JumpTo::create(float d, Vec2 p, float h, int jumps) {
    return std::make_shared<JumpTo>(d, p, h, jumps);
}
ActionPtr JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
    // As in MoveTo, this must follow the base start, which sets land_ from delta_.
    land_ = end_;
}

// --- Rotate ----------------------------------------------------------------

std::shared_ptr<RotateBy> RotateBy::create(float d, float deg) { return std::make_shared<RotateBy>(d, deg); }
ActionPtr RotateBy::clone() const { return create(duration_, delta_); }
ActionPtr RotateBy::reverse() const { return create(duration_, -delta_); }
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    // The angle isn't wrapped, so full turns are kept: 350 plus 20 ends at 370.
    if (target_) target_->setRotation(start_ + delta_ * t);
}

std::shared_ptr<RotateTo> RotateTo::create(float d, float deg) { return std::make_shared<RotateTo>(d, deg); }
ActionPtr RotateTo::clone() const { return create(duration_, end_); }
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // fmod leaves a difference between -360 and 360, so one correction of 360 is enough. From 350
    // to 10 the difference is -340, which becomes 20. A difference of exactly 180 either way keeps
    // its sign.
    diff_ = std::fmod(end_ - start_, 360.0f);
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}
void RotateTo::update(float t) {
    if (!target_) return;
    // In that example start_ + diff_ would finish at 370; assigning end_ stores 10, the same
    // direction but the requested number.
    target_->setRotation(t == 1 ? end_ : start_ + diff_ * t);
}

// --- Scale -----------------------------------------------------------------

std::shared_ptr<ScaleTo> ScaleTo::create(float d, float s) { return std::make_shared<ScaleTo>(d, s, s); }
std::shared_ptr<ScaleTo> ScaleTo::create(float d, float sx, float sy) { return std::make_shared<ScaleTo>(d, sx, sy); }
ActionPtr ScaleTo::clone() const { return create(duration_, endX_, endY_); }
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

std::shared_ptr<ScaleBy> ScaleBy::create(float d, float f) { return std::make_shared<ScaleBy>(d, f, f); }
std::shared_ptr<ScaleBy> ScaleBy::create(float d, float fx, float fy) { return std::make_shared<ScaleBy>(d, fx, fy); }
ActionPtr ScaleBy::clone() const { return create(duration_, fx_, fy_); }
ActionPtr ScaleBy::reverse() const {
    // A factor of 2 reverses to 0.5. A factor of 0 has no reciprocal, so its reverse stays 0 and
    // doesn't bring the old scale back.
    return create(duration_, fx_ != 0 ? 1 / fx_ : 0, fy_ != 0 ? 1 / fy_ : 0);
}
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Until now the end fields held the bare factors from the constructor. They become absolute
    // scales here: starting at 1.5 with factor 2 ends at 3. Clones use fx_ and fy_, which stay
    // untouched.
    endX_ = startX_ * fx_;
    endY_ = startY_ * fy_;
}

// --- Fade ------------------------------------------------------------------

std::shared_ptr<FadeTo> FadeTo::create(float d, uint8_t o) { return std::make_shared<FadeTo>(d, o); }
ActionPtr FadeTo::clone() const { return create(duration_, end_); }
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    const float v = static_cast<float>(start_) + (static_cast<float>(end_) - static_cast<float>(start_)) * t;
    // An eased t can overshoot: fading 0 to 255 at t = 1.2 gives 306, which the cast alone would
    // wrap to 50.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
}

std::shared_ptr<FadeIn> FadeIn::create(float d) { return std::make_shared<FadeIn>(d); }
ActionPtr FadeIn::clone() const { return create(duration_); }
// The reverse fades to 0, not to the opacity this action started from.
ActionPtr FadeIn::reverse() const { return FadeOut::create(duration_); }
std::shared_ptr<FadeOut> FadeOut::create(float d) { return std::make_shared<FadeOut>(d); }
ActionPtr FadeOut::clone() const { return create(duration_); }
ActionPtr FadeOut::reverse() const { return FadeIn::create(duration_); }

std::shared_ptr<DelayTime> DelayTime::create(float d) { return std::make_shared<DelayTime>(d); }
ActionPtr DelayTime::clone() const { return create(duration_); }

}  // namespace engine
