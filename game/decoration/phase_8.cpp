#include "game/decoration/phase_8.h"

#include <cstdio>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/io/file_utils.h"
#include "engine/io/random.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/decoration/save_picture.h"
#include "game/toolkit/particle_setup.h"
#include "game/toolkit/sound.h"

using namespace engine;
using cakeparty::designScale;
using cakeparty::resolveScale;

namespace {

constexpr Vec2 kParked{100000, 100000};
constexpr int kTagBase = 5000;
constexpr int kLive = 255;
constexpr int kDead = 150;
constexpr float kPulse = 0.3f;
constexpr float kStartLock = 2.5f;
constexpr float kArrowLock = 0.9f;
constexpr float kItemLock = 0.6f;
constexpr float kEndLock = 1.0f;
constexpr float kPartFade = 0.5f;
constexpr float kCopyRise = 60;
constexpr int kCopyZ = 9;
constexpr int kPage1Items = 4;

/// One decoration part: its pictures, panel column, drop area, drag rule and voices.
struct PartRow {
    const char* item;
    const char* use;
    Vec2 slots[phase_8::kItems];
    float dropY, dropRangeY;  ///< copies land at y = dropY + (r mod dropRangeY)
    float dragAboveY;         ///< a copy follows only a touch above this (0: anywhere)
    const char* voices[2];
};
constexpr float kDropX = 190, kDropRangeX = 451;

constexpr PartRow kParts[3] = {
    {"BV_panelItem_%d.png", "BV_UseItem_%d.png",
     {{74, 689}, {66, 581}, {80, 451}, {81, 330}, {74, 689}, {66, 581}, {80, 451}}, 520, 331, 0,
     {"Select a nice balloon.mp3", "Select your favorite color Balloon.mp3"}},
    {"DV_panelItem_%d.png", "DV_Useitem_%d.png",
     {{84, 703}, {88, 599}, {83, 476}, {83, 338}, {89, 706}, {84, 570}, {88, 474}}, 870, 155, 900,
     {"Select some cool accessories for party.mp3", "Select some cool accessories.mp3"}},
    {"CV_panelItem_%d.png", "CV_UseItem_%d.png",
     {{92, 701}, {89, 584}, {81, 458}, {94, 338}, {88, 689}, {85, 559}, {86, 432}}, 520, 331, 0,
     {"Choose the beautiful dangling.mp3", "Choose the dangling.mp3"}},
};

/// A picture of the scene layer: design point, scale spec, z, rotation, opacity.
struct PictureRow {
    const char* name;
    const char* file;
    float x, y;
    cakeparty::ScaleSpec scale;
    int z;
    Sprite* phase_8::*member;
    float rotation = 0;
    uint8_t opacity = 255;
};

using V = phase_8;
constexpr cakeparty::ScaleSpec kB = cakeparty::kScaleB;
constexpr PictureRow kRows[] = {
    {"panel", "p8_panel.png", 88, 512, kB, 12, &V::panel},
    {"table", "p8_BV_table.png", 386, 123, cakeparty::kScaleDS, 8, &V::table},
    {"panelNext", "ph5_panelnext.png", 82, 257, kB, 13, &V::panelNext, 90},
    {"panelPrev", "ph5_panelnext.png", 82, 779, kB, 13, &V::panelPrev, -90, kDead},
    {"cakeShadow", "ph5_cakeshadow.png", 394, 79, kB, 9, &V::cakeShadow},
};

bool busy(const Node* n) { return n && n->getNumberOfRunningActions() > 0; }
bool hits(const Node* n, Vec2 p) { return n && n->getBoundingBox().containsPoint(p); }

std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

const PartRow& partRow(int part) { return kParts[std::clamp(part, 1, 3) - 1]; }

void scaleBy(Node* n, const cakeparty::ScaleSpec& spec, float k = 1) {
    const auto s = resolveScale(spec);
    n->setScale(k * s.x, k * s.y);
}

void pulse(Node* n, float factor) {
    if (!n) return;
    const auto s = resolveScale(kB);
    n->runAction(Sequence::create(ScaleTo::create(kPulse, factor * s.x, factor * s.y), ScaleTo::create(kPulse, s.x, s.y)));
}

}  // namespace

phase_8::phase_8() : PhaseFrame(cakeparty::PhaseId::phase_8) {}

ScenePtr phase_8::createScene() { return cakeparty::makeScene<phase_8>(); }

ScenePtr phase_8::createResetScene() { return createScene(); }

std::string phase_8::backgroundFile() const { return "p8_BV_bg" + std::to_string(whichBg) + ".png"; }

