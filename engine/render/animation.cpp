/*
 * Turns the progress of a timed action into a frame index and puts that frame on the target
 * sprite. Starting an action saves the sprite's current frame, updates swap frames, and stopping
 * may put the saved one back. Clones share one Animation, so edits to its frames reach them all.
 */
#include "engine/render/animation.h"

#include <cmath>

#include "engine/render/sprite.h"

namespace engine {

AnimationPtr Animation::create(std::vector<SpriteFrame> frames, float delayPerUnit, unsigned loops) {
    auto a = std::make_shared<Animation>();
    a->frames_ = std::move(frames);
    a->setDelayPerUnit(delayPerUnit);
    a->loops_ = loops;
    return a;
}

void Animation::addSpriteFrameWithFile(const std::string& file) { frames_.push_back(SpriteFrame::create(file)); }

// The duration is computed here once; later changes to the animation's delay, loops or frames do
// not alter it.
Animate::Animate(AnimationPtr animation)
    : ActionInterval(animation ? animation->getDuration() : 0), animation_(std::move(animation)) {}

std::shared_ptr<Animate> Animate::create(AnimationPtr animation) { return std::make_shared<Animate>(std::move(animation)); }

ActionPtr Animate::clone() const { return create(animation_); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Makes the first update set a frame even on a replay.
    lastIndex_ = -1;
    if (auto* s = dynamic_cast<Sprite*>(target)) original_ = s->getSpriteFrame();
}

void Animate::update(float t) {
    auto* s = dynamic_cast<Sprite*>(getTarget());
    if (!s || !animation_ || animation_->getFrames().empty()) return;
    const auto& frames = animation_->getFrames();
    const unsigned loops = std::max(1u, animation_->getLoops());
    const double n = double(frames.size());
    // Progress within the current loop; the very end shows the last frame, not the first again.
    double pos = std::clamp(double(t), 0.0, 1.0) * loops;
    double within = pos - std::floor(pos);
    // Whole loop ends count as the finished loop: 4 frames, 2 loops, t 0.5 gives pos 1 and index
    // 3; t 0.625 gives index 1.
    if (pos >= loops || (within == 0 && pos > 0)) within = 1;
    const int index = std::min(int(frames.size()) - 1, int(within * n));
    if (index == lastIndex_) return;
    lastIndex_ = index;
    s->setSpriteFrame(frames[size_t(index)]);
}

void Animate::stop() {
    if (auto* s = dynamic_cast<Sprite*>(getTarget()); s && animation_ && animation_->getRestoreOriginalFrame())
        s->setSpriteFrame(original_);
    ActionInterval::stop();
}

}  // namespace engine
