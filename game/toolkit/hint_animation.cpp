/*
 * Shows a hand that presses at a point to hint at a tap. init() makes one hidden hand, and each
 * ShowTapHintHand() call restarts that same hand, so one hint is in effect at a time until
 * HideHint().
 */
#include "game/toolkit/hint_animation.h"

#include "engine/core/actions.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"

using namespace engine;

namespace {
// "In effect until stopped": the press count the hand repeats.
constexpr unsigned kPressCycles = 4294967294u;
}  // namespace

std::shared_ptr<HintAnimation> HintAnimation::create() {
    auto layer = makeNode<HintAnimation>();
    if (!layer->init()) return nullptr;
    return layer;
}

bool HintAnimation::init() {
    auto hand = Sprite::create("Common_Indication_Hand.png");
    hand->setName("tapHand");
    hand->setAnchorPoint({0, 1});
    hand->setScale(cakeparty::designScale().avg);
    addChild(hand);
    hand->setVisible(false);
    tapHand = hand.get();
    return true;
}

void HintAnimation::ShowTapHintHand(Vec2 position, float rotation, float delay) {
    if (!tapHand) return;
    const float avg = cakeparty::designScale().avg;
    // Without this the former press loop, or a delayed Show still waiting, would run on beside the
    // new hint.
    tapHand->stopAllActions();
    tapHand->setVisible(false);
    tapHand->setAnchorPoint({0, 1});
    tapHand->setRotation(rotation);
    tapHand->setPosition(position);
    // One press takes 0.3 + 0.1 + 0.3 + 0.3 = 1.0 s.
    auto press = Sequence::create(ScaleTo::create(0.3f, 0.8f * avg), DelayTime::create(0.1f),
                                  ScaleTo::create(0.3f, avg), DelayTime::create(0.3f));
    tapHand->runAction(Sequence::create(DelayTime::create(delay), Show::create(), Repeat::create(press, kPressCycles)));
}

void HintAnimation::HideHint() {
    if (!tapHand) return;
    // Stopping also cancels a hint whose delay has not yet passed. The hand keeps its visibility
    // and is merely moved away; the next hint sets its position again.
    tapHand->stopAllActions();
    tapHand->setPosition(10000, 10000);
}
