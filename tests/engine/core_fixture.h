// Shared set-up for the engine core tests: a clean director and a running scene.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace enginetest {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::getInstance()->reset(); }
    void TearDown() override { engine::Director::getInstance()->reset(); }

    engine::Director& director() { return *engine::Director::getInstance(); }
    /// Runs a fresh scene and applies it.
    engine::ScenePtr runScene() {
        auto s = engine::Scene::create();
        director().runWithScene(s);
        director().stepFrame(0);
        return s;
    }
    /// Steps `frames` frames of `dt` seconds.
    void step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) director().stepFrame(dt);
    }
};

/// CoreTest with one plain node already in a running scene.
class NodeInSceneTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene = runScene();
        node = engine::Node::create();
        scene->addChild(node);
    }
    engine::ScenePtr scene;
    engine::NodePtr node;
};

}  // namespace enginetest
