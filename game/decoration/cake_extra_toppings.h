// The extra toppings: the iced cake (the picture the icing scene saved) on its stand, four
// categories of toppings in a paged panel; every tap on a topping drops a copy at a random
// spot on the cake, and copies can be dragged. Next saves the cake picture with the
// toppings and the celebration follows.
#pragma once

#include <array>
#include <functional>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "game/phases/phase_frame.h"
#include "game/toolkit/item_panel.h"

namespace engine {
class Sprite;
}
class ParticleSetup;

class Cake_ExtraToppings : public cakeparty::PhaseFrame {
public:
    static constexpr int kCategories = 4;

    Cake_ExtraToppings();

    static engine::ScenePtr createScene();
    /// Makes the scene the next button leads to (the celebration); when empty the next
    /// button does nothing.
    static std::function<engine::ScenePtr()> nextSceneFactory;

    const char* typeName() const override { return "Cake_ExtraToppings"; }

    // --- The design's operations (the panel members live in `panel`) ---------------
    void Change_Item() { panel.Change_Item(); }
    void Next_Prev_Item(int category) { panel.Next_Prev_Item(category); }
    void Create_Multiple_Sprite() { panel.Create_Multiple_Sprite(); }
    /// Clears the drag voice gate.
    void mng_move_vocal() { dragVoiceGate = 0; }
    /// Saves the cake picture with every topping placed, in placing order.
    void Capture_Cake_Photo();
    /// On to the celebration through the 1.5 s round fade.
    void Scene_Replace();
    /// The reset: a new extra-toppings scene (fade of 0 s).
    void scene_replace();

    // --- State -------------------------------------------------------------------
    int dragVoiceGate = 0;
    unsigned categoryVoiceId = 0;
    std::array<unsigned, kCategories + 1> designVoiceIds{};  ///< 1-based

    // --- Nodes (non-owning) ------------------------------------------------------
    ParticleSetup* particles = nullptr;
    engine::Sprite* cakeShadow = nullptr;
    engine::Sprite* cakeStand = nullptr;
    engine::Sprite* cakePicture = nullptr;
    engine::Sprite* categoryBar = nullptr;
    std::array<engine::Sprite*, kCategories + 1> categoryButtons{};  ///< 1-based
    cakeparty::ItemPanel panel;

protected:
    void beforeBackground() override;
    std::string backgroundFile() const override { return "ph5_bg.png"; }
    bool buildScene() override;
    void leaveByNext() override;
    void resetPhase() override;
    bool touchBeforePopup(engine::Vec2 world) override;
    bool sceneTouchBegan(engine::Vec2 world) override;
    void sceneTouchMoved(engine::Vec2 world) override;
    void sceneTouchEnded(engine::Vec2 world) override;

private:
    bool tapCategory(engine::Vec2 world);
    bool tapTopping(engine::Vec2 world);
    void stopVoices(int category);
};
