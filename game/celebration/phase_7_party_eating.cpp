// Eating the cake by taps: each tap on the cake bites a hole into its copy on the eating
// canvas; the hidden dots tell when it is all gone, and eat again brings it back whole.
#include <span>
#include <string>

#include "engine/core/actions.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/io/random.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/celebration/party_eating.h"
#include "game/celebration/phase_7.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;

namespace {

constexpr float kEatVoiceGate = 3;
constexpr const char* kEatVoices[] = {"Serve the cake nicely.mp3", "Delicious.mp3", "Yummy.mp3", nullptr};
/// The eat-again button can be tapped once it has come down this far.
constexpr float kEatAgainReachableY = cakeparty::kEatAgainShown.y + 5;
constexpr int kBitingZ = 200;

bool hits(const Node* n, Vec2 p) { return n && n->getBoundingBox().containsPoint(p); }

}  // namespace

void phase_7::eatTouch(Vec2 p) {
    if (eatEnabled && !is_door_open && !isPopupOpen && hits(cakePicture, p)) bite(p);
    eatDotTest(p);
    if (eatAgainButton && hits(eatAgainButton, p) &&
        eatAgainButton->getPositionY() <= kEatAgainReachableY * designScale().y)
        eatAgain();
}

void phase_7::bite(Vec2 p) {
    if (!eatVoiceBusy) {
        eatVoiceBusy = true;
        scheduleOnce([this](float) { reset_eat_vocal(); }, kEatVoiceGate, "reset_eat_vocal");
        if (const char* voice = kEatVoices[strongRandom32() % 4]) cakeparty::playEffect(voice);
    }
    cakeparty::playEffect("Tap to eat.mp3");
    if (!eatCanvas) return;
    if (!biteStarted) {
        biteStarted = true;
        if (cakePicture) {
            cakeparty::copyIntoCanvas(*eatCanvas, *cakePicture);
            cakePicture->setVisible(false);
        }
    }
    if (eatBrush) eatBrush->setPosition(p);
    cakeparty::biteCanvas(*eatCanvas, p);
    auto crumbs = ParticleSystem::create("biting.plist");
    crumbs->setName("biting");
    crumbs->setPosition(p);
    crumbs->setScale(designScale().avg);
    // A burst that has played out leaves the scene, so a long meal does not pile up nodes.
    const auto& c = crumbs->config();
    if (c.duration >= 0)
        crumbs->runAction(Sequence::create(DelayTime::create(c.duration + c.life + c.lifeVar), RemoveSelf::create()));
    addChild(crumbs, kBitingZ);
}

void phase_7::eatDotTest(Vec2 p) {
    const int before = eatenDotCount;
    const int taken = cakeparty::consumeEatDots(std::span(eatDots).subspan(1), p);
    for (int i = 0; i < taken; ++i)
        if (cRand() % 2 == 0) cakeparty::playEffect("Eating.mp3");
    eatenDotCount += taken;
    if (before >= cakeparty::kEatDotCount || eatenDotCount < cakeparty::kEatDotCount || !eatAgainButton) return;
    eatenDotCount = cakeparty::kEatDotCount + 1;  // the button comes once per cake
    std::vector<FiniteActionPtr> in{DelayTime::create(0.2f), MoveTo::create(0.5f, designAt(cakeparty::kEatAgainShown))};
    if (auto call = SoundAction::create("Tap on the cake to eat.mp3", 2.5f, true)) in.push_back(call);
    eatAgainButton->runAction(Sequence::create(std::move(in)));
}

void phase_7::eatAgain() {
    TapButtonSound();
    if (eatCanvas) eatCanvas->clear(0, 0, 0, 0);
    if (cakePicture) cakePicture->setVisible(true);
    eatenDotCount = 0;
    biteStarted = false;
    for (int i = 1; i <= cakeparty::kEatDotCount; ++i)
        if (eatDots[i])
            eatDots[i]->runAction(
                Sequence::create(DelayTime::create(0.1f), Place::create(designAt(cakeparty::kEatPoints[i - 1]))));
    eatAgainButton->stopAllActions();
    eatAgainButton->setPosition(designAt(cakeparty::kEatAgainParked));
}
