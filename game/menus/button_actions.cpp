/*
 * Builds the timed scale and turn actions for menu buttons and tests touches against nodes.
 */
#include "game/menus/button_actions.h"

#include "engine/core/actions.h"
#include "engine/core/node.h"

namespace cakeparty {

using namespace engine;

ActionPtr popInAction(float delay, float sx, float sy) {
    // The two relative turns cancel out, so each pass ends where it began. The whole entrance
    // takes 0.3 + 2 x 0.4 + 0.2 = 1.3 s after the delay.
    auto wobble = Sequence::create(RotateBy::create(0.2f, -2.f), RotateBy::create(0.2f, 2.f));
    return Sequence::create(DelayTime::create(delay),
                            Spawn::create(RotateTo::create(0.3f, 0.f), ScaleTo::create(0.3f, sx, sy)),
                            Repeat::create(wobble, 2), RotateTo::create(0.2f, 0.f));
}

ActionPtr pressAction(float half, float sx, float sy, float factor) {
    return Sequence::create(ScaleTo::create(half, sx * factor, sy * factor), ScaleTo::create(half, sx, sy));
}

bool hitsNode(const Node* node, Vec2 world) {
    if (!node) return false;
    const Node* parent = node->getParent();
    const Vec2 p = parent ? parent->convertToNodeSpace(world) : world;
    return node->getBoundingBox().containsPoint(p);
}

}  // namespace cakeparty
