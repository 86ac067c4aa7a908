// The party's lighter: take it, pass its flame over the wicks (one candle per move, in
// planting order), put it back; when every candle burns the table is cleared for the
// lights to go out.
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/render/animation.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/celebration/phase_7.h"
#include "game/toolkit/sound.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;

namespace {

constexpr Vec2 kLighterRest{386, 123};
// Both offsets are design units from the finger, scaled per axis in moveLighter. At scale 1 a
// touch at (300, 200) puts the lighter at (360, 170) and the probe at (160, 238), up and left of
// the hand.
constexpr Vec2 kLighterFromTouch{60, -30};
constexpr Vec2 kTipFromTouch{-140, 38};
constexpr float kFireSoundGate = 2.06f;
constexpr float kSparkFrame = 0.5f;
constexpr int kFireworkZ = 400;

bool busy(const Node* n) { return n && n->getNumberOfRunningActions() > 0; }
// The bounding box is in the parent's space, so p must be in that space too; a null node counts as
// not hit.
bool hits(const Node* n, Vec2 p) { return n && n->getBoundingBox().containsPoint(p); }

}  // namespace

// Picks the lighter up, moving lighterState from 0 (at rest) to 1 (in hand). False leaves the
// state untouched.
bool phase_7::lighterTouchBegan(Vec2 p) {
    if (lighterState != 0 || is_door_open || isPopupOpen) return false;
    if (busy(roomButton) || busy(shareButton) || busy(cameraButton)) return false;
    if (!hits(lighter, p)) return false;
    lighterState = 1;
    cakeparty::playEffect("lighter.mp3");
    lighter->setTexture("ph9_lighteron.png");
    if (flame) {
        flame->setVisible(true);
        // putLighterBack stops the emitter, so showing the node again is not enough; it has to be
        // restarted.
        flame->resetSystem();
    }
    return true;
}

void phase_7::showPartyButtons(bool shown) {
    for (Node* n : {static_cast<Node*>(nextButton), static_cast<Node*>(resetButton), static_cast<Node*>(partyHomeButton),
                    static_cast<Node*>(roomButton), static_cast<Node*>(shareButton), static_cast<Node*>(cameraButton)})
        if (n) n->setVisible(shown);
}

// Hides the buttons on each move; lightCandle shows them again, so after the last candle they stay
// visible.
void phase_7::moveLighter(Vec2 p) {
    const auto ds = designScale();
    showPartyButtons(false);
    if (lighter) lighter->setPosition(p.x + kLighterFromTouch.x * ds.x, p.y + kLighterFromTouch.y * ds.y);
    if (tipProbe) tipProbe->setPosition(p.x + kTipFromTouch.x * ds.x, p.y + kTipFromTouch.y * ds.y);
    if (!lighterSoundBusy) {
        lighterSoundBusy = true;
        lighterSoundId = cakeparty::playEffect("lighter Fire.mp3");
        scheduleOnce([this](float) { reset_sfx(); }, kFireSoundGate, "reset_sfx");
    }
    const Rect tip = tipProbe ? tipProbe->getBoundingBox() : Rect{};
    for (int k = 1; k <= placedCandleCount && k <= kSlots; ++k) {
        Node* candle = plantedCandle(k);
        if (!candle || candleLit[k]) continue;
        const Rect box = candle->getBoundingBox();
        // The wick is taken as the middle of the candle's top edge, and the probe's box must cover
        // that point.
        const Vec2 wick{box.getMidX(), box.getMaxY()};
        if (tip.containsPoint(wick)) {
            lightCandle(k, wick);
            break;  // one candle a move
        }
    }
    // With no candles the loop below would find nothing unlit and fall through to allCandlesLit.
    if (placedCandleCount == 0) return;
    for (int k = 1; k <= placedCandleCount && k <= kSlots; ++k)
        if (!candleLit[k]) return;
    allCandlesLit();
}

