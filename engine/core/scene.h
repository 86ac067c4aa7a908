// The root of a tree the director can run. Like a layer it sits at its bottom-left
// corner, spans the window and scales about its centre.
#pragma once

#include <memory>

#include "engine/core/node.h"

namespace engine {

class Scene;
using ScenePtr = std::shared_ptr<Scene>;

class Scene : public Node {
public:
    Scene();
    static ScenePtr create();
    const char* typeName() const override { return "Scene"; }
};

}  // namespace engine
