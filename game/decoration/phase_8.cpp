/*
 * Runs one part of the room decoration per scene. beforeBackground fixes the part number, then
 * buildScene lays the picture saved by earlier parts, the item column, the cake and a girl over
 * the room, and adds the door choice while is_door_open is set. touchBeforePopup swallows touches
 * while the background has a running action or the doors show; otherwise sceneTouchBegan offers
 * them to the item panel. Progress lives in globals: endPart raises which_phase_part, saves the
 * decoration and moves to a scene that loads it, or pops after the third part.
 */
#include "game/decoration/phase_8.h"

#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/io/random.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/toolkit/cake_photo.h"
#include "game/toolkit/item_panel_rows.h"
#include "game/toolkit/particle_setup.h"
#include "game/toolkit/sound.h"

using namespace engine;
using cakeparty::designScale;
using cakeparty::resolveScale;

namespace {

constexpr float kPulse = 0.3f;
constexpr float kStartLock = 2.5f;
// As long as one pulse of a tapped item, 0.3 s down and 0.3 s back, so a second tap cannot start a
// pulse over a running one.
constexpr float kItemLock = 0.6f;
constexpr float kEndLock = 1.0f;
constexpr float kPartFade = 0.5f;

/// The item voices of each part; a random bit picks one.
constexpr const char* kItemVoices[3][2] = {
    {"Select a nice balloon.mp3", "Select your favorite color Balloon.mp3"},
    {"Select some cool accessories for party.mp3", "Select some cool accessories.mp3"},
    {"Choose the beautiful dangling.mp3", "Choose the dangling.mp3"},
};

/// A picture of the scene layer: design point, scale rule, z.
struct PictureRow {
    const char* name;
    const char* file;
    float x, y;
    cakeparty::ScaleSpec scale;
    int z;
    // The phase_8 field that receives the raw pointer; the scene owns the sprite once it is added
    // as a child.
    Sprite* phase_8::*member;
};

using V = phase_8;
constexpr cakeparty::ScaleSpec kB = cakeparty::kScaleB;
constexpr PictureRow kRows[] = {
    {"table", "p8_BV_table.png", 386, 123, cakeparty::kScaleDS, 8, &V::table},
    {"cakeShadow", "ph5_cakeshadow.png", 394, 79, kB, 9, &V::cakeShadow},
};

// A null node counts as idle, so a missing background never locks input.
bool busy(const Node* n) { return n && n->getNumberOfRunningActions() > 0; }
// The point must be in the space of the node's parent, because that is where the bounding box is
// given.
bool hits(const Node* n, Vec2 p) { return n && n->getBoundingBox().containsPoint(p); }

void scaleBy(Node* n, const cakeparty::ScaleSpec& scale, float k = 1) {
    const auto s = resolveScale(scale);
    n->setScale(k * s.x, k * s.y);
}

// Ends at the plain kB scale whatever the node had before, so it suits only nodes that rest at
// that scale.
void pulse(Node* n, float factor) {
    if (!n) return;
    const auto s = resolveScale(kB);
    n->runAction(Sequence::create(ScaleTo::create(kPulse, factor * s.x, factor * s.y), ScaleTo::create(kPulse, s.x, s.y)));
}

}  // namespace

phase_8::phase_8() : PhaseFrame(cakeparty::PhaseId::phase_8) {}

ScenePtr phase_8::createScene() { return cakeparty::makeScene<phase_8>(); }

ScenePtr phase_8::createResetScene() { return createScene(); }

// With whichBg 2 this gives "p8_BV_bg2.png"; confirmRoom builds the same name when the choice is
// made.
std::string phase_8::backgroundFile() const { return "p8_BV_bg" + std::to_string(whichBg) + ".png"; }

void phase_8::beforeBackground() {
    // The clamp keeps part - 1 within 0..2, the index into the panel and voice tables.
    part = std::clamp(which_phase_part, 1, 3);
    particles = addOwnLayer<ParticleSetup>(1000, "particles");
}

bool phase_8::buildScene() {
    const auto win = Director::getInstance()->getWinSize();
    const auto ds = designScale();
    // Part 1 never shows a room picture, so one left over from an earlier game stays unseen.
    auto earlier = part >= 2 ? cakeparty::loadCakePhoto(cakeparty::kRoomPhotoFile) : Sprite::create();
    earlier->setPosition(0.5f * win.width, 0.5f * win.height);
    earlier->setScale(ds.x, ds.y);
    earlier->setName("earlierDecoration");
    addChild(earlier, 0);
    // The members are plain pointers; they stay valid because the scene holds the children.
    earlierDecoration = earlier.get();

    // The column, its arrows and items sit above the room at their own z-orders; the room
    // background is the lock of its arrows.
    itemPanel.build(this, cakeparty::kRoomPanels[part - 1], background, particles);
    itemPanel.headerButtons = {nextButton, resetButton, homeButton};

    // The next button stays shrunk to nothing until chooseDoor scales it up, so a room has to be
    // picked first.
    if (nextButton && is_door_open) nextButton->setScale(0);
    for (const auto& row : kRows) {
        auto s = Sprite::create(row.file);
        s->setPosition(designPoint(row.x, row.y));
        scaleBy(s.get(), row.scale);
        s->setName(row.name);
        addChild(s, row.z);
        this->*row.member = s.get();
    }
    // The I5_Width shifts are window pixels, so they are taken off after the design scale has been
    // applied.
    const float i5 = float(I5_Width);
    auto stand = Sprite::create("ph5_cakestand.png");
    stand->setPosition(386 * ds.x, 185 * ds.y - 0.5f * i5);
    scaleBy(stand.get(), kB, 0.82f);
    stand->setName("cakeStand");
    addChild(stand, 9);
    cakeStand = stand.get();
    auto cake = cakeparty::loadCakePhoto(cakeparty::kCakePhotoFile);
    cake->setPosition(377 * ds.x, 237 * ds.y - 0.8f * i5);
    scaleBy(cake.get(), kB, 0.82f);
    cake->setName("cakePicture");
    addChild(cake, 10);
    cakePicture = cake.get();

    // The count marks the girl as already drawn, so a rebuilt scene keeps her; endPart clears it
    // for a new draw. The low two bits give 0..3, hence girls 1..4.
    if (whichvalue_random_count == 0) {
        whichvalue_random = int(strongRandom32() & 3u) + 1;
        whichvalue_random_count = 1;
    }
    initGirlReactions(this, cakeparty::kDecorationGirlRules);
    addGirl(std::clamp(whichvalue_random, 1, 4), designPoint(638, 136), -0.55f * ds.x, 0.55f * ds.y * BtnScaleY, 0);

    if (!is_door_open) {
        if (background) background->runAction(DelayTime::create(kStartLock));
    } else {
        buildRoomChoice();
    }
    return true;
}

