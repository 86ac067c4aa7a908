// Frame animations: a list of sprite frames with a delay per frame, and the action that plays
// one on a sprite.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/render/sprite_frame.h"

namespace engine {

class Animation;
using AnimationPtr = std::shared_ptr<Animation>;

class Animation {
public:
    /// An animation of `frames`, each shown for `delayPerUnit` seconds, played `loops` times.
    static AnimationPtr create(std::vector<SpriteFrame> frames = {}, float delayPerUnit = 0, unsigned loops = 1);
    /// Appends the whole picture `file` as a frame (an empty frame when it cannot load).
    void addSpriteFrameWithFile(const std::string& file);
    void addSpriteFrame(const SpriteFrame& frame) { frames_.push_back(frame); }

    /// Seconds per frame.
    void setDelayPerUnit(float seconds) { delay_ = seconds > 0 ? seconds : 0; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    /// Go back to the sprite's frame from before the animation when it ends (off by default).
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }

    const std::vector<SpriteFrame>& getFrames() const { return frames_; }
    /// Frames x delay x loops, in seconds.
    float getDuration() const { return float(frames_.size()) * delay_ * float(loops_); }

private:
    std::vector<SpriteFrame> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

/// Plays an animation on a sprite; ends on the last frame unless the animation restores the original.
/// On a node that is not a sprite it only takes time.
class Animate : public ActionInterval {
public:
    explicit Animate(AnimationPtr animation);
    static std::shared_ptr<Animate> create(AnimationPtr animation);

    const AnimationPtr& getAnimation() const { return animation_; }

    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    AnimationPtr animation_;
    SpriteFrame original_;
    int lastIndex_ = -1;
};

}  // namespace engine
