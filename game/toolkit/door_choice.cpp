/*
 * Builds the wall with three doors and keeps the choice made on it. buildDoorChoice() creates the
 * nodes and starts their entry actions; after that a scene asks roomDoorAt() which door a tap
 * means and passes the number to chooseRoomDoor(). The chosen number goes to the global `whichBg`,
 * while the opacity of each closed door records whether it can still be chosen. Doors count from
 * 1, so element 0 of the door arrays stays null and the row of door n is n - 1.
 */
#include "game/toolkit/door_choice.h"

#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;

namespace cakeparty {
namespace {

struct DoorRow {
    Vec2 at;          ///< bottom centre of both door pictures, design points
    Vec2 sparkles;    ///< where the door-open particles burst
    const char* praise;
    float unfoldAfter;
};
constexpr DoorRow kDoorRows[kRoomDoors] = {
    {{162, 361}, {160, 463}, "Good Job.mp3", 0.5f},
    {{391, 362}, {384, 487}, "Awesome.mp3", 0.7f},
    {{618, 360}, {614, 480}, "Brilliant.mp3", 0.9f},
};
// Opacity doubles as the door's state: the two values look almost the same on screen, but
// roomDoorAt() accepts exactly 255. A fade on a closed door would therefore make it impossible to
// choose.
constexpr int kFree = 255;
constexpr int kTaken = 254;
constexpr float kDoorDropRise = 2000;
constexpr float kWallStartY = 3000;


}  // namespace

DoorChoiceNodes buildDoorChoice(Node* host, const DoorChoiceDef& def) {
    DoorChoiceNodes d;
    if (!host) return d;
    const auto win = Director::getInstance()->getWinSize();
    const auto ds = designScale();
    const Vec2 centre{0.5f * win.width, 0.5f * win.height};

    auto shade = Sprite::create("PopUp_Bg.png");
    shade->setPosition(centre);
    shade->setScale(ds.x, ds.y);
    shade->setName("doorShade");
    host->addChild(shade, def.shadeZ);
    d.shade = shade.get();

    auto layer = Layer::create();
    layer->setName("doorLayer");
    layer->setScaleY(def.layerScaleY);
    host->addChild(layer, def.layerZ);
    d.layer = layer.get();
    const float restX = layer->getPositionX();
    layer->setPositionY(def.restY + kWallStartY * ds.y);
    // Place brings the layer back when the sequence starts; the wait after it only keeps an action
    // running on the layer. roomDoorAt() does not test for that, so a caller that wants the pause
    // has to check the layer's running actions itself.
    layer->runAction(Sequence::create(Place::create({restX, def.restY}), DelayTime::create(2.5f)));

    auto wall = Sprite::create("common_wall.png");
    wall->setPosition(0.5f * win.width, kWallStartY * ds.y);
    wall->setScale(ds.x, ds.y);
    wall->setName("wall");
    layer->addChild(wall, 0);
    d.wall = wall.get();
    wall->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(1.0f, centre)));
    if (auto sound = SoundAction::create("Panel Entry.mp3", 0.43f, true))
        wall->runAction(Sequence::create(DelayTime::create(0.4f), sound));

    for (int n = 1; n <= kRoomDoors; ++n) {
        const auto& row = kDoorRows[n - 1];
        const Vec2 rest = designAt(row.at);
        // The anchor is at the bottom centre and the vertical scale starts at 0, so a door unfolds
        // upwards from its sill. Drop and unfolding are separate actions that overlap: door 2
        // falls from 0.2 to 1.2 s and unfolds from 0.7 to 2.2 s.
        auto make = [&](const std::string& file, const std::string& name) {
            auto s = Sprite::create(file);
            s->setAnchorPoint({0.5f, 0});
            s->setPosition(rest.x, rest.y + kDoorDropRise * ds.y);
            s->setScale(ds.x, 0);
            s->setName(name);
            layer->addChild(s, 0);
            s->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(1.0f, rest)));
            s->runAction(Sequence::create(DelayTime::create(row.unfoldAfter), ScaleTo::create(1.5f, ds.x, ds.y)));
            return s.get();
        };
        d.insides[n] = make("door_" + std::to_string(n) + ".png", "doorInside" + std::to_string(n));
        // A second, earlier unfolding for the open door only: for door 1 it runs from 0.1 to 0.9 s
        // and overlaps the one from make(), which starts at 0.5 s. Both end at the same scale.
        d.insides[n]->runAction(Sequence::create(DelayTime::create(0.1f * float(n)), ScaleTo::create(0.8f, ds.x, ds.y)));
        d.outsides[n] = make("door_outside_" + std::to_string(n) + ".png", "doorOutside" + std::to_string(n));
    }
    return d;
}

unsigned chooseRoomDoor(const DoorChoiceNodes& d, int n, unsigned voiceId) {
    // A refused door hands the old voice id back, so the caller can store the result in every
    // case.
    if (n < 1 || n > kRoomDoors || !d.outsides[n]) return voiceId;
    whichBg = n;
    d.outsides[n]->setOpacity(kTaken);
    if (d.shade) d.shade->runAction(DelayTime::create(1.0f));
    // Hiding the closed picture uncovers the open one beneath it. The other doors are reset as
    // well, which undoes an earlier choice when the player changes rooms.
    for (int k = 1; k <= kRoomDoors; ++k)
        if (d.outsides[k]) {
            d.outsides[k]->setVisible(k != n);
            if (k != n) d.outsides[k]->setOpacity(kFree);
        }
    if (d.layer) {
        const auto ds = designScale();
        auto sparkle = ParticleSystem::create("dooropen.plist");
        sparkle->setPosition(designAt(kDoorRows[n - 1].sparkles));
        sparkle->setScale(ds.x, ds.y);
        sparkle->setName("doorParticles");
        d.layer->addChild(sparkle, 10000);
    }
    // The old voice is cut before the praise starts. Only the praise id is returned, so a later
    // choice can cut the praise but not the door sound.
    audio().stopEffect(voiceId);
    const unsigned praise = playEffect(kDoorRows[n - 1].praise);
    playEffect("Door Select.mp3");
    return praise;
}

int roomDoorAt(const DoorChoiceNodes& d, Vec2 world) {
    if (!d.layer) return 0;
    // Bounding boxes are in the layer's space, and the layer is moved and scaled, so the window
    // point has to be converted first.
    const Vec2 p = d.layer->convertToNodeSpace(world);
    for (int n = 1; n <= kRoomDoors; ++n)
        if (Sprite* s = d.outsides[n]; s && s->getOpacity() == kFree && s->getBoundingBox().containsPoint(p)) return n;
    return 0;
}

}  // namespace cakeparty
