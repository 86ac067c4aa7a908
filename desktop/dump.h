// The running scene's node tree as JSON, depth first.
#pragma once

#include <nlohmann/json.hpp>

namespace engine { class Scene; }

namespace cakeparty {

/// {"t", "scene", "nodes": [{name, type, texture, x, y, sx, sy, rotation, opacity, visible,
/// z, tag, actions, bbox: [x, y, w, h] in world points, parent: index or -1}]}.
nlohmann::json dumpScene(engine::Scene* scene);

}  // namespace cakeparty
