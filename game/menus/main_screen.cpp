/*
 * Shows the animated title screen and leads from it to the next screen. init builds the nodes from
 * a table, starts the entry actions and schedules the voice and music. Three gesture loops then
 * keep the characters moving, each gesture scheduling the next through an action on the scene
 * itself. A running action on the background is the shared input lock: the touch and back key
 * handlers ignore input until it ends. Play shuts input off, ends the loops and timers, plays the
 * candle scene and then replaces the screen.
 */
#include "game/menus/main_screen.h"

#include <cstdint>
#include <iterator>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/event_listener.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/io/file_utils.h"
#include "engine/io/random.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"
#include "game/app/demo_class.h"
#include "game/app/globals.h"
#include "game/app/scene_factory.h"
#include "game/menus/button_actions.h"
#include "game/menus/frame_loop.h"
#include "game/menus/menu_input.h"
#include "game/menus/new_screen.h"
#include "game/phases/node_table.h"
#include "game/toolkit/animation_duration.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"
#include "game/toolkit/transition_round_fade.h"

using namespace engine;

namespace {

using cakeparty::kScaleZero;
using cakeparty::NodeRow;
using cakeparty::RowAt;
using cakeparty::RowKind;
using V = MainScreen;

/// One tall-screen step: rows move by 2.6 x I5_Width window pixels.
constexpr float kTall = 2.6f;

// Built in this order; later rows may name earlier ones as parents.
constexpr NodeRow<V> kNodes[] = {
    {.name = "background", .file = "MS_bg.png", .x = 0.5f, .y = 0.5f, .at = RowAt::Window, .sprite = &V::background},
    {.name = "skyParticles", .file = "SkyParticle.plist", .x = 0.5f, .y = 1000, .at = RowAt::WindowX, .kind = RowKind::Particles, .system = &V::skyParticles},
    {.name = "treeLeft", .file = "MS_tree2.png", .x = 80, .y = 686, .tallY = kTall, .sprite = &V::treeLeft},
    {.name = "leaf", .file = "MS_leaf.png", .x = 106, .y = 1037, .tallY = kTall, .anchor = {0.5f, 1.0f}, .sprite = &V::leaf},
    {.name = "treeRight", .file = "MS_tree.png", .x = 794, .y = 734, .sprite = &V::treeRight},
    {.name = "balloonRight", .file = "MS_balloon.png", .z = 10, .x = 794, .y = 20, .sprite = &V::balloonRight},
    {.name = "balloonLeft", .file = "MS_balloon2.png", .z = 10, .x = 34, .y = 20, .sprite = &V::balloonLeft},
    {.name = "centreGirl", .file = "MS_Girl2.json", .atlas = "MS_Girl2.atlas", .z = 10, .x = 386, .y = 0, .tallY = -kTall, .kind = RowKind::Skeleton, .skeleton = &V::centreGirl},
    {.name = "rightGirl", .file = "MS_Girl1.json", .atlas = "MS_Girl1.atlas", .z = 10, .x = 703, .y = 0, .tallY = -kTall, .kind = RowKind::Skeleton, .skeleton = &V::rightGirl},
    {.name = "boy", .file = "MS_boy.json", .atlas = "MS_boy.atlas", .z = 10, .x = 162, .y = 140, .tallY = -kTall, .kind = RowKind::Skeleton, .skeleton = &V::boy},
    {.name = "cake", .file = "MS_cake-1.png", .z = 10, .x = 1500, .y = 245, .tallY = -kTall, .sprite = &V::cake},
    {.name = "musicButton", .file = "MS_sound.png", .z = 10, .x = -1500, .y = 157, .tallY = -kTall, .sprite = &V::musicButton},
    {.name = "musicNotes", .file = "Soundparticle.plist", .parent = "musicButton", .x = 53, .y = 50, .at = RowAt::Local, .kind = RowKind::Particles, .system = &V::musicNotes},
    {.name = "playButton", .file = "MS_play.png", .z = 10, .x = 389, .y = -1500, .tallY = -kTall, .sprite = &V::playButton},
    {.name = "candleGlow", .file = "MS_candleglow1.png", .z = 10, .x = 396, .y = 435, .tallY = -kTall, .opacity = 0, .sprite = &V::candleGlow},
    {.name = "candleSmoke", .file = "smoke.plist", .z = 10, .x = 400, .y = 413, .tallY = -kTall, .kind = RowKind::Particles, .system = &V::candleSmoke},
    {.name = "strawberry1", .file = "MS_play-stawberry.png", .parent = "playButton", .z = 10, .x = 251, .y = 134, .at = RowAt::Local, .hidden = true, .sprite = &V::strawberry1},
    {.name = "strawberry2", .file = "MS_play-stawberry.png", .parent = "playButton", .z = 10, .x = 170, .y = 122, .at = RowAt::Local, .hidden = true, .sprite = &V::strawberry2},
    {.name = "strawberry3", .file = "MS_play-stawberry.png", .parent = "playButton", .z = 10, .x = 65, .y = 147, .at = RowAt::Local, .localScale = true, .hidden = true, .sprite = &V::strawberry3},
    {.name = "cream", .file = "MS_play-cream.png", .parent = "playButton", .z = 10, .x = 209, .y = 114, .at = RowAt::Local, .hidden = true, .sprite = &V::cream},
    {.name = "titleLayer", .kind = RowKind::Layer, .layerMember = &V::titleLayer},
    {.name = "titleBoard", .file = "MS_titlebg.png", .parent = "titleLayer", .x = 394, .y = 1500, .sprite = &V::titleBoard},
    {.name = "titleText", .file = "Title.png", .x = 404, .y = 761, .sprite = &V::titleText},
    {.name = "titlePart1", .file = "MS_titlepart1.png", .parent = "titleLayer", .x = 510, .y = 961, .opacity = 0, .sprite = &V::titlePart1},
    {.name = "titlePart2", .file = "MS_titlepart2.png", .parent = "titleLayer", .x = 269, .y = 955, .opacity = 0, .sprite = &V::titlePart2},
    {.name = "effectsButton", .file = "MS_btn_sfxon.png", .z = 20, .x = 53, .y = 865, .tallY = kTall, .scale = kScaleZero, .sprite = &V::effectsButton},
    {.name = "shareButton", .file = "MS_share.png", .z = 20, .x = 53, .y = 969, .tallY = kTall, .scale = kScaleZero, .sprite = &V::shareButton},
};

// Counted in tall-screen steps: 1 moves a point up by 2.6 x I5_Width pixels and -1 moves it down
// by as much.
float i5Offset(float multiples) { return multiples * kTall * float(I5_Width); }

/// A design point on the scene layer: scaled, plus the tall-screen offset in pixels.
Vec2 designPoint(float x, float y, float i5 = 0) {
    // The i5 step must match the tallY of the node's row, or the node lands beside its place: the
    // cake's row has -kTall, so its target passes -1, while titleBoard has none and passes 0.
    const auto ds = cakeparty::designScale();
    return {x * ds.x, y * ds.y + i5Offset(i5)};
}

// The target is absolute; the start is the far-off place given in the node table, such as x =
// -1500 for the music button.
FiniteActionPtr slideIn(float delay, Vec2 to) {
    return Sequence::create(DelayTime::create(delay), MoveTo::create(0.5f, to));
}

ActionPtr sway() {
    // Only the first turn starts upright; after that the node swings between -2 and +2 degrees in
    // a 4 s cycle.
    return RepeatForever::create(Sequence::create(RotateTo::create(2.f, -2.f), RotateTo::create(2.f, 2.f)));
}

/// x of a balloon's highest point: 34 + (random mod 553) design points.
float balloonTopX() { return float(34 + engine::strongRandom32() % 553) * cakeparty::designScale().x; }

}  // namespace

