// The icing scene: the frosted cake stands on its stand; the child picks one of six icing
// types in a popup, one of fifteen colours in the panel at the bottom, then takes the
// piping bag and drags its nozzle over the cake: every hidden dollop on the icing path the
// nozzle touches is piped in the current colour. The next button grows in with the first
// dollop; it saves the cake picture and the extra toppings follow.
//
// Layout and the icing choice are in cake_topping_view.cpp, the piping in icing_piping.cpp.
#pragma once

#include <array>
#include <functional>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "game/phases/phase_frame.h"
#include "game/toolkit/item_panel.h"

namespace engine {
class Sprite;
class Layer;
}  // namespace engine
class ParticleSetup;

class Cake_Topping_View : public cakeparty::PhaseFrame {
public:
    static constexpr int kDollops = 30;
    static constexpr int kChoices = 6;
    static constexpr int kColours = 15;

    Cake_Topping_View();

    static engine::ScenePtr createScene();
    /// Makes the scene the next button leads to (the extra toppings).
    static std::function<engine::ScenePtr()> nextSceneFactory;

    const char* typeName() const override { return "Cake_Topping_View"; }

    // --- The design's operations ---------------------------------------------------
    /// The icing choice popup: six choices fly in from the right.
    void Cake_Topping_Selection();
    /// Shows the colour page held in `colourPage`.
    void Next_Prev_Show();
    /// The item of the current colour swings; every other colour item stands still.
    void Panel_Selected_Effect();
    /// Stops the praise voice of the previous call and plays a random one.
    void Appreciation_Sound();
    /// The guide lines over the icing path, blinking for ever; then Panel_Selected_Effect.
    void HintCall();
    /// The 30 hidden dollops of the chosen icing type, and the bag in the current colour.
    void Topping_create();
    void Mng_sound() { soundGateA = 0; }
    void Mng_sound2() { soundGateB = 0; }
    /// Saves the display cake, the frosted top and the piped dollops as the cake picture.
    void Capture_Cake_Photo();
    /// On to the next scene through the 1.5 s round fade.
    void Scene_Replace();

    /// The colour of row `index` (1…15) of the icing colours.
    static engine::Color3B colourOf(int index);

    // --- State -------------------------------------------------------------------
    int icingType = 0;      ///< 1…6 once chosen
    int dollopLimit = 0;    ///< dollops 1 … limit − 1 take part (31 or 24)
    int colourIndex = 1;
    int colourPage = 1;     ///< mirrors the panel's page
    int pipingFlag = 0;     ///< the bag is held
    int nextShown = 0;
    int icingComplete = 0;
    int soundGateA = 0, soundGateB = 0;
    unsigned lastPraiseId = 0;

    // --- Nodes (non-owning) ------------------------------------------------------
    ParticleSetup* particles = nullptr;
    engine::Sprite* cakeShadow = nullptr;
    engine::Sprite* cakeStand = nullptr;
    engine::Sprite* displayCake = nullptr;
    engine::Sprite* frostedTop = nullptr;
    engine::Sprite* pipingBag = nullptr;
    engine::Sprite* probe = nullptr;
    engine::Sprite* roundLine = nullptr;
    engine::Sprite* curveLine = nullptr;
    engine::Layer* selectionLayer = nullptr;
    std::array<engine::Sprite*, kChoices + 1> choices{};  ///< 1-based
    std::array<engine::Vec2, kChoices + 1> choiceTargets{};
    std::array<engine::Sprite*, kDollops + 1> dollops{};  ///< 1-based; null before Topping_create
    cakeparty::ItemPanel colourPanel;

protected:
    void beforeBackground() override;
    std::string backgroundFile() const override { return "ph5_bg.png"; }
    bool buildScene() override;
    void leaveByNext() override;
    engine::ScenePtr createResetScene() override;
    void resetPhase() override;
    bool headerButtonAllowed(cakeparty::HeaderButton) const override;
    bool backKeyAllowed() const override;
    bool touchBeforePopup(engine::Vec2 world) override;
    bool sceneTouchBegan(engine::Vec2 world) override;
    void sceneTouchMoved(engine::Vec2 world) override;
    void sceneTouchEnded(engine::Vec2 world) override;

private:
    bool decorating() const;
    void chooseIcing(int i);
    bool tapColour(engine::Vec2 world);
    bool takeBag(engine::Vec2 world);
    void pipe(engine::Vec2 p);
    void checkComplete();
    void setHeaderVisible(bool on);
};
