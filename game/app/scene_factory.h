// How every screen of the game is made: a new scene holding one initialised layer of
// type T; the scene stays empty when T's init() fails, and the game goes on.
#pragma once

#include "engine/core/build_timer.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace cakeparty {

template <class T>
engine::ScenePtr makeScene() {
    engine::SceneBuildTimer timer;
    auto scene = engine::Scene::create();
    auto layer = engine::makeNode<T>();
    if (layer->init()) scene->addChild(layer);
    return scene;
}

}  // namespace cakeparty
