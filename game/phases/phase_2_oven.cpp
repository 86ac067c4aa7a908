/*
 * Turns touches into the steps of baking, each of which leaves the state that the next one tests:
 * door open, tin placed, door closed, switch on, switch off. Flags hold the early steps and the
 * switch's opacity holds the later ones. A touch runs through all five tests in a fixed order,
 * while actions and timed callbacks make the delayed changes between them. While the oven is on,
 * sad_face reads the height of the face every frame and decides between baked and burnt; a burnt
 * cake replaces the whole scene.
 */
#include "game/phases/phase_2_oven.h"

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/phases/node_table.h"
#include "game/phases/phase3_phase4.h"
#include "game/toolkit/hint_animation.h"
#include "game/toolkit/image_change_action.h"
#include "game/toolkit/local_zorder_action.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;
using cakeparty::NodeRow;
using cakeparty::RowAt;
using cakeparty::RowKind;
using cakeparty::ScaleSpec;

namespace {

using V = Phase_2_oven;

// The waiting tin is larger than the placed one, and pickUpTin tells the two apart by this scale.
constexpr ScaleSpec kTinScale{.kx = 1.5f, .ky = 1.5f};

// In creation order (the frame made `background` and the header buttons before these).
constexpr NodeRow<V> kNodes[] = {
    {.name = "ovenShadow", .file = "ph2_ovenshadow.png", .x = 411, .y = 498, .sprite = &V::ovenShadow},
    {.name = "ovenBody", .file = "p2_oven.png", .x = 418, .y = 501, .sprite = &V::ovenBody},
    {.name = "ovenGlow", .file = "p2_in-oven.png", .z = 5, .x = 393, .y = 408, .opacity = 0, .sprite = &V::ovenGlow},
    {.name = "ovenDoor", .file = "p2_door1.png", .z = 4, .x = 425, .y = 307, .sprite = &V::ovenDoor},
    {.name = "cakeTin", .file = "p2_bowl.png", .z = 5, .x = 598, .y = 2000, .scale = kTinScale, .sprite = &V::cakeTin},
    {.name = "tinBatter", .file = "p2_before-cake.png", .parent = "cakeTin", .at = RowAt::Local, .sprite = &V::tinBatter},
    {.name = "tinFront", .file = "p2_front.png", .parent = "cakeTin", .at = RowAt::Local, .sprite = &V::tinFront},
    {.name = "ovenSwitch", .file = "p2_of.png", .x = 438, .y = 756, .opacity = V::kNotReady, .sprite = &V::ovenSwitch},
    {.name = "progressLayer", .z = 100, .x = -500, .kind = RowKind::Layer, .layerMember = &V::progressLayer},
    {.name = "progressBar", .file = "p2_progress.png", .parent = "progressLayer", .z = 10, .x = 72, .y = 526, .sprite = &V::progressBar},
    {.name = "progressLoading", .file = "p2_loading.png", .parent = "progressLayer", .z = 10, .x = 64, .y = 526, .sprite = &V::progressLoading},
    {.name = "bakeIndicator", .file = "button_normal_yellow.png", .parent = "progressLayer", .z = 10, .x = 65, .y = 281, .sprite = &V::bakeIndicator},
};

// The door rectangle the touch squares must meet, and the oven slot the tin's probe must meet.
constexpr Rect kDoorRect{430, 418, 100, 100};
// A touch square has its lower left corner at the finger, so it reaches to the right and up.
// Opening with side 150 therefore works for a finger x of 280 to 530, and closing with side 100
// for 330 to 530.
constexpr float kOpenSquare = 150, kCloseSquare = 100;
constexpr Rect kOvenSlot{426, 415, 100, 100};
constexpr float kTinProbe = 100;
constexpr Vec2 kTinWaits{598, 203};
constexpr Vec2 kTinInOven{424, 410};
constexpr float kPickUpScale = 1.1f;

// Bake gauge, design points of the indicator's y.
constexpr float kIndicatorTop = 750;
// The face climbs from 281 to 750, which is 469 points in 16 s or about 29.3 a second. With the
// 1.5 s delay it turns green about 5.5 s after switching on, turns red at about 10.7 s and burns
// at 17.5 s.
constexpr float kGreenFrom = 398, kGreenTo = 400;
constexpr float kRedFrom = 550;
constexpr float kClimbSeconds = 16;
constexpr float kClimbDelay = 1.5f;
// One pulse with its pause lasts 0.35 + 0.35 + 1.3 = 2 s, so eight of them fill the 16 s climb.
constexpr unsigned kIndicatorPulses = 8;
constexpr unsigned kNextPulses = 10000;

Rect designRect(const Rect& r) {
    const auto ds = designScale();
    return {r.origin.x * ds.x, r.origin.y * ds.y, r.size.width * ds.x, r.size.height * ds.y};
}

/// The square with its corner at `p` and side `side` design points.
Rect squareAt(Vec2 p, float side) {
    const auto ds = designScale();
    return {p.x, p.y, side * ds.x, side * ds.y};
}

// Full opacity is also kReady, so on the switch this is a delayed change of state, while on the
// glow it just brings the picture in.
ActionPtr opaqueAfter(float delay) { return Sequence::create(DelayTime::create(delay), FadeTo::create(0, 255)); }

}  // namespace

