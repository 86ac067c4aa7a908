// The start screen between the main screen and the first cake phase: a question, a pulsing
// next button that starts the cake, and a home button back to the main screen. It starts the
// background track that plays through all the phases.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/geometry.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"

namespace engine {
class Sprite;
class Label;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Touch;
class Event;
}  // namespace engine

class NewScreen : public engine::Layer {
public:
    /// Tag of `nextButton` once the player chose to go on to the batter scene.
    static constexpr int kGoOnTag = 10;

    /// Makes the scene that next leads to (the batter scene). By default an empty scene whose
    /// main layer is a plain Layer.
    static std::function<engine::ScenePtr()> nextSceneFactory;

    /// A new scene holding a start screen.
    static engine::ScenePtr createScene();
    /// Builds the screen; true on success.
    bool init();
    const char* typeName() const override { return "NewScreen"; }

    /// Restarts the background music with "Level Screen.mp3".
    void Start_Vocal();
    void EnableKeyBack();
    void DisableKeyBack();
    void EnableTouch();
    void DisableTouch();
    /// Leaves through the 1.5 s round fade: to the batter scene when next was chosen, else home.
    void replace_scene();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    /// Back key (code 6): straight back to a new main screen, unless the screen is busy.
    void onKeyReleased(int keyCode);

    engine::Sprite* background = nullptr;
    engine::Label* question = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* nextButton = nullptr;
    std::shared_ptr<engine::EventListenerKeyboard> keyListener;
    std::shared_ptr<engine::EventListenerTouchOneByOne> touchListener;
    /// Last touch position, in the layer's space.
    engine::Vec2 touchPosition;

private:
    /// Switches touch off and leaves 0.5 s later.
    void leaveSoon();
};
