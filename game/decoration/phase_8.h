// The room-decoration scene, pushed on top of the party scene. The first time it shows a
// wall with three doors to choose the party room; then three parts, each in a fresh
// scene, decorate the room with balloons, accessories and danglings. Each part ends by
// saving what was placed; after the third it pops back to the party scene.
#pragma once

#include "engine/core/scene.h"
#include "game/phases/phase_frame.h"

class phase_8 : public cakeparty::PhaseFrame {
public:
    phase_8();

    /// A new scene holding one room-decoration scene (empty when it cannot be built).
    static engine::ScenePtr createScene();

    const char* typeName() const override { return "phase_8"; }

protected:
    std::string backgroundFile() const override;
    bool buildScene() override;
    engine::ScenePtr createResetScene() override;
};