std::function<ScenePtr()> Phase_2_oven::nextSceneFactory = &phase3_phase4::createScene;

Phase_2_oven::Phase_2_oven() : PhaseFrame(cakeparty::PhaseId::Phase_2_oven) {}

ScenePtr Phase_2_oven::createScene() { return cakeparty::makeScene<Phase_2_oven>(); }

ScenePtr Phase_2_oven::createNextScene() { return nextSceneFactory ? nextSceneFactory() : nullptr; }

// At z 50 the hand lies over the oven parts, which stay at 6 or below, and under the progress
// layer at 100.
void Phase_2_oven::beforeBackground() {
    hint = addOwnLayer<HintAnimation>(50, "hint");
}

bool Phase_2_oven::buildScene() {
    cakeparty::buildNodes(*this, kNodes);
    if (!hint || !cakeparty::allBuilt(*this, kNodes)) return false;
    const Size tin = cakeTin->getContentSize();
    tinBatter->setPosition(tin.width / 2, tin.height / 2 + 25);
    tinFront->setPosition(tin.width / 2, tin.height - 83);
    showHint(419, 420, 0.4f, 1.5f);
    return true;
}

void Phase_2_oven::showHint(float x, float y, float rotation, float delay) {
    if (hint) hint->ShowTapHintHand(designAt(x, y), rotation, delay);
}

void Phase_2_oven::hideHint() {
    if (hint) hint->HideHint();
}

// --- Touch -------------------------------------------------------------------------

bool Phase_2_oven::sceneTouchBegan(Vec2 world) {
    const Vec2 p = convertToNodeSpace(world);
    // Every test runs on every touch, in this order; each guards itself by the state.
    bool took = openDoor(p);
    // The call stands before `took`, so || cannot skip it. switchOn has to come before switchOff:
    // both accept kReady, and switchOn turns it into kBaking, so one tap cannot do both.
    took = pickUpTin(p) || took;
    took = switchOn(p) || took;
    took = switchOff(p) || took;
    took = closeDoor(p) || took;
    return took;
}

bool Phase_2_oven::openDoor(Vec2 p) {
    if (doorOpened || !squareAt(p, kOpenSquare).intersectsRect(designRect(kDoorRect))) return false;
    doorOpened = 1;
    hideHint();
    cakeparty::playEffect("Oven Door Open.mp3");
    cakeparty::playEffect("Open the door.mp3");
    ovenDoor->runAction(Sequence::create(ImageChangeAction::create("p2_door2.png", 0.2f),
                                         ImageChangeAction::create("p2_door3.png", 0.2f)));
    cakeTin->runAction(Sequence::create(DelayTime::create(1), MoveTo::create(0.8f, designAt(kTinWaits.x, kTinWaits.y))));
    showHint(600, 247, 0.3f, 2.0f);
    return true;
}

