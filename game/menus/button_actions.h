// Small action builders and the hit test the menu screens share.
#pragma once

#include "engine/core/action.h"
#include "engine/core/geometry.h"

namespace engine { class Node; }

namespace cakeparty {

/// A header button's entrance after `delay` seconds: turns upright and grows to (sx, sy) over
/// 0.3 s, then wobbles -2 and +2 degrees twice (0.2 s each) and settles upright over 0.2 s.
engine::ActionPtr popInAction(float delay, float sx, float sy);

/// A button press: scale to (sx, sy) x `factor` over `half` seconds, then back to (sx, sy) over `half`.
engine::ActionPtr pressAction(float half, float sx, float sy, float factor = 0.9f);

/// True when the world point lies in the node's bounding box (tested in its parent's space).
bool hitsNode(const engine::Node* node, engine::Vec2 world);

}  // namespace cakeparty
