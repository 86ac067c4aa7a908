/*
 * Applies a stored z-order the moment the action starts; the zero duration adds no time to a
 * sequence.
 */
#include "game/toolkit/local_zorder_action.h"

#include "engine/core/node.h"

std::shared_ptr<LocalZOrderAction> LocalZOrderAction::create(uint32_t z) {
    auto a = std::make_shared<LocalZOrderAction>();
    a->init(z);
    return a;
}

bool LocalZOrderAction::init(uint32_t z) {
    initWithDuration(0);
    z_ = z;
    return true;
}

// The cast brings negative orders back: −1 is stored as 4294967295 and set as −1.
void LocalZOrderAction::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) target->setLocalZOrder(static_cast<int32_t>(z_));
}