ScenePtr MainScreen::createScene() { return cakeparty::makeScene<MainScreen>(); }

bool MainScreen::init() {
    cakeparty::resetProgressGlobals();
    cakeparty::buildNodes(*this, kNodes);
    // startEntryActions uses the node members without null checks, so a failed build has to stop
    // here.
    if (!cakeparty::allBuilt(*this, kNodes)) return false;
    startEntryActions();

    // Both are one-shot timers on the scene, the voice at 1.0 s and the music at 1.5 s; Play
    // cancels whichever is still waiting.
    scheduleOnce([this](float) { ShowPopup(); }, 1.5f, "ShowPopup");
    scheduleOnce([this](float) { Start_Vocal(); }, 1.0f, "Start_Vocal");

    if (music == 0) musicNotes->setVisible(false);
    // The switch may already be off on entry, and the toggle code runs only on a tap, so the
    // picture and the volume are set here as well.
    if (effects == 0) {
        effectsButton->setTexture("MS_btn_sfxoff.png");
        engine::audio().setEffectsVolume(0.0f);
    }

    if (isIphone5) {
        const Size win = Director::getInstance()->getWinSize();
        // The longer window axis is squeezed to 0.8. The background is stretched against it, 0.8 x
        // 1.3 = 1.04, so that it still fills that axis.
        if (win.width < win.height) {
            setScaleY(0.8f);
            background->setScaleY(1.3f);
        } else {
            setScaleX(0.8f);
            background->setScaleX(1.3f);
        }
    }

    cakeparty::listenForMenuInput(*this, 1.0f);
    return true;
}