void phase_7::lightCandle(int k, Vec2 wick) {
    if (!crackleStarted) {
        crackleStarted = true;
        cakeparty::playEffect("Candle Crackle.mp3", true);
    }
    // lighterSoundBusy stays set here, so stopping the flame sound does not let the next move
    // start another before the gate runs out.
    engine::audio().stopEffect(lighterSoundId);
    showPartyButtons(true);
    candleLit[k] = true;

    if (const std::string file = fireworkFile(k); !file.empty()) {
        auto fireworks = ParticleSystem::create(file);
        fireworks->setScale(designScale().avg);
        fireworks->setPosition(wick.x, wick.y + 5 * designScale().y);
        fireworks->setName("candleFirework" + std::to_string(k));
        addChild(fireworks, kFireworkZ);
        candleFireworks[k] = fireworks.get();
    } else if (var_global_store_main[2] == 1 || var_global_store_main[3] == 1 || var_global_store_main[4] == 1) {
        // The spark sprite already exists and is only moved to the wick; its three frames of 0.5 s
        // make a 1.5 s loop.
        if (Sprite* spark = fireworkSprites[k]) {
            spark->setPosition(wick);
            auto frames = Animation::create({}, kSparkFrame);
            for (const char* f : {"customfirework1.png", "customfirework2.png", "customfirework3.png"})
                frames->addSpriteFrameWithFile(f);
            spark->runAction(RepeatForever::create(Animate::create(frames)));
        }
    }
}

// Turns the item stored for candle k into a file name counted from zero: item 3 gives
// "firework2.plist". An empty result sends lightCandle to the spark branch.
std::string phase_7::fireworkFile(int k) {
    if (k < 1 || k >= int(var_global_store.size()) || var_global_store_main[1] != 1) return {};
    const int item = var_global_store[size_t(k)];
    return item >= 1 && item <= 5 ? "firework" + std::to_string(item - 1) + ".plist" : std::string{};
}

// Sound and buttons are restored in any state, but the lighter itself goes back only from state 1,
// so the finished state 2 is not undone.
void phase_7::putLighterBack() {
    engine::audio().stopEffect(lighterSoundId);
    showPartyButtons(true);
    if (lighterState != 1) return;
    if (lighter) {
        lighter->setTexture("ph9_lighterof.png");
        lighter->setPosition(designAt(kLighterRest));
    }
    if (flame) {
        flame->stopSystem();
        flame->setVisible(false);
    }
    lighterState = 0;
}

void phase_7::allCandlesLit() {
    const auto ds = designScale();
    // State 2 ends the lighter's use: lighterTouchBegan wants 0 and putLighterBack wants 1.
    lighterState = 2;
    if (lighter)
        lighter->runAction(Sequence::create(DelayTime::create(0.3f), MoveBy::create(0.5f, {0, 1500 * ds.y})));
    if (tipProbe) tipProbe->setPosition(cakeparty::kParkedAt);
    auto settle = [&](Sprite* s, float x, float y) {
        if (!s) return;
        s->runAction(ScaleTo::create(0.3f, 0.9f * ds.x, 0.9f * ds.y));
        s->runAction(MoveTo::create(0.5f, designAt(x, y)));
    };
    settle(cakePicture, 380, 238);
    settle(cakeStand, 394, 189);
    settle(cakeShadow, 400, 64);
    for (int k = 1; k <= placedCandleCount && k <= kSlots; ++k) {
        Node* candle = plantedCandle(k);
        if (!candle) continue;
        // Read before the slide starts. The candle glides down 90 units while its firework is set
        // at once, 20 below this point.
        const Vec2 at = candle->getPosition();
        candle->runAction(MoveBy::create(0.5f, {0, -90 * ds.y}));
        if (candleFireworks[k]) candleFireworks[k]->setPosition(at.x, at.y - 20 * ds.y);
        // lightCandle gave a used spark its wick's x, so a sprite standing elsewhere is left
        // alone.
        if (Sprite* spark = fireworkSprites[k]; spark && spark->getPositionX() == at.x)
            spark->setPosition(at.x, at.y - 40 * ds.y);
    }
    // Touch stays off through the lights-out part; the last cues of finish_light turn it on again.
    // The lighter's exit takes 0.8 s, so it is over before light_off at 1 s.
    DisableTouch();
    scheduleOnce([this](float) { light_off(); }, 1.0f, "light_off");
}
