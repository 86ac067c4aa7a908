// The party scene. In its candle phase the cake stands on its stand and the child plants
// candles from a four-category panel; next pushes the room decoration on top of it. When
// the decoration is finished the same scene shows a short loading screen and becomes the
// party: the decorated room, a big table with the cake, four girls and a lighter.
//
// Files: phase_7.cpp (creation, return from the room, loading, the party layout),
// phase_7_candles.cpp (panel, picking, planting, next), phase_7_lighter.cpp (lighting).
// The lights-off, gifts, eating, photo and share steps live in phase_7_party_*.cpp with
// their members in the delimited block below.
#pragma once

#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "game/phases/phase_frame.h"

namespace engine {
class Sprite;
class Layer;
}  // namespace engine

class phase_7 : public cakeparty::PhaseFrame {
public:
    phase_7();

    /// A new scene holding one party scene (empty when it cannot be built).
    static engine::ScenePtr createScene();

    const char* typeName() const override { return "phase_7"; }
    bool init() override;

    // --- Return from the room and loading ---------------------------------------
    /// Every frame until which_phase_part is 4; then, once, starts the loading screen.
    void HidePanel();
    /// Builds the (hidden) loading layer.
    void create_loading();
    /// Builds the party phase after the loading screen.
    void after_loading();

    // --- Candle-phase nodes ----------------------------------------------------------
    engine::Sprite* cakeShadow = nullptr;
    engine::Sprite* cakeStand = nullptr;
    engine::Sprite* cakePicture = nullptr;
    engine::Layer* loadingLayer = nullptr;

    bool roomReturnPending = false;

protected:
    std::string backgroundFile() const override { return "p7_bg.png"; }
    bool buildScene() override;
    engine::ScenePtr createResetScene() override;
};
