/*
 * Builds the start screen from a node table, animates its two buttons and turns a tap or the back
 * key into a scene change. The actions running on `background` double as the busy flag: set-up, a
 * next tap and the back key each give it a plain delay, and both input handlers do nothing more
 * while one runs. A tap only records the choice and schedules the exit; `replace_scene` reads that
 * choice from the tag of `nextButton` half a second later. The back key skips this path and
 * replaces the scene itself.
 */
#include "game/menus/new_screen.h"

#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/event_listener.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/app/scene_factory.h"
#include "game/app/multi_language.h"
#include "game/app/phrases.h"
#include "game/menus/button_actions.h"
#include "game/menus/main_screen.h"
#include "game/menus/menu_input.h"
#include "game/phases/cake_maker_view.h"
#include "game/phases/node_table.h"
#include "game/phases/phase_values.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/transition_round_fade.h"

using namespace engine;

// Starts out pointing at the batter scene. An empty function, or one that returns null, makes
// `replace_scene` fall back to the main screen.
std::function<ScenePtr()> NewScreen::nextSceneFactory = &CakeMaker_View::createScene;

namespace {

using cakeparty::kScaleB;
using cakeparty::NodeRow;
using cakeparty::RowAt;
using V = NewScreen;

constexpr NodeRow<V> kNodes[] = {
    {.name = "background", .file = "Newscreen_screen.png", .x = 0.5f, .y = 0.5f, .at = RowAt::Window, .sprite = &V::background},
    {.name = "homeButton", .file = "MS_home.png", .z = 30, .x = 53, .y = 969, .scale = kScaleB, .sprite = &V::homeButton},
    {.name = "nextButton", .file = "common_next.png", .z = 30, .x = 399, .y = 185, .scale = kScaleB, .sprite = &V::nextButton},
};
constexpr float kHomePopIn = 1.5f, kNextPopIn = 1.8f;

/// Button scale: design scale with the buttons' vertical squeeze.
Vec2 buttonScale() {
    const auto ds = cakeparty::designScale();
    return {ds.x, BtnScaleY * ds.y};
}

}  // namespace

ScenePtr NewScreen::createScene() { return cakeparty::makeScene<NewScreen>(); }

bool NewScreen::init() {
    const auto ds = cakeparty::designScale();
    const Vec2 bs = buttonScale();

    cakeparty::buildNodes(*this, kNodes);
    // A picture that fails to load leaves its member null, so this check has to come before the
    // first use of `background` or a button.
    if (!cakeparty::allBuilt(*this, kNodes)) return false;
    background->runAction(DelayTime::create(2.1f));  // touches wait until the buttons are in

    const std::string text =
        std::string(MultiLanguageString(kWelcomeKeys.begin()[0])) + "\n" + MultiLanguageString(kWelcomeKeys.begin()[1]);
    auto label = Label::createWithSystemFont(text, cakeparty::kPopupFont, cakeparty::kWelcomeFontSize, {}, TextHAlignment::LEFT,
                                             TextVAlignment::TOP);
    label->setName("question");
    label->setPosition(388 * ds.x, 731 * ds.y);
    label->setScale(ds.x, BtnScaleY * ds.y);
    label->setTextColor({133, 73, 9, 255});
    label->enableOutline({210, 181, 174, 0}, -1);
    addChild(label, 0);
    question = label.get();

    homeButton->runAction(cakeparty::popInAction(kHomePopIn, bs.x, bs.y));
    nextButton->runAction(cakeparty::popInAction(kNextPopIn, bs.x, bs.y));
    // One round lasts 5 s: 3 s of rest, a dip to 95 % and back in 1 s, then two hops on the spot
    // in 1 s. This loop and the one on `nextButton` never finish, so a button's own action count
    // cannot tell whether the screen is busy; `background` is asked instead.
    homeButton->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(3.f), ScaleTo::create(0.5f, 0.95f * bs.x, 0.95f * bs.y),
                         ScaleTo::create(0.5f, bs.x, bs.y), JumpBy::create(1.0f, {0, 0}, 30 * ds.y, 2))));
    nextButton->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.5f, 1.1f * bs.x, 1.1f * bs.y), ScaleTo::create(0.5f, bs.x, bs.y))));

    scheduleOnce([this](float) { Start_Vocal(); }, 2.0f, "Start_Vocal");

    cakeparty::listenForMenuInput(*this, 1.5f);
    return true;
}

void NewScreen::Start_Vocal() {
    engine::audio().stopBackgroundMusic();
    cakeparty::startBackgroundMusic("Level Screen.mp3");
}

void NewScreen::EnableKeyBack() { keyListener->setEnabled(true); }
void NewScreen::DisableKeyBack() { keyListener->setEnabled(false); }
void NewScreen::EnableTouch() { touchListener->setEnabled(true); }
void NewScreen::DisableTouch() { touchListener->setEnabled(false); }

void NewScreen::replace_scene() {
    // Without the tag the player is going home. A next scene that could not be made also ends at
    // the main screen, so the transition is not handed a null from the factory.
    ScenePtr next = nextButton->getTag() == kGoOnTag && nextSceneFactory ? nextSceneFactory() : nullptr;
    if (!next) next = MainScreen::createScene();
    Director::getInstance()->replaceScene(TransitionRoundFade::create(1.5f, next));
}

bool NewScreen::onTouchBegan(Touch* touch, Event*) {
    const Vec2 world = touch->getLocation();
    touchPosition = convertToNodeSpace(world);
    // The touch is still claimed and its position stored while the screen is busy; just the
    // buttons are ignored.
    if (background->getNumberOfRunningActions() > 0) return true;
    if (cakeparty::hitsNode(nextButton, world)) {
        TapSound();
        const Vec2 bs = buttonScale();
        nextButton->runAction(cakeparty::pressAction(0.2f, bs.x, bs.y));
        nextButton->setTag(kGoOnTag);
        // Outlasts the 0.5 s wait and the 1.5 s fade (2 s in all), so the back key cannot override
        // a next tap. The home branch sets no such delay.
        background->runAction(DelayTime::create(3.5f));
        leaveSoon();
    } else if (cakeparty::hitsNode(homeButton, world)) {
        TapSound();
        const Vec2 bs = buttonScale();
        homeButton->runAction(cakeparty::pressAction(0.2f, bs.x, bs.y));
        leaveSoon();
    }
    return true;
}

void NewScreen::leaveSoon() {
    // Touch goes off first, so a second tap cannot schedule another exit during the wait.
    DisableTouch();
    scheduleOnce([this](float) { replace_scene(); }, 0.5f, "replace_scene");
}

void NewScreen::onTouchMoved(Touch* touch, Event*) { touchPosition = convertToNodeSpace(touch->getLocation()); }
void NewScreen::onTouchEnded(Touch* touch, Event*) { touchPosition = convertToNodeSpace(touch->getLocation()); }

void NewScreen::onKeyReleased(int keyCode) {
    if (keyCode != KeyCode::kBack || !keyListener->isEnabled()) return;
    if (background->getNumberOfRunningActions() > 0) return;
    // Marks the screen busy, so neither a tap nor another back key starts a second change during
    // the fade.
    background->runAction(DelayTime::create(3.f));
    DisableKeyBack();
    // A home tap may already be leaving; one scene change is enough.
    unschedule("replace_scene");
    engine::audio().stopAllEffects();
    stopAllActions();
    Director::getInstance()->replaceScene(TransitionRoundFade::create(1.5f, MainScreen::createScene()));
}