bool Phase_2_oven::pickUpTin(Vec2 p) {
    // A tin already in the oven has scale DSA and is below the pick-up scale.
    if (!cakeTin->getBoundingBox().containsPoint(p) || cakeTin->getScale() < kPickUpScale) return false;
    tinHeld = 1;
    TapButtonSound();
    // Home stays hidden during the drag; sceneTouchMoved and sceneTouchEnded both bring it back
    // when they clear tinHeld.
    homeButton->setVisible(false);
    if (!voiceGate) {
        voiceGate = 1;
        cakeparty::playEffect("Put it inside the oven.mp3");
        scheduleOnce([this](float) { Sound_Reset(); }, 2.5f, "Sound_Reset");
    }
    hideHint();
    return true;
}

bool Phase_2_oven::switchOn(Vec2 p) {
    // kReady occurs twice, first when the door has been closed and again when the cake is baked.
    // ovenOn keeps the second one from switching the oven on again and leaves that tap to
    // switchOff.
    if (!ovenSwitch->getBoundingBox().containsPoint(p) || ovenSwitch->getOpacity() != kReady || ovenOn) return false;
    const auto ds = designScale();
    ovenOn = 1;
    ovenSwitch->setOpacity(kBaking);
    hideHint();
    cakeparty::playEffect("Oven on.mp3");
    ovenSwitch->setTexture("p2_on.png");
    progressLayer->runAction(Sequence::create(
        DelayTime::create(0.5f),
        EaseBackOut::create(MoveTo::create(1, progressLayer->getPosition() + Vec2{500 * ds.x, 0}))));
    // The height is in the progress layer's own points, so the layer sliding in at the same time
    // does not disturb what sad_face reads.
    bakeIndicator->runAction(Sequence::create(
        DelayTime::create(kClimbDelay),
        MoveTo::create(kClimbSeconds, {bakeIndicator->getPositionX(), kIndicatorTop * ds.y})));
    bakeIndicator->runAction(Sequence::create(
        DelayTime::create(kClimbDelay),
        Repeat::create(Sequence::create(ScaleTo::create(0.35f, 1.1f * ds.x, 1.1f * ds.y),
                                        ScaleTo::create(0.35f, ds.x, ds.y), DelayTime::create(1.3f)),
                       kIndicatorPulses)));
    ovenGlow->runAction(opaqueAfter(0.2f));
    if (auto voice = SoundAction::create("Wait for sometime.mp3", 3, false))
        runAction(Sequence::create(DelayTime::create(1), voice));
    // The sound loops, so the ends of baking have to stop it: switchOff and replace_scene_ both do
    // so with stopAllEffects.
    cakeparty::playEffect("Oven sound.mp3", true);
    schedule([this](float) { sad_face(); }, "sad_face");
    return true;
}

bool Phase_2_oven::switchOff(Vec2 p) {
    if (!ovenSwitch->getBoundingBox().containsPoint(p) || ovenSwitch->getOpacity() != kReady) return false;
    const float avg = designScale().avg;
    // kBaking makes the switch dead to further taps, since ovenOn is still set.
    ovenSwitch->setOpacity(kBaking);
    ovenSwitch->setTexture("p2_of.png");
    // This has to come before the switch sound played below, which it would otherwise cut off.
    audio().stopAllEffects();
    bakeIndicator->stopAllActions();
    progressLayer->runAction(Sequence::create(
        DelayTime::create(0.3f),
        EaseBackIn::create(MoveTo::create(0.8f, {-2000, progressLayer->getPositionY()}))));
    cakeparty::playEffect("Oven on.mp3");
    nextButton->runAction(Sequence::create(
        DelayTime::create(1),
        Repeat::create(Sequence::create(ScaleTo::create(0.3f, 1.1f * avg), ScaleTo::create(0.3f, avg)), kNextPulses)));
    hideHint();
    unschedule("sad_face");
    return true;
}