void MainScreen::startEntryActions() {
    const auto ds = cakeparty::designScale();

    // Touches wait until the buttons have arrived.
    background->runAction(DelayTime::create(3.45f));
    leaf->runAction(sway());
    treeRight->runAction(sway());

    // Drawn once per visit, so each balloon heads for the same top point on every round. The
    // remainder 0..552 gives an x of 34..586 design points.
    const float r1 = balloonTopX(), r2 = balloonTopX();
    // The move of zero length puts the balloon back at the bottom in one step before the next
    // rise.
    balloonRight->runAction(RepeatForever::create(Sequence::create(
        MoveTo::create(10.f, {r1, 1500 * ds.y}), MoveTo::create(0.f, designPoint(586, 20)))));
    balloonLeft->runAction(RepeatForever::create(Sequence::create(
        MoveTo::create(15.f, {r2, 1500 * ds.y}), MoveTo::create(0.f, designPoint(34, 20)))));

    // Idle plays once, and a timer of the same length then starts the random gestures, so the
    // first change comes at the end of a full cycle.
    centreGirl->setAnimation(0, "Idle", false);
    scheduleOnce([this](float) { Girl1_randomanimation(); }, GetAnimationDuration(centreGirl, "Idle"),
                 "Girl1_randomanimation");
    rightGirl->setAnimation(0, "Idle", false);
    scheduleOnce([this](float) { Girl_randomanimation(); }, GetAnimationDuration(rightGirl, "Idle"),
                 "Girl_randomanimation");
    // This Idle loops, but Girl2_randomanimation clears the tracks when it first runs, which ends
    // the loop.
    boy->setAnimation(0, "Idle", true);
    scheduleOnce([this](float) { Girl2_randomanimation(); }, GetAnimationDuration(boy, "Idle"),
                 "Girl2_randomanimation");

    // The slide changes only the position and the pulse only the scale, so both can run together.
    // The slide is over at 2.0 s, before the first pulse at 2.5 s.
    cake->runAction(slideIn(1.5f, designPoint(580, 245, -1)));
    cake->runAction(RepeatForever::create(Sequence::create(DelayTime::create(2.5f),
                                                           ScaleTo::create(0.2f, 1.1f * ds.avg),
                                                           ScaleTo::create(0.2f, ds.avg), DelayTime::create(0.5f))));

    musicButton->runAction(slideIn(1.5f, designPoint(117, 157, -1)));
    // Stretches height and width in turn for a squashing effect, then returns to the even scale.
    // One round takes 3 + 5 x 0.2 = 4 s.
    musicButton->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(3.f), ScaleTo::create(0.2f, 1.2f * ds.avg), ScaleTo::create(0.2f, ds.x, 1.2f * ds.y),
        ScaleTo::create(0.2f, 1.2f * ds.x, ds.y), ScaleTo::create(0.2f, ds.x, 1.2f * ds.y),
        ScaleTo::create(0.2f, ds.avg))));

    playButton->runAction(slideIn(1.0f, designPoint(389, 294, -1)));

    // The glow's row starts it at opacity 0, so it needs this fade; the frame loop below already
    // runs while it is unseen.
    candleGlow->runAction(Sequence::create(DelayTime::create(1.5f), FadeIn::create(0.2f)));
    candleGlow->runAction(
        cakeparty::frameLoopForever({"MS_candleglow1.png", "MS_candleglow2.png", "MS_candleglow3.png"}, 0.1f));

    // The smoke is held back until Play restarts it with resetSystem.
    candleSmoke->stopSystem();

    // The play button comes to rest at 1.0 + 0.5 = 1.5 s, and the toppings, which are its
    // children, appear on it one by one from 1.6 s.
    const float showAt[] = {1.6f, 1.7f, 1.8f, 1.9f};
    Sprite* toppings[] = {strawberry1, strawberry2, strawberry3, cream};
    for (size_t i = 0; i < std::size(toppings); ++i)
        toppings[i]->runAction(Sequence::create(DelayTime::create(showAt[i]), Show::create()));

    titleBoard->runAction(slideIn(1.0f, designPoint(394, 853)));
    titlePart1->runAction(Sequence::create(DelayTime::create(4.3f), DelayTime::create(0.1f), FadeIn::create(0.8f),
                                           CallFunc::create([this] { Title_Ideal_Effect(); })));
    titlePart2->runAction(Sequence::create(DelayTime::create(4.3f), DelayTime::create(0.2f), FadeIn::create(0.8f),
                                           CallFunc::create([this] { Title_Ideal_Effect(); })));

    effectsButton->runAction(cakeparty::popInAction(2.3f, ds.avg, ds.avg));
    // A random pause of 5 to 10 s, fixed for the visit. It is counted from the start, and even the
    // shortest one outlasts the entrance, which ends at 2.3 + 1.3 = 3.6 s, so the two never fight
    // over the scale.
    const float pause = 5.f + 5.f * float(double(engine::strongRandom32()) / double(UINT32_MAX));
    effectsButton->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(pause), EaseElasticInOut::create(ScaleTo::create(0.5f, 1.1f * ds.x, 1.1f * ds.y), 0.3f),
        EaseElasticInOut::create(ScaleTo::create(0.5f, ds.x, ds.y), 0.3f))));

    shareButton->runAction(cakeparty::popInAction(2.6f, ds.avg, ds.avg));
    // The entrance has finished scaling at 2.6 + 0.3 = 2.9 s, just before this loop first scales
    // at 3 s. The jump has no offset, so the button lands where it stood after two hops.
    shareButton->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(3.f), ScaleTo::create(0.5f, 0.95f * ds.avg), ScaleTo::create(0.5f, ds.avg),
                         JumpBy::create(1.f, {0, 0}, 30 * ds.y, 2))));
}

