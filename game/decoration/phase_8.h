// The room-decoration scene, pushed on top of the party scene. The first time it shows a
// wall with three doors to choose the party room; then three parts, each in a fresh
// scene, decorate the room with balloons, accessories and danglings. Each part ends by
// saving what was placed so far; after the third it pops back to the party scene.
//
// Files: phase_8.cpp (layout, panel, copies, the end of a part), phase_8_doors.cpp (the
// room choice).
#pragma once

#include <array>
#include <string>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "game/phases/girl.h"
#include "game/phases/phase_frame.h"
#include "game/toolkit/item_panel.h"

namespace engine {
class Sprite;
class Layer;
}  // namespace engine
class ParticleSetup;

class phase_8 : public cakeparty::PhaseFrame, public cakeparty::GirlReactions {
public:
    static constexpr int kItems = 7;
    static constexpr int kDoors = 3;

    phase_8();

    /// A new scene holding one room-decoration scene (empty when it cannot be built).
    static engine::ScenePtr createScene();

    const char* typeName() const override { return "phase_8"; }

    // --- Copies -------------------------------------------------------------------------
    /// Saves the earlier decoration and this part's copies as "Save_CakeImage_Bg.png".
    void Capture_Cake_Photo();

    // --- Room choice (phase_8_doors.cpp) -----------------------------------------------
    /// The wall and the doors drop in and unfold.
    void buildRoomChoice();
    /// Door n (1..3) opens: the room choice moves to it.
    void chooseDoor(int n);
    /// The chosen room is confirmed: the wall flies away and part 1 begins.
    void confirmRoom();

    // --- State ----------------------------------------------------------------------------
    /// The decoration part this scene shows, 1..3 (which_phase_part at creation).
    int part = 1;
    unsigned itemVoiceId = 0;
    /// The part's column of seven items: page, selected item, copies and their drag.
    cakeparty::ItemPanel itemPanel;

    // --- Nodes (non-owning) -------------------------------------------------------------------
    ParticleSetup* particles = nullptr;
    engine::Sprite* earlierDecoration = nullptr;
    engine::Sprite* table = nullptr;
    engine::Sprite* cakeShadow = nullptr;
    engine::Sprite* cakeStand = nullptr;
    engine::Sprite* cakePicture = nullptr;
    engine::Layer* doorLayer = nullptr;
    engine::Sprite* doorShade = nullptr;
    engine::Sprite* wall = nullptr;
    std::array<engine::Sprite*, kDoors + 1> doorInsides{};
    std::array<engine::Sprite*, kDoors + 1> doorOutsides{};

protected:
    void beforeBackground() override;
    std::string backgroundFile() const override;
    bool buildScene() override;
    engine::ScenePtr createResetScene() override;
    bool headerButtonAllowed(cakeparty::HeaderButton b) const override;
    bool backKeyAllowed() const override;
    bool headerButtonsFirst() const override { return true; }
    bool touchBeforePopup(engine::Vec2 world) override;
    void leaveByNext() override;
    void leaveForHome() override;
    bool sceneTouchBegan(engine::Vec2 world) override;
    void sceneTouchMoved(engine::Vec2 world) override;
    void sceneTouchEnded(engine::Vec2 world) override;

private:
    void tapItem(int i);
    void endPart();
};