bool Phase_2_oven::closeDoor(Vec2 p) {
    if (!tinInside || !squareAt(p, kCloseSquare).intersectsRect(designRect(kDoorRect))) return false;
    tinInside = 0;
    hideHint();
    cakeparty::playEffect("Oven close.mp3");
    cakeparty::playEffect("Close it.mp3");
    // The door closes over the tin: from now on it draws in front of it.
    ovenDoor->runAction(Sequence::create(ImageChangeAction::create("p2_door2.png", 0.2f),
                                         ImageChangeAction::create("p2_door1.png", 0.2f), LocalZOrderAction::create(6)));
    // The switch becomes ready at 0.6 s, after the two door pictures have had their 0.4 s.
    ovenSwitch->runAction(opaqueAfter(0.6f));
    showHint(439, 750, 0.2f, 1.0f);
    return true;
}

void Phase_2_oven::sceneTouchMoved(Vec2 world) {
    if (!tinHeld) return;
    const Vec2 p = convertToNodeSpace(world);
    cakeTin->setPosition(p);
    const Rect box = cakeTin->getBoundingBox();
    // The probe starts at the middle of the tin's upper edge, taken after the move, so the top of
    // the tin and not the finger decides when it is in.
    const Rect probe{box.getMidX(), box.getMaxY(), kTinProbe, kTinProbe};
    if (!probe.intersectsRect(kOvenSlot)) return;
    homeButton->setVisible(true);
    // Clearing this ends the drag under a finger that is still down, so the release does not send
    // the tin back to its waiting place.
    tinHeld = 0;
    hideHint();
    cakeparty::playEffect("put sound.mp3");
    cakeTin->setPosition(designAt(kTinInOven.x, kTinInOven.y));
    cakeTin->setScale(designScale().avg);
    showHint(419, 420, 0.1f, 0);
    scheduleOnce([this](float) { reset_touch(); }, 0.5f, "reset_touch");
}

void Phase_2_oven::sceneTouchEnded(Vec2) {
    if (!tinHeld) return;
    homeButton->setVisible(true);
    tinHeld = 0;
    cakeTin->setPosition(designAt(kTinWaits.x, kTinWaits.y));
    showHint(600, 247, 0.3f, 0);
}

// --- Schedules ----------------------------------------------------------------------

void Phase_2_oven::reset_touch() { tinInside = 1; }

void Phase_2_oven::Sound_Reset() { voiceGate = 0; }

void Phase_2_oven::sad_face() {
    // One test a frame: the game always steps in frames of 1/60 s (also catching up after
    // a stall), so the face climbs about 0.49 points a frame and never skips the green window.
    const float y = bakeIndicator->getPositionY() / designScale().y;
    // The tests run from the top down, because a height of 750 would pass the red test as well.
    if (y >= kIndicatorTop) {
        cakeTin->setVisible(false);
        ovenGlow->setOpacity(0);
        hideHint();
        ovenSwitch->setOpacity(kBurnt);
        bakeIndicator->setTexture("button_sad_red.png");
        unschedule("sad_face");
        // Touch goes off so that nothing can be pressed in the 0.2 s before the restart.
        DisableTouch();
        scheduleOnce([this](float) { replace_scene_(); }, 0.2f, "replace_scene_");
    } else if (y >= kRedFrom) {
        bakeIndicator->setTexture("button_sad_red.png");
    } else if (y >= kGreenFrom && y <= kGreenTo && !bakedShown) {
        // About four frames fall inside the two-point window; the flag lets only the first of them
        // speak and change the switch.
        bakedShown = 1;
        bakeIndicator->setTexture("button_happy_green.png");
        ovenSwitch->setOpacity(kReady);
        showHint(439, 750, 0, 0);
        cakeparty::playEffect("The cake is baked switch off the oven.mp3");
    }
}

void Phase_2_oven::replace_scene_() {
    // Pending callbacks are dropped first, so none acts on the scene being replaced; the new one
    // starts with its flags at 0.
    unscheduleAllCallbacks();
    audio().stopAllEffects();
    Director::getInstance()->replaceScene(createScene());
}