void MainScreen::Title_Ideal_Effect() {
    const auto ds = cakeparty::designScale();
    titleBoard->runAction(RepeatForever::create(Sequence::create(
        ScaleTo::create(0.2f, 1.1f * ds.avg), ScaleTo::create(0.2f, ds.avg), DelayTime::create(2.9f))));
    auto sparkle = [](float lead) {
        // One round lasts 2.3 + lead + 0.8 + 2.0 + 0.8 s, which is 6.0 s for a lead of 0.1 and 6.1
        // s for 0.2, so the two parts slowly drift out of step.
        return RepeatForever::create(Sequence::create(DelayTime::create(2.3f), DelayTime::create(lead),
                                                      FadeIn::create(0.8f), DelayTime::create(2.0f),
                                                      FadeOut::create(0.8f)));
    };
    titlePart1->runAction(sparkle(0.1f));
    titlePart2->runAction(sparkle(0.2f));
    // The lead is part of every round, giving cycles of 1.0, 1.1 and 1.2 s. The berries are
    // children of the play button, so their scales are relative to it and take no design scale.
    const float lead[] = {0.1f, 0.2f, 0.3f};
    Sprite* berries[] = {strawberry1, strawberry2, strawberry3};
    for (size_t i = 0; i < std::size(berries); ++i)
        berries[i]->runAction(RepeatForever::create(Sequence::create(DelayTime::create(lead[i]),
                                                                     ScaleTo::create(0.2f, 1.1f),
                                                                     ScaleTo::create(0.2f, 1.0f),
                                                                     DelayTime::create(0.5f))));
}

// Plays the gesture once on track 1 and calls `again` when its length has passed, which keeps the
// loop going. The wait runs on the scene, not on the skeleton, so stopAllActions in Play is enough
// to end it.
void MainScreen::queueGesture(SkeletonNode* who, const char* gesture, void (MainScreen::*again)()) {
    who->addAnimation(1, gesture, false, 0);
    runAction(Sequence::create(DelayTime::create(GetAnimationDuration(who, gesture)),
                               CallFunc::create([this, again] { (this->*again)(); })));
}

void MainScreen::Girl1_randomanimation() {
    // Clears what is left of the last gesture, so the new one starts at once instead of queueing
    // behind it.
    centreGirl->clearTracks();
    const char* gesture = "Idle";
    switch (engine::strongRandom32() % 3) {
        case 0: gesture = "Idle_Eb"; break;
        case 1: break;
        default:
            // A third of a third, so she laughs in about one round in nine; the other rounds that
            // get here stay with Idle.
            if (engine::cRand() % 3 == 0) {
                gesture = "Laughing";
                cakeparty::playEffect("MS_Girl_1_Laughing.mp3");
            }
    }
    queueGesture(centreGirl, gesture, &MainScreen::Girl1_randomanimation);
}

