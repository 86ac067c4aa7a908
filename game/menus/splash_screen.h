// The first scene: one full-screen picture for four seconds, then the main screen.
#pragma once

#include "engine/core/layer.h"
#include "engine/core/scene.h"

namespace engine { class Sprite; }

class SplashScreen : public engine::Layer {
public:
    static engine::ScenePtr createScene();
    bool init();
    /// Leaves for the main screen; the argument is unused.
    void RunMyScene(float);
    const char* typeName() const override { return "SplashScreen"; }

    engine::Sprite* splash = nullptr;
};
