/*
 * Flattens a scene tree into one JSON array, recursively and depth first. dumpScene hands the
 * scene to walk with parent -1; each call appends its own node's record and then passes its index
 * down, so a parent's record stands before those of its descendants and the array indices rebuild
 * the tree. Nothing is kept between calls.
 */
#include "desktop/dump.h"

#include <cmath>

#include "desktop/trace.h"
#include "engine/core/director.h"
#include "engine/fx/skeleton/skeleton_node.h"

namespace cakeparty {
namespace {

// Rounds to three decimals: 1.23456 becomes 1235 thousandths, then 1.235.
double r3(double v) { return std::round(v * 1000.0) / 1000.0; }

void walk(const engine::Node& node, int parent, nlohmann::json& out) {
    // The array's size before the push is the place this record will take, so it has to be read
    // before push_back.
    const int index = int(out.size());
    const engine::Size cs = node.getContentSize();
    engine::Rect local(0, 0, cs.width, cs.height);
    // A skeleton has no content size: its box is what it draws in its current pose.
    if (const auto* skeleton = dynamic_cast<const engine::SkeletonNode*>(&node)) local = skeleton->getPoseBounds();
    const engine::Rect box = node.getNodeToWorldTransform().apply(local);
    // A zero scale on either axis leaves the box without area; the record then gives its midpoint
    // with width and height 0 instead of a corner.
    const bool empty = node.getScaleX() == 0 || node.getScaleY() == 0;
    const std::string tex = node.textureName();
    out.push_back({{"name", node.getName()},
                   {"type", node.typeName()},
                   {"texture", tex.empty() ? nlohmann::json(nullptr) : nlohmann::json(tex)},
                   {"x", r3(node.getPositionX())},
                   {"y", r3(node.getPositionY())},
                   {"sx", r3(node.getScaleX())},
                   {"sy", r3(node.getScaleY())},
                   {"rotation", r3(node.getRotation())},
                   {"opacity", node.getOpacity()},
                   {"visible", node.isVisible()},
                   {"z", node.getLocalZOrder()},
                   {"tag", node.getTag()},
                   {"actions", node.getNumberOfRunningActions()},
                   {"bbox", empty ? nlohmann::json::array({r3(box.getMidX()), r3(box.getMidY()), 0, 0})
                                  : nlohmann::json::array({r3(box.origin.x), r3(box.origin.y),
                                                           r3(box.size.width), r3(box.size.height)})},
                   {"parent", parent}});
    for (const engine::Node* child : node.getSortedChildren()) walk(*child, index, out);
}

}  // namespace

nlohmann::json dumpScene(engine::Scene* scene) {
    nlohmann::json nodes = nlohmann::json::array();
    // A null scene yields an empty node list, with the time and scene fields still present.
    if (scene) walk(*scene, -1, nodes);
    return {{"t", std::round(engine::Director::getInstance()->getTotalTime() * 1e6) / 1e6},
            {"scene", sceneName(scene)},
            {"nodes", nodes}};
}

}  // namespace cakeparty
