/*
 * Builds a scene that spans the window, with the window size read once, at construction.
 */
#include "engine/core/scene.h"

#include "engine/core/director.h"

namespace engine {

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
}

ScenePtr Scene::create() { return makeNode<Scene>(); }

}  // namespace engine
