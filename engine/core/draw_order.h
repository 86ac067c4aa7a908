// The drawing-order rule in one place, shared by Node::visit and whoever needs the
// same walk without drawing (dumps, tests).
#pragma once

#include <vector>

#include "engine/core/node.h"

namespace engine {

/// Nothing for a hidden node or one at scale 0; otherwise `child` for each child of
/// negative z, then `self`, then `child` for the rest, ties in order of arrival.
template <class Child, class Self>
void inDrawOrder(Node& node, Child&& child, Self&& self) {
    if (!node.isVisible() || node.getScaleX() == 0 || node.getScaleY() == 0) return;
    std::vector<NodePtr> kids;
    kids.reserve(node.getChildren().size());
    for (Node* c : node.getSortedChildren()) kids.push_back(c->shared_from_this());  // survive removal mid-walk
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) child(*kids[i]);
    self();
    for (; i < kids.size(); ++i) child(*kids[i]);
}

/// Every node of the tree that would draw, in the order it draws.
inline std::vector<Node*> drawOrder(Node& root) {
    std::vector<Node*> out;
    auto walk = [&out](auto& me, Node& n) -> void {
        inDrawOrder(n, [&](Node& c) { me(me, c); }, [&] { out.push_back(&n); });
    };
    walk(walk, root);
    return out;
}

}  // namespace engine
