// The room choice: a wall with three doors drops in over the room; a door tapped opens on
// its room, another tap moves the choice, and next confirms it.
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/decoration/phase_8.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designScale;

namespace {

struct DoorRow {
    Vec2 at;
    Vec2 particles;
    const char* praise;
    float scaleDelay;
};
constexpr DoorRow kDoorRows[phase_8::kDoors] = {
    {{162, 361}, {160, 463}, "Good Job.mp3", 0.5f},
    {{391, 362}, {384, 487}, "Awesome.mp3", 0.7f},
    {{618, 360}, {614, 480}, "Brilliant.mp3", 0.9f},
};
constexpr int kFree = 255;
constexpr int kTaken = 254;
constexpr float kDoorDropRise = 2000;  ///< window points
constexpr float kWallStartY = 3000;

Vec2 designAt(Vec2 v) { return cakeparty::PhaseFrame::designPoint(v.x, v.y); }

/// A spawn of the members that could be made.
FiniteActionPtr withSound(std::shared_ptr<SoundAction> sound, FiniteActionPtr action) {
    if (!sound) return action;
    return Spawn::create(std::move(action), std::move(sound));
}

}  // namespace

void phase_8::buildRoomChoice() {
    const auto win = Director::getInstance()->getWinSize();
    const auto ds = designScale();
    const Vec2 centre{0.5f * win.width, 0.5f * win.height};

    auto layer = Layer::create();
    layer->setName("doorLayer");
    layer->setScaleY(BtnScaleY);
    addChild(layer, 10000);
    doorLayer = layer.get();
    const float restX = layer->getPositionX();
    layer->setPositionY(layer->getPositionY() + kWallStartY * ds.y);
    layer->runAction(Sequence::create(DelayTime::create(0), MoveTo::create(0, {restX, float(I5_Width)}),
                                      DelayTime::create(2.5f)));

    auto shade = Sprite::create("PopUp_Bg.png");
    shade->setPosition(centre);
    shade->setScale(ds.x, ds.y);
    shade->setName("doorShade");
    addChild(shade, 9000);
    doorShade = shade.get();

    auto w = Sprite::create("common_wall.png");
    w->setPosition(0.5f * win.width, kWallStartY);
    w->setScale(ds.x, ds.y);
    w->setName("wall");
    layer->addChild(w, 0);
    wall = w.get();
    wall->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(1.0f, centre)));
    if (auto sound = SoundAction::create("Panel Entry.mp3", 0.43f, true))
        wall->runAction(Sequence::create(DelayTime::create(0.4f), sound));

    for (int n = 1; n <= kDoors; ++n) {
        const auto& row = kDoorRows[n - 1];
        const Vec2 rest = designAt(row.at);
        auto make = [&](const std::string& file, const std::string& name) {
            auto s = Sprite::create(file);
            s->setAnchorPoint({0.5f, 0});
            s->setPosition(rest.x, rest.y + kDoorDropRise);
            s->setScale(ds.x, 0);
            s->setName(name);
            layer->addChild(s, 0);
            s->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(1.0f, rest)));
            s->runAction(Sequence::create(DelayTime::create(row.scaleDelay), ScaleTo::create(1.5f, ds.x, ds.y)));
            return s.get();
        };
        doorInsides[n] = make("door_" + std::to_string(n) + ".png", "doorInside" + std::to_string(n));
        doorInsides[n]->runAction(Sequence::create(DelayTime::create(0.1f * float(n)), ScaleTo::create(0.8f, ds.x, ds.y)));
        doorOutsides[n] = make("door_outside_" + std::to_string(n) + ".png", "doorOutside" + std::to_string(n));
    }
}

void phase_8::chooseDoor(int n) {
    const auto ds = designScale();
    whichBg = n;
    doorOutsides[n]->setOpacity(kTaken);
    if (doorShade) doorShade->runAction(DelayTime::create(1.0f));
    if (nextButton)
        nextButton->runAction(Sequence::create(DelayTime::create(0.2f), ScaleTo::create(0.2f, ds.x, ds.y * BtnScaleY)));
    for (int d = 1; d <= kDoors; ++d)
        if (doorOutsides[d]) doorOutsides[d]->setVisible(d != n);
    auto sparkle = ParticleSystem::create("dooropen.plist");
    sparkle->setPosition(designAt(kDoorRows[n - 1].particles));
    sparkle->setScale(ds.x, ds.y);
    sparkle->setName("doorParticles");
    doorLayer->addChild(sparkle, 10000);
    for (int d = 1; d <= kDoors; ++d)
        if (d != n && doorOutsides[d]) doorOutsides[d]->setOpacity(kFree);
    engine::audio().stopEffect(vocalId);
    vocalId = cakeparty::playEffect(kDoorRows[n - 1].praise);
    cakeparty::playEffect("Door Select.mp3");
}

void phase_8::confirmRoom() {
    if (background) {
        background->runAction(DelayTime::create(1.0f));
        background->setTexture("p8_BV_bg" + std::to_string(whichBg) + ".png");
    }
    engine::audio().stopEffect(vocalId);
    vocalId = cakeparty::playEffect("It's time to decorate the room.mp3");
    if (doorShade) doorShade->runAction(Sequence::create(DelayTime::create(1.0f), Hide::create()));
    is_door_open = false;
    if (doorLayer) {
        const float rise = 5000 * designScale().y;
        doorLayer->runAction(Sequence::create(
            DelayTime::create(0), withSound(SoundAction::create("Panel Exit.mp3", 0.39f, true),
                                            EaseBackIn::create(MoveBy::create(0.5f, {0, rise})))));
    }
}
