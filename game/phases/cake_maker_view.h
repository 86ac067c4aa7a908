// The batter scene: on a kitchen table stands an empty bowl; flour, milk, two eggs, sugar
// and butter arrive one after another and are dragged over the bowl and let go to pour
// them in; a scoop stirs the batter; the bowl is dragged over to pour the batter into the
// baking pan; then the next button leads on to the oven.
//
// The layout lives in cake_maker_layout.cpp (node table, arrivals, hint arrow), the touch
// handling in cake_maker_touch.cpp (pick-up, drag, stirring) and the pours in
// cake_maker_pour.cpp. All positions are design points scaled by the design scale.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/core/geometry.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "game/phases/girl.h"
#include "game/phases/phase_frame.h"

namespace engine {
class Sprite;
class ParticleSystem;
}  // namespace engine
class ParticleSetup;

class CakeMaker_View : public cakeparty::PhaseFrame, public cakeparty::GirlReactions {
public:
    /// The steps in the order the child makes them; also the index of each step's voice flag.
    enum Step : int { Flour, Milk, Egg, Sugar, Butter, Stir, Bowl, kStepCount };

    CakeMaker_View();

    /// A new scene holding one batter scene (empty when it cannot be built).
    static engine::ScenePtr createScene();
    /// Makes the scene the next button leads to (the oven; tests may point it elsewhere).
    static std::function<engine::ScenePtr()> nextSceneFactory;

    const char* typeName() const override { return "CakeMaker_View"; }

    // --- Arrivals (each but View_Complete switches touch on and restarts the idle reminder) ---
    /// The milk jug drops in; the hint arrow points at it.
    void Tool2Come();
    /// The egg carton drops in on the right.
    void Tool3Come();
    /// The sugar bowl drops in.
    void Tool4Come();
    /// The butter jar and its knife drop in.
    void Tool5Come();
    /// The stirring scoop drops into the bowl (no hint).
    void scoop_come();
    /// The baking pan drops in; its front rim shows 2 s later.
    void PanCome();
    /// The next button grows out of scale 0 and pulses for ever; that one endless pulse is
    /// what makes it usable.
    void View_Complete();

    // --- Step state (0 idle, 1 held, 2 poured unless stated) -----------------------------
    int flourState = 0;
    int milkState = 0;
    int eggState = 0;  ///< 0 idle, 1 held, 2 both eggs in
    int firstEggDone = 0;
    int sugarState = 0;
    int knifeState = 0;
    int stirState = 0;  ///< 0 not started, 1 stirring, 2 mixed
    int bowlState = 0;
    int flourDone = 0, milkDone = 0, eggsDone = 0, sugarDone = 0, butterDone = 0;
    /// Counted stirring moves.
    int stirCount = 0;
    int capRemoved = 0;
    /// Each step's instruction voice plays only the first time its tool is picked up.
    std::array<uint8_t, kStepCount> voiceFlags{1, 1, 1, 1, 1, 1, 1};

    // --- Nodes (non-owning pointers into the tree) ----------------------------------------
    ParticleSetup* particles = nullptr;
    engine::Sprite* tableTop = nullptr;
    engine::Layer* bowlLayer = nullptr;
    engine::Sprite* bowlFront = nullptr;
    engine::Sprite* bowlBack = nullptr;
    engine::Sprite* flourInBowl = nullptr;
    engine::Sprite* milkInBowl = nullptr;
    engine::Sprite* eggInBowl1 = nullptr;
    engine::Sprite* eggInBowl2 = nullptr;
    engine::Sprite* sugarInBowl = nullptr;
    engine::Sprite* butterInBowl = nullptr;
    engine::Sprite* batterMix = nullptr;
    engine::Sprite* scoop = nullptr;
    engine::Sprite* flourBag = nullptr;
    engine::Sprite* flourSpoon = nullptr;
    engine::Sprite* spoonFlour = nullptr;
    engine::Sprite* pourSpoon = nullptr;
    engine::Sprite* pourSpoonFlour = nullptr;
    engine::ParticleSystem* flourDust = nullptr;
    engine::Sprite* milkJug = nullptr;
    engine::Sprite* milkJugPouring = nullptr;
    engine::Sprite* milkStream = nullptr;
    engine::Sprite* eggTool = nullptr;
    engine::Sprite* eggInHand = nullptr;
    engine::Sprite* sugarBowl = nullptr;
    engine::Sprite* sugarPour = nullptr;
    engine::ParticleSystem* sugarDust = nullptr;
    engine::Sprite* butterJar = nullptr;
    engine::Sprite* jarCap = nullptr;
    engine::Sprite* butterKnife = nullptr;
    engine::Sprite* knifeButter = nullptr;
    engine::Sprite* pan = nullptr;
    engine::Sprite* panRim = nullptr;
    engine::Sprite* panRimFront = nullptr;
    engine::Sprite* batterInPan = nullptr;
    engine::Sprite* hintArrow = nullptr;

    /// The fixed rectangle above the bowl a tool must meet when let go, in window points.
    static engine::Rect dropRect();

protected:
    void beforeBackground() override;
    std::string backgroundFile() const override { return "ph1_bgI-pad.png"; }
    bool buildScene() override;
    engine::ScenePtr createNextScene() override;
    bool touchBeforePopup(engine::Vec2 world) override;
    bool sceneTouchBegan(engine::Vec2 world) override;
    void sceneTouchMoved(engine::Vec2 world) override;
    void sceneTouchEnded(engine::Vec2 world) override;

private:
    // Layout (cake_maker_layout.cpp).
    void arrivalStarted();

    // Touch (cake_maker_touch.cpp).
    bool pickUp(Step step, engine::Vec2 p);
    void pickUpCommon(Step step, engine::Sprite* tool);
    void stir(engine::Vec2 p);
    void finishMixing();
    bool playVoiceOnce(Step step);

    // Pours and returns (cake_maker_pour.cpp).
    void dropHeld();
    void pourStarted();
    void pourFlour();
    void pourMilk();
    void pourFirstEgg();
    void pourSecondEgg();
    void pourSugar();
    void pourButter();
    void pourBowl();
    void returnHeld();
    /// Completion particles at `at` (window points) and the girl's celebration, both after `delay` s.
    void celebrate(engine::Vec2 at, float delay);
};