// The odds are about 3/12 for Idle_EB, 3/12 for Laugh, 1/12 for Lipasing and 5/12 for Idle, since
// two thirds of the default case fall back to it. Only the laugh has a sound.
void MainScreen::Girl_randomanimation() {
    rightGirl->clearTracks();
    const char* gesture = "Idle";
    switch (engine::strongRandom32() % 4) {
        case 0: gesture = "Idle_EB"; break;
        case 1: break;
        case 2:
            gesture = "Laugh";
            cakeparty::playEffect("MS_Girl1_Laugh.mp3");
            break;
        default:
            if (engine::cRand() % 3 == 0) gesture = "Lipasing";
    }
    queueGesture(rightGirl, gesture, &MainScreen::Girl_randomanimation);
}

// Drives the boy with the same odds as the right girl, but without any sound.
void MainScreen::Girl2_randomanimation() {
    boy->clearTracks();
    const char* gesture = "Idle";
    switch (engine::strongRandom32() % 4) {
        case 0: gesture = "Idle_EB"; break;
        case 1: break;
        case 2: gesture = "Laugh"; break;
        default:
            if (engine::cRand() % 3 == 0) gesture = "Lipasing";
    }
    queueGesture(boy, gesture, &MainScreen::Girl2_randomanimation);
}

// Despite its name, this starts the background music.
void MainScreen::ShowPopup() { cakeparty::startBackgroundMusic("Main Screen.mp3"); }

void MainScreen::Start_Vocal() { cakeparty::playEffect("crumbelle.mp3"); }

void MainScreen::EnableKeyBack() { keyListener->setEnabled(true); }
void MainScreen::DisableKeyBack() { keyListener->setEnabled(false); }
void MainScreen::EnableTouch() { touchListener->setEnabled(true); }
void MainScreen::DisableTouch() { touchListener->setEnabled(false); }

void MainScreen::ReplaceScene() {
    Director::getInstance()->replaceScene(TransitionRoundFade::create(1.5f, NewScreen::createScene()));
}

bool MainScreen::onTouchBegan(Touch* touch, Event*) {
    const Vec2 world = touch->getLocation();
    touchPosition = convertToNodeSpace(world);
    // While the lock runs, the touch is still claimed but does nothing.
    if (background->getNumberOfRunningActions() > 0) return true;
    // The first hit wins, so the order of the tests decides where boxes overlap.
    if (cakeparty::hitsNode(effectsButton, world))
        toggleEffects();
    else if (cakeparty::hitsNode(musicButton, world))
        toggleMusic();
    else if (cakeparty::hitsNode(playButton, world))
        Play();
    else if (cakeparty::hitsNode(shareButton, world))
        Share();
    else if (cakeparty::hitsNode(titleBoard, world))
        tapTitle();
    return true;
}

void MainScreen::onTouchMoved(Touch* touch, Event*) { touchPosition = convertToNodeSpace(touch->getLocation()); }
void MainScreen::onTouchEnded(Touch* touch, Event*) { touchPosition = convertToNodeSpace(touch->getLocation()); }

void MainScreen::toggleEffects() {
    const float sx = cakeparty::designScale().x;
    effectsButton->runAction(cakeparty::pressAction(0.1f, sx, sx));
    // Locks input for the 2 x 0.1 s of the press, so a fast second tap cannot toggle back in the
    // middle of it.
    background->runAction(DelayTime::create(0.2f));
    // Played before the switch changes, so the tap that turns effects off is still made under the
    // old setting.
    TapSound();
    // The namespace is needed: the bare name would find this method instead of the free function.
    const bool on = cakeparty::toggleEffects() == 1;
    effectsButton->setTexture(on ? "MS_btn_sfxon.png" : "MS_btn_sfxoff.png");
}

void MainScreen::toggleMusic() {
    const float sx = cakeparty::designScale().x;
    background->runAction(DelayTime::create(0.2f));
    musicButton->runAction(cakeparty::pressAction(0.1f, sx, sx));
    TapSound();
    const bool on = cakeparty::toggleMusic() == 1;
    if (on) musicButton->setTexture("MS_sound.png");
    // The notes are what shows the state: turning music off hides them and leaves the button's own
    // picture as it is.
    musicNotes->setVisible(on);
}