void phase_8::beforeBackground() {
    part = std::clamp(which_phase_part, 1, 3);
    if (auto layer = ParticleSetup::create()) {
        layer->setName("particles");
        addChild(layer, 1000);
        particles = layer.get();
    }
    const auto& row = partRow(part);
    for (int i = 1; i <= kItems; ++i) {
        auto item = Sprite::create(numbered(row.item, i));
        item->setPosition(designPoint(row.slots[i - 1].x, row.slots[i - 1].y));
        scaleBy(item.get(), kB, i > kPage1Items ? 0 : 1);
        item->setName("panelItem" + std::to_string(i));
        addChild(item, 14);
        panelItems[i] = item.get();
        auto use = Sprite::create(numbered(row.use, i));
        use->setPosition(kParked);
        scaleBy(use.get(), kB);
        use->setName("useTemplate" + std::to_string(i));
        addChild(use, 0);
        useTemplates[i] = use.get();
    }
}

bool phase_8::buildScene() {
    const auto win = Director::getInstance()->getWinSize();
    const auto ds = designScale();
    // Part 1 never shows a room picture, so one left over from an earlier game stays unseen.
    auto earlier = part >= 2 ? Sprite::create(FileUtils::getInstance().getWritablePath() + "Save_CakeImage_Bg.png")
                             : Sprite::create();
    earlier->setPosition(0.5f * win.width, 0.5f * win.height);
    earlier->setScale(ds.x, ds.y);
    earlier->setName("earlierDecoration");
    addChild(earlier, 0);
    earlierDecoration = earlier.get();

    if (nextButton && is_door_open) nextButton->setScale(0);
    for (const auto& row : kRows) {
        auto s = Sprite::create(row.file);
        s->setPosition(designPoint(row.x, row.y));
        scaleBy(s.get(), row.scale);
        s->setRotation(row.rotation);
        s->setOpacity(row.opacity);
        s->setName(row.name);
        addChild(s, row.z);
        this->*row.member = s.get();
    }
    const float i5 = float(I5_Width);
    auto stand = Sprite::create("ph5_cakestand.png");
    stand->setPosition(386 * ds.x, 185 * ds.y - 0.5f * i5);
    scaleBy(stand.get(), kB, 0.82f);
    stand->setName("cakeStand");
    addChild(stand, 9);
    cakeStand = stand.get();
    auto cake = Sprite::create(FileUtils::getInstance().getWritablePath() + "Save_CakeImage.png");
    cake->setPosition(377 * ds.x, 237 * ds.y - 0.8f * i5);
    scaleBy(cake.get(), kB, 0.82f);
    cake->setName("cakePicture");
    addChild(cake, 10);
    cakePicture = cake.get();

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

// --- Panel -----------------------------------------------------------------------------

void phase_8::Change_Item() {
    for (int i = 1; i <= kItems; ++i)
        if (panelItems[i]) panelItems[i]->setScale(0);
    Next_Prev_Item();
}

void phase_8::Next_Prev_Item() {
    for (int i = 1; i < kItems; ++i)
        if (panelItems[i]) panelItems[i]->runAction(ScaleTo::create(kPulse, 0));
    const bool first = itemPage <= 1;
    if (panelPrev) panelPrev->setOpacity(first ? kDead : kLive);
    if (panelNext) panelNext->setOpacity(first ? kLive : kDead);
    const auto b = resolveScale(kB);
    const int from = first ? 1 : kPage1Items + 1;
    const int to = first ? kPage1Items : kItems;
    for (int i = from; i <= to; ++i)
        if (panelItems[i]) panelItems[i]->runAction(ScaleTo::create(kPulse, b.x, b.y));
}

void phase_8::turnPage(Sprite* arrow, int delta) {
    TapSound();
    pulse(arrow, 0.9f);
    if (background) background->runAction(DelayTime::create(kArrowLock));
    itemPage = std::clamp(itemPage + delta, 1, 2);
    Change_Item();
}

void phase_8::tapItem(int i) {
    pulse(panelItems[i], 0.9f);
    requestCelebration();
    if (background) background->runAction(DelayTime::create(kItemLock));
    TapButtonSound();
    selectedItem = i;
    if (cRand() % 9 == 0) {
        engine::audio().stopEffect(vocalId);
        engine::audio().stopEffect(itemVoiceId);
        itemVoiceId = cakeparty::playEffect(partRow(part).voices[strongRandom32() & 1u]);
    }
    Create_Multiple_Sprite();
}

void phase_8::Create_Multiple_Sprite() {
    Sprite* tmpl = selectedItem >= 1 && selectedItem <= kItems ? useTemplates[selectedItem] : nullptr;
    if (!tmpl) return;
    const auto& row = partRow(part);
    const int n = ++placedCount;
    const float x = kDropX + float(strongRandom32() % uint32_t(kDropRangeX));
    const float y = row.dropY + float(strongRandom32() % uint32_t(row.dropRangeY));
    auto copy = Sprite::createWithTexture(tmpl->getTexture());
    copy->setScale(designScale().avg);
    copy->setTag(kTagBase + n);
    copy->setName("copy" + std::to_string(n));
    copy->setPosition(designPoint(x, y));
    addChild(copy, kCopyZ);
    if (particles) particles->ResetParticle(false, copy->getPosition(), 0);
}

bool phase_8::dragAllowedAt(Vec2 p) const {
    const float above = partRow(part).dragAboveY;
    return above <= 0 || p.y > above * designScale().y;
}

void phase_8::Capture_Cake_Photo() {
    std::vector<Node*> nodes{earlierDecoration};
    for (int n = 1; n <= placedCount; ++n) nodes.push_back(getChildByTag(kTagBase + n));
    cakeparty::savePicture(nodes, "Save_CakeImage_Bg.png");
}

// --- Input ---------------------------------------------------------------------------------

bool phase_8::touchBeforePopup(Vec2 world) {
    // The background is the input lock; while the doors show only they and next react.
    if (busy(background)) return true;
    if (!is_door_open) return false;
    if (doorLayer && !busy(doorShade)) {
        const Vec2 p = doorLayer->convertToNodeSpace(world);
        for (int n = 1; n <= kDoors; ++n)
            if (hits(doorOutsides[n], p) && doorOutsides[n]->getOpacity() == 255) {
                chooseDoor(n);
                return true;
            }
    }
    if (nextButton && hits(nextButton, convertToNodeSpace(world)) && isNextReady() && !isPopupOpen) leaveByNext();
    return true;
}

bool phase_8::headerButtonAllowed(cakeparty::HeaderButton) const { return !is_door_open; }

bool phase_8::backKeyAllowed() const { return !is_door_open; }

void phase_8::showHeaderButtons(bool shown) {
    for (Node* n : {static_cast<Node*>(nextButton), static_cast<Node*>(resetButton), static_cast<Node*>(homeButton)})
        if (n) n->setVisible(shown);
}

bool phase_8::sceneTouchBegan(Vec2 world) {
    const Vec2 p = convertToNodeSpace(world);
    if (hits(panelNext, p) && panelNext->getOpacity() == kLive) {
        turnPage(panelNext, +1);
        return true;
    }
    if (hits(panelPrev, p) && panelPrev->getOpacity() == kLive) {
        turnPage(panelPrev, -1);
        return true;
    }
    for (int i = 1; i <= kItems; ++i)
        if (hits(panelItems[i], p)) {
            tapItem(i);
            return true;
        }
    for (int n = placedCount; n >= 1 && !dragging; --n)
        if (Node* copy = getChildByTag(kTagBase + n); copy && hits(copy, p)) {
            TapButtonSound();
            draggedCopy = n;
            dragging = true;
            showHeaderButtons(false);
            return true;
        }
    return false;
}

void phase_8::sceneTouchMoved(Vec2 world) {
    if (is_door_open || !dragging) return;
    Node* copy = getChildByTag(kTagBase + draggedCopy);
    if (!copy) return;
    const Vec2 p = convertToNodeSpace(world);
    copy->setLocalZOrder(kCopyZ);
    if (dragAllowedAt(p)) copy->setPosition(p.x, p.y + kCopyRise * designScale().y);
}

void phase_8::sceneTouchEnded(Vec2 world) {
    girlTouchEnded();
    if (!dragging) return;
    if (Node* copy = getChildByTag(kTagBase + draggedCopy)) copy->setLocalZOrder(kCopyZ);
    showHeaderButtons(true);
    dragging = false;
}

void phase_8::leaveByNext() {
    TapSound();
    runPulse(nextButton, layout().nextPulse, kPulse);
    if (is_door_open) {
        confirmRoom();
        return;
    }
    endPart();
}

void phase_8::endPart() {
    ++which_phase_part;
    DisableTouch();
    Capture_Cake_Photo();
    if (background) background->runAction(DelayTime::create(kEndLock));
    DisableKeyBack();
    auto* director = Director::getInstance();
    if (which_phase_part >= 4) {
        director->popScene();
        return;
    }
    whichvalue_random_count = 0;
    director->replaceScene(TransitionFade::create(kPartFade, createScene()));
}
