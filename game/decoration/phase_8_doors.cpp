// The room choice: a wall with three doors drops in over the room; a door tapped opens on
// its room, another tap moves the choice, and next confirms it.
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/decoration/phase_8.h"
#include "game/toolkit/door_choice.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designScale;

namespace {

/// A spawn of the members that could be made.
FiniteActionPtr withSound(std::shared_ptr<SoundAction> sound, FiniteActionPtr action) {
    if (!sound) return action;
    return Spawn::create(std::move(action), std::move(sound));
}

}  // namespace

void phase_8::buildRoomChoice() {
    const auto d = cakeparty::buildDoorChoice(
        this, {.layerZ = 10000, .shadeZ = 9000, .layerScaleY = BtnScaleY, .restY = float(I5_Width)});
    doorLayer = d.layer;
    doorShade = d.shade;
    wall = d.wall;
    doorInsides = d.insides;
    doorOutsides = d.outsides;
}

void phase_8::chooseDoor(int n) {
    const auto ds = designScale();
    if (nextButton)
        nextButton->runAction(Sequence::create(DelayTime::create(0.2f), ScaleTo::create(0.2f, ds.x, ds.y * BtnScaleY)));
    vocalId = cakeparty::chooseRoomDoor({doorLayer, doorShade, wall, doorInsides, doorOutsides}, n, vocalId);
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