void MainScreen::tapTitle() {
    const auto ds = cakeparty::designScale();
    cakeparty::playEffect("crumbelle.mp3");
    // Outlasts the 1.6 s of movement below, so another tap on the title cannot start it again
    // halfway.
    background->runAction(DelayTime::create(3.0f));
    // Moves the board and the two title parts together, as they are children of this layer;
    // titleText is not one and stays still.
    titleLayer->runAction(Sequence::create(
        ScaleTo::create(0.3f, 1.05f * ds.avg), ScaleTo::create(0.2f, 0.9f * ds.avg), ScaleTo::create(0.3f, ds.avg),
        JumpBy::create(0.2f, {0, 0}, 30 * ds.y, 1), RotateTo::create(0.2f, -5.f), RotateTo::create(0.2f, 5.f),
        RotateTo::create(0.2f, 0.f)));
}

void MainScreen::Play() {
    const auto ds = cakeparty::designScale();
    // Nothing in this method turns input back on, because the screen is about to be replaced.
    DisableTouch();
    DisableKeyBack();
    // The clean-up has to come before the rest: run later, it would also remove the sound sequence
    // and the ReplaceScene timer started below.
    unscheduleAllCallbacks();
    stopAllActions();  // ends the three idle loops
    engine::audio().stopAllEffects();

    // Both lengths come from the skeleton and time the sounds as well as the scene change. If Blow
    // took 2 s and Clapping 3 s, the screen would be replaced after 5 s.
    const float blow = GetAnimationDuration(centreGirl, "Blow");
    const float clap = GetAnimationDuration(centreGirl, "Clapping");
    runAction(Sequence::create(SoundAction::create("MS_Girl_1_Blow.mp3", blow, false),
                               SoundAction::create("MS_Girl_1_Clapping.mp3", clap, false)));
    playButton->runAction(cakeparty::pressAction(0.2f, ds.avg, ds.avg));
    // A fade of zero length: the glow goes out in one step half a second into the blow.
    candleGlow->runAction(Sequence::create(DelayTime::create(0.5f), FadeOut::create(0.f)));
    candleSmoke->resetSystem();  // the candle is blown out
    centreGirl->clearTracks();
    // Both go on the same track, so Clapping waits for Blow to end, in step with the two sounds
    // above.
    centreGirl->addAnimation(1, "Blow", false);
    centreGirl->addAnimation(1, "Clapping", false);

    cakeparty::playEffect("PARTICLE 1.mp3");
    auto burst = ParticleSystem::create("ToolCompleteParticle.plist");
    burst->setName("toolCompleteParticle");
    burst->setScale(ds.avg);
    burst->setPosition(designPoint(390, 184, -1));
    addChild(burst, 100);

    scheduleOnce([this](float) { ReplaceScene(); }, blow + clap, "ReplaceScene");
}

void MainScreen::Share() {
    const auto ds = cakeparty::designScale();
    // Covers the 2 x 0.2 s of the press, so a second tap cannot start another share during it.
    background->runAction(DelayTime::create(0.5f));
    shareButton->runAction(cakeparty::pressAction(0.2f, ds.avg, ds.avg));
    TapSound();

    TextureCache::getInstance().removeAllTextures();

    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    Scene* running = director->getRunningScene();
    // The picture is drawn without the scene's vertical scaling. Afterwards the scale is worked
    // out again from ScalePixels, where 80 would give 0.8.
    if (running) running->setScaleY(1.0f);
    auto canvas = RenderTexture::create(int(win.width), int(win.height));
    canvas->setPosition(0.5f * win.width, 0.5f * win.height);
    Sprite* hidden[] = {effectsButton, shareButton, musicButton};
    // Keeps these three buttons out of the shared picture; they come back once the share request
    // has gone out.
    for (Sprite* b : hidden) b->setVisible(false);
    canvas->begin();
    canvas->drawNode(*this);
    canvas->end();
    if (running) running->setScaleY(ScalePixels / 100.f);

    // The share request goes out even when the save failed; the shell copes with a missing file.
    canvas->saveToFile(FileUtils::getInstance().getWritablePath() + "Image_Save.png", false);
    demoClass::Open_Share_Sheet();
    for (Sprite* b : hidden) b->setVisible(true);
}

void MainScreen::onKeyReleased(int keyCode) {
    if (keyCode != KeyCode::kBack || !keyListener->isEnabled()) return;
    // The back key obeys the same background lock as the touches.
    if (background->getNumberOfRunningActions() > 0) return;
    demoClass::getInstance();
}