void phase_8::tapItem(int i) {
    pulse(itemPanel.item(1, i), 0.9f);
    requestCelebration();
    if (background) background->runAction(DelayTime::create(kItemLock));
    TapButtonSound();
    itemPanel.selected[1] = i;
    // About one tap in nine speaks; both running voices are stopped first so that they do not
    // overlap the new one.
    if (cRand() % 9 == 0) {
        engine::audio().stopEffect(vocalId);
        engine::audio().stopEffect(itemVoiceId);
        itemVoiceId = cakeparty::playEffect(kItemVoices[part - 1][strongRandom32() & 1u]);
    }
    itemPanel.Create_Multiple_Sprite();
}

void phase_8::Capture_Cake_Photo() {
    // Including the earlier picture makes the file cumulative: part 2 saves part 1's work with its
    // own copies, and part 3 builds on that.
    std::vector<Node*> nodes{earlierDecoration};
    for (Node* copy : itemPanel.copies()) nodes.push_back(copy);
    cakeparty::Capture_Cake_Photo(nodes, cakeparty::kRoomPhotoFile);
}

// --- Input ---------------------------------------------------------------------------------

bool phase_8::touchBeforePopup(Vec2 world) {
    // The background is the input lock; while the doors show only they and next react.
    if (busy(background)) return true;
    if (!is_door_open) return false;
    if (doorLayer && !busy(doorShade)) {
        const Vec2 p = doorLayer->convertToNodeSpace(world);
        // Doors count from 1 and slot 0 is unused. Only a fully opaque outside takes the tap.
        for (int n = 1; n <= kDoors; ++n)
            if (hits(doorOutsides[n], p) && doorOutsides[n]->getOpacity() == 255) {
                chooseDoor(n);
                return true;
            }
    }
    // headerButtonAllowed refuses the header buttons while the doors show, so next is tested here
    // by hand.
    if (nextButton && hits(nextButton, convertToNodeSpace(world)) && isNextReady() && !isPopupOpen) leaveByNext();
    return true;
}

bool phase_8::headerButtonAllowed(cakeparty::HeaderButton) const { return !is_door_open; }

bool phase_8::backKeyAllowed() const { return !is_door_open; }

bool phase_8::sceneTouchBegan(Vec2 world) {
    // The arrows lock the background themselves; after the next arrow the previous one
    // is not tried.
    if (itemPanel.tapArrow(world) != cakeparty::ItemPanel::ArrowHit::None) return true;
    // Items count from 1, so 0 means that no item was hit and the touch may start a drag.
    if (const int i = itemPanel.itemAt(1, world)) {
        tapItem(i);
        return true;
    }
    return itemPanel.beginDrag(world);
}

void phase_8::sceneTouchMoved(Vec2 world) {
    if (!is_door_open) itemPanel.dragTo(world);
}

void phase_8::sceneTouchEnded(Vec2 world) {
    girlTouchEnded();
    itemPanel.endDrag();
}

void phase_8::leaveByNext() {
    TapSound();
    runPulse(nextButton, layout().nextPulse, kPulse);
    // During the room choice next only confirms the room and stays in this scene; confirmRoom
    // clears the flag, so the following next ends the part.
    if (is_door_open) {
        confirmRoom();
        return;
    }
    endPart();
}

void phase_8::leaveForHome() {
    PhaseFrame::leaveForHome();
    // The party scene waits underneath; a new game must not keep it alive for ever.
    Director::getInstance()->dropCoveredScenes();
}

void phase_8::endPart() {
    ++which_phase_part;
    DisableTouch();
    // Must come before createScene below, since the next part's buildScene loads this file while
    // it is being made.
    Capture_Cake_Photo();
    if (background) background->runAction(DelayTime::create(kEndLock));
    DisableKeyBack();
    auto* director = Director::getInstance();
    // The counter is already raised: leaving part 3 makes it 4 and returns to the scene below,
    // while leaving part 1 makes it 2 and opens the next part.
    if (which_phase_part >= 4) {
        director->popScene();
        return;
    }
    whichvalue_random_count = 0;
    director->replaceScene(TransitionFade::create(kPartFade, createScene()));
}
