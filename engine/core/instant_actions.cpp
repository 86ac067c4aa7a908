/*
 * Each update applies its whole change in one call and ignores the progress value, doing nothing
 * when there is no target. A repeated update repeats the effect: Show and Place end up the same,
 * but a second ToggleVisibility undoes the first.
 */
#include "engine/core/instant_actions.h"

#include "engine/core/node.h"

namespace engine {

std::shared_ptr<Show> Show::create() { return std::make_shared<Show>(); }
ActionPtr Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

std::shared_ptr<Hide> Hide::create() { return std::make_shared<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

std::shared_ptr<ToggleVisibility> ToggleVisibility::create() { return std::make_shared<ToggleVisibility>(); }
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

std::shared_ptr<Place> Place::create(Vec2 p) { return std::make_shared<Place>(p); }
void Place::update(float) {
    if (target_) target_->setPosition(p_);
}

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) { return std::make_shared<CallFunc>(std::move(fn)); }
void CallFunc::update(float) {
    if (!target_ || !fn_) return;
    NodePtr hold = target_->weak_from_this().lock();  // the callback may remove the node
    // Without this hold, dropping the last reference to the action during the call would destroy
    // fn_ while it is running.
    auto self = weak_from_this().lock();              // or stop this action
    fn_();
}

std::shared_ptr<RemoveSelf> RemoveSelf::create() { return std::make_shared<RemoveSelf>(); }
void RemoveSelf::update(float) {
    if (!target_) return;
    // The parent may own the last reference, so the node is kept alive until removeFromParent
    // returns.
    NodePtr hold = target_->weak_from_this().lock();
    target_->removeFromParent(true);
}

}  // namespace engine
