// The oven scene: the child opens the oven door, drags the tin with the batter into the
// oven, closes the door and switches the oven on. A face climbs the bake gauge, turns
// green when the cake is done and red when it is overdone; the child switches the oven
// off in time, or the scene starts over when the face reaches the top. Switching off
// reveals the next button, which leads on to the cutting and frosting.
//
// The switch's opacity is the oven's state (never visibly different from opaque):
// 254 not ready, 255 ready to be switched, 253 baking, 252 burnt.
#pragma once

#include <functional>

#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "game/phases/phase_frame.h"

namespace engine {
class Sprite;
}
class HintAnimation;

class Phase_2_oven : public cakeparty::PhaseFrame {
public:
    /// Switch opacities that mark the oven's state.
    static constexpr uint8_t kNotReady = 254, kReady = 255, kBaking = 253, kBurnt = 252;

    Phase_2_oven();

    /// A new scene holding one oven scene (empty when it cannot be built).
    static engine::ScenePtr createScene();
    /// Makes the scene the next button leads to (the cutting and frosting).
    static std::function<engine::ScenePtr()> nextSceneFactory;

    const char* typeName() const override { return "Phase_2_oven"; }

    /// Sets `tinInside`: the door may be closed (0.5 s after the tin is placed).
    void reset_touch();
    /// Clears `voiceGate`: the tin voice may play again.
    void Sound_Reset();
    /// The bake watcher, every frame while baking: green at 398-400, red from 550, burnt at 750.
    void sad_face();
    /// Starts the phase over: schedules and effects stopped, a new oven scene at once.
    void replace_scene_();

    // --- Flags (0 at start) ---------------------------------------------------------
    int doorOpened = 0;
    int tinHeld = 0;
    int tinInside = 0;
    int ovenOn = 0;
    int bakedShown = 0;
    int voiceGate = 0;

    // --- Nodes (non-owning pointers into the tree) ------------------------------------
    HintAnimation* hint = nullptr;
    engine::Sprite* ovenShadow = nullptr;
    engine::Sprite* ovenBody = nullptr;
    engine::Sprite* ovenGlow = nullptr;
    engine::Sprite* ovenDoor = nullptr;
    engine::Sprite* cakeTin = nullptr;
    engine::Sprite* tinBatter = nullptr;
    engine::Sprite* tinFront = nullptr;
    engine::Sprite* ovenSwitch = nullptr;
    engine::Layer* progressLayer = nullptr;
    engine::Sprite* progressBar = nullptr;
    engine::Sprite* progressLoading = nullptr;
    engine::Sprite* bakeIndicator = nullptr;

protected:
    void beforeBackground() override;
    std::string backgroundFile() const override { return "p2_BG.png"; }
    bool buildScene() override;
    engine::ScenePtr createNextScene() override;
    bool sceneTouchBegan(engine::Vec2 world) override;
    void sceneTouchMoved(engine::Vec2 world) override;
    void sceneTouchEnded(engine::Vec2 world) override;

private:
    /// Hint hand at a design point.
    void showHint(float x, float y, float rotation, float delay);
    void hideHint();
    bool openDoor(engine::Vec2 p);
    bool pickUpTin(engine::Vec2 p);
    bool switchOn(engine::Vec2 p);
    bool switchOff(engine::Vec2 p);
    bool closeDoor(engine::Vec2 p);
};
