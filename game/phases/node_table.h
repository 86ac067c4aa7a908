// A scene's pictures as a table: one row per node, built in row order by buildNodes().
// Rows name their parent by an earlier row's name (none: the scene layer) and their
// member by pointer, so the scene keeps plain pointers into the tree.
#pragma once

#include <map>
#include <string>

#include "engine/core/layer.h"
#include "engine/core/director.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/phases/phase_values.h"

namespace cakeparty {

/// Where a row's position is measured.
enum class RowAt : uint8_t {
    Design,  ///< design points (x × DesignScaleX, y × DesignScaleY) plus the px terms
    Local,   ///< the parent's own unscaled points
    Parked,  ///< (100000, 100000) window points, off screen
    ParentCentre,  ///< the centre of the parent's content size
    Window,   ///< x and y as fractions of the window, plus the px terms
    WindowX,  ///< x as a fraction of the window's width, y in design points
};

/// What a row makes.
enum class RowKind : uint8_t { Sprite, Layer, Particles, Skeleton };

template <class V>
struct NodeRow {
    const char* name;
    const char* file = "";          ///< picture ("" for a layer), particle plist or skeleton JSON
    const char* atlas = "";         ///< a skeleton's atlas
    const char* parent = nullptr;   ///< an earlier row's name; null: the scene layer
    int z = 0;
    float x = 0, y = 0;
    RowAt at = RowAt::Design;
    float pxX = 0, pxY = 0;         ///< window pixels added after scaling
    float tallY = 0;                ///< this × I5_Width window pixels added on y
    ScaleSpec scale = kScaleDS;     ///< Local and ParentCentre rows keep scale 1 unless `localScale`
    bool localScale = false;
    float rotation = 0;
    engine::Vec2 anchor{0.5f, 0.5f};
    bool hidden = false;
    int tag = -1;
    uint8_t opacity = 255;
    RowKind kind = RowKind::Sprite;  ///< a sprite shows `file`; particles read it as a plist
    bool quiet = false;             ///< particles start stopped (a later step restarts them)
    engine::Sprite* V::*sprite = nullptr;
    engine::Layer* V::*layerMember = nullptr;
    engine::ParticleSystem* V::*system = nullptr;
    engine::SkeletonNode* V::*skeleton = nullptr;
};

/// Where a row's node goes in `parent`.
template <class V>
engine::Vec2 rowPosition(const NodeRow<V>& row, const engine::Node& parent) {
    const auto ds = designScale();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float tall = row.tallY * static_cast<float>(I5_Width);
    switch (row.at) {
        case RowAt::Design: return {row.x * ds.x + row.pxX, row.y * ds.y + row.pxY + tall};
        case RowAt::Window: return {row.x * win.width + row.pxX, row.y * win.height + row.pxY + tall};
        case RowAt::WindowX: return {row.x * win.width + row.pxX, row.y * ds.y + row.pxY + tall};
        case RowAt::Local: return {row.x, row.y};
        case RowAt::ParentCentre: {
            const engine::Size box = parent.getContentSize();
            return {box.width / 2, box.height / 2};
        }
        case RowAt::Parked: return kParkedAt;
    }
    return {};
}

/// Builds every row into `view`; a row whose parent is missing is skipped (its member stays
/// null, which the scene's own check turns into a failed creation).
template <class V, size_t N>
void buildNodes(V& view, const NodeRow<V> (&rows)[N]) {
    std::map<std::string, engine::Node*> made;
    for (const NodeRow<V>& row : rows) {
        engine::Node* parent = &view;
        if (row.parent) {
            auto it = made.find(row.parent);
            if (it == made.end()) continue;
            parent = it->second;
        }
        engine::NodePtr node;
        switch (row.kind) {
            case RowKind::Sprite: {
                auto sprite = engine::Sprite::create(row.file);
                if (sprite) sprite->setAnchorPoint(row.anchor);
                node = sprite;
                break;
            }
            case RowKind::Layer: node = engine::Layer::create(); break;
            case RowKind::Particles: {
                auto system = engine::ParticleSystem::create(row.file);
                if (system && row.quiet) system->stopSystem();
                node = system;
                break;
            }
            case RowKind::Skeleton: node = engine::SkeletonNode::createWithFile(row.file, row.atlas); break;
        }
        if (!node) continue;
        node->setPosition(rowPosition(row, *parent));
        const bool inParentPoints = row.at == RowAt::Local || row.at == RowAt::ParentCentre;
        if (!inParentPoints || row.localScale) {
            const auto s = resolveScale(row.scale);
            node->setScale(s.x, s.y);
        }
        node->setRotation(row.rotation);
        node->setVisible(!row.hidden);
        node->setOpacity(row.opacity);
        node->setName(row.name);
        node->setTag(row.tag);
        parent->addChild(node, row.z);
        made[row.name] = node.get();
        if (row.sprite) view.*row.sprite = static_cast<engine::Sprite*>(node.get());
        if (row.layerMember) view.*row.layerMember = static_cast<engine::Layer*>(node.get());
        if (row.system) view.*row.system = static_cast<engine::ParticleSystem*>(node.get());
        if (row.skeleton) view.*row.skeleton = static_cast<engine::SkeletonNode*>(node.get());
    }
}

/// True when every member the rows name was made.
template <class V, size_t N>
bool allBuilt(const V& view, const NodeRow<V> (&rows)[N]) {
    for (const NodeRow<V>& row : rows) {
        if (row.sprite && !(view.*row.sprite)) return false;
        if (row.layerMember && !(view.*row.layerMember)) return false;
        if (row.system && !(view.*row.system)) return false;
        if (row.skeleton && !(view.*row.skeleton)) return false;
    }
    return true;
}

}  // namespace cakeparty
