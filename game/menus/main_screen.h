// The game's home: a garden with a cake, three animated children, rising balloons, a sliding
// title and four buttons (play, music, sound effects, share). Play leads to the start screen.
#pragma once

#include <memory>

#include "engine/core/geometry.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"

namespace engine {
class Sprite;
class ParticleSystem;
class SkeletonNode;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Touch;
class Event;
}  // namespace engine

class MainScreen : public engine::Layer {
public:
    /// A new scene holding a fresh main screen; resets the progress globals for a new cake.
    static engine::ScenePtr createScene();
    /// Builds the screen; true on success.
    bool init();
    const char* typeName() const override { return "MainScreen"; }

    /// Idle gesture loops of the centre girl, the right girl and the boy; each reschedules itself.
    void Girl1_randomanimation();
    void Girl_randomanimation();
    void Girl2_randomanimation();
    /// Starts the title's idle loops (called when each title part has faded in).
    void Title_Ideal_Effect();
    /// Starts the background music "Main Screen.mp3".
    void ShowPopup();
    /// Plays the greeting voice.
    void Start_Vocal();
    void EnableKeyBack();
    void DisableKeyBack();
    void EnableTouch();
    void DisableTouch();
    /// Goes to the start screen through the 1.5 s round fade.
    void ReplaceScene();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    /// Back key (code 6): the shell's back request, unless the screen is busy.
    void onKeyReleased(int keyCode);

    engine::Sprite* background = nullptr;
    engine::ParticleSystem* skyParticles = nullptr;
    engine::Sprite* treeLeft = nullptr;
    engine::Sprite* leaf = nullptr;
    engine::Sprite* treeRight = nullptr;
    engine::Sprite* balloonRight = nullptr;
    engine::Sprite* balloonLeft = nullptr;
    engine::SkeletonNode* centreGirl = nullptr;
    engine::SkeletonNode* rightGirl = nullptr;
    engine::SkeletonNode* boy = nullptr;
    engine::Sprite* cake = nullptr;
    engine::Sprite* musicButton = nullptr;
    engine::ParticleSystem* musicNotes = nullptr;
    engine::Sprite* playButton = nullptr;
    engine::Sprite* candleGlow = nullptr;
    engine::ParticleSystem* candleSmoke = nullptr;
    engine::Sprite* strawberry1 = nullptr;
    engine::Sprite* strawberry2 = nullptr;
    engine::Sprite* strawberry3 = nullptr;
    engine::Sprite* cream = nullptr;
    engine::Layer* titleLayer = nullptr;
    engine::Sprite* titleBoard = nullptr;
    engine::Sprite* titleText = nullptr;
    engine::Sprite* titlePart1 = nullptr;
    engine::Sprite* titlePart2 = nullptr;
    engine::Sprite* effectsButton = nullptr;
    engine::Sprite* shareButton = nullptr;
    std::shared_ptr<engine::EventListenerKeyboard> keyListener;
    std::shared_ptr<engine::EventListenerTouchOneByOne> touchListener;
    /// Last touch position, in the layer's space.
    engine::Vec2 touchPosition;

private:
    void startEntryActions();
    void queueGesture(engine::SkeletonNode* who, const char* gesture, void (MainScreen::*again)());
    void toggleEffects();
    void toggleMusic();
    void tapTitle();
    void Play();
    void Share();
};
