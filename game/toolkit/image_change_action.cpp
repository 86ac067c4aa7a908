#include "game/toolkit/image_change_action.h"

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/render/animation.h"

std::shared_ptr<ImageChangeAction> ImageChangeAction::create(const std::string& name, float duration) {
    auto a = std::make_shared<ImageChangeAction>();
    if (!a->init(name, duration)) return nullptr;
    return a;
}

bool ImageChangeAction::init(const std::string& name, float duration) {
    if (!initWithDuration(duration)) return false;
    fileName_ = name;
    return true;
}

bool ImageChangeAction::init(const std::string& name) {
    fileName_ = name;
    return true;
}

void ImageChangeAction::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    updated_ = false;
    swap_.reset();
    if (!target) return;
    startFrame_ = engine::Director::getInstance()->getFrameCount();
    auto animation = engine::Animation::create({}, 0.1f);
    // No frame for a picture that cannot load: the sprite keeps the one it has.
    if (auto frame = engine::SpriteFrame::create(fileName_); !frame.empty()) animation->addSpriteFrame(frame);
    auto swap = engine::Sequence::create(engine::DelayTime::create(getDuration()), engine::Animate::create(animation));
    swap_ = swap;
    target->runAction(swap);
}

void ImageChangeAction::update(float t) {
    if (updated_) return;
    updated_ = true;
    // Started inside a container during this frame's action step, the swap was run mid-frame and
    // the engine first advances it next frame; give it the time this action has already had so
    // the picture changes exactly when this action ends.
    if (engine::Director::getInstance()->getFrameCount() != startFrame_) return;
    if (auto swap = swap_.lock(); swap && swap->getTarget()) swap->step(t * getDuration());
}

void ImageChangeAction::stop() { ActionInterval::stop(); }

engine::ActionPtr ImageChangeAction::clone() const { return create(fileName_, getDuration()); }
