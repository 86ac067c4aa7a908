// The party scene's nodes as tables: the candle phase, the loading layer and the party.
#include <cstdio>
#include <string>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/fx/skeleton/skeleton.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/render/animation.h"
#include "engine/render/label.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/celebration/party_eating.h"
#include "game/celebration/phase_7.h"
#include "game/toolkit/animation_duration.h"
#include "game/toolkit/cake_photo.h"
#include "game/toolkit/item_panel_rows.h"
#include "game/toolkit/sound.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;

namespace {

using V = phase_7;

// Multiplied by I5_Width to give the upward shift, in pixels, of the party background and the
// decorated room.
constexpr float kRoomTall = 2.6f;

/// One plain picture of the scene layer: design point, scale in units of DS, z.
struct PictureRow {
    const char* name;
    const char* file;
    float x, y;
    float k = 1;
    int z = 0;
    // The phase_7 field that receives the sprite, so one table row both creates a picture and
    // binds it to its member.
    Sprite* phase_7::*member;
    uint8_t opacity = 255;
    bool flipped = false;
    bool tallOffset = false;  ///< + 5.6 × I5_Width px on y
};

// The candle phase after the header buttons, in creation order. The cake picture comes
// from the writable directory and is made apart, after the stand.
constexpr PictureRow kCakeRows[] = {
    {.name = "cakeShadow", .file = "ph5_cakeshadow.png", .x = 413, .y = 324, .member = &V::cakeShadow},
    {.name = "cakeStand", .file = "ph5_cakestand.png", .x = 403, .y = 460, .member = &V::cakeStand},
};
struct CategoryRow {
    float x, y;
};
// Counted from 0, so category c reads entry c - 1.
constexpr CategoryRow kCategoryButtons[phase_7::kCategories] = {{129, 80}, {295, 85}, {464, 87}, {626, 85}};

// The order matters beyond position: the slot number becomes the z order of the candle planted
// there. Rows therefore run from back to front, 5 + 7 + 7 + 7 slots, and moving an entry changes
// which candles overlap which.
constexpr Vec2 kSlotPositions[phase_7::kSlots] = {
    {256, 679}, {327, 682}, {399, 685}, {469, 688}, {541, 686},                           // back row
    {192, 632}, {259, 631}, {329, 634}, {398, 636}, {468, 639}, {539, 641}, {607, 642},   //
    {190, 584}, {259, 584}, {332, 586}, {402, 587}, {472, 590}, {542, 591}, {611, 593},   //
    {191, 534}, {264, 537}, {332, 539}, {407, 541}, {479, 542}, {549, 544}, {617, 544}};  // front row

/// The picture of the candle that follows the finger, by family; %d is the item.
constexpr const char* kDraggedPictures[phase_7::kCategories] = {
    "ph7_down_Item_1_use_candal%d.png", "ph7_down_Item_2_use_candal%d.png", "ph7_down_Item_3_use_candal%d.png",
    "ph7_down_Item_4_use_candal%d.png"};

// The loading layer.
constexpr const char* kLoadingText = "جاري التحميل...";
constexpr float kLoadingLightFrame = 0.3f;
constexpr int kLoadingZ = 500;

// The party.
struct GirlRow {
    float x, y;
    bool mirrored;
    int z;
    const char* clearSlot;  ///< a slot made fully transparent ("" for none)
};
constexpr GirlRow kGirlRows[phase_7::kGirls] = {
    {662, 122, true, 1, "6"}, {461, 222, false, 0, "6 (2)"}, {80, 99, false, 0, "6 (2)"}, {273, 205, false, 0, ""}};
constexpr float kGirlScale = 0.48f;

constexpr PictureRow kPartyRows[] = {
    {.name = "bigTable", .file = "ph9_bigtable.png", .x = 386, .y = 123, .k = 1.1f, .z = 1, .member = &V::bigTable},
    {.name = "lighter", .file = "ph9_lighterof.png", .x = 386, .y = 123, .z = 50, .member = &V::lighter},
};
constexpr PictureRow kPartyButtons[] = {
    {.name = "shareButton", .file = "MS_share.png", .x = 55, .y = 971, .z = 49, .member = &V::shareButton, .tallOffset = true},
    {.name = "cameraButton", .file = "MS_camera.png", .x = 55, .y = 869, .z = 49, .member = &V::cameraButton, .tallOffset = true},
    {.name = "partyHomeButton", .file = "MS_home.png", .x = 715, .y = 971, .z = 49, .member = &V::partyHomeButton, .tallOffset = true},
    {.name = "roomButton", .file = "btn_room.png", .x = 715, .y = 869, .z = 49, .member = &V::roomButton, .tallOffset = true},
};
// In the lighter's own coordinates, because the flame is added as its child and so travels with
// it.
constexpr Vec2 kFlameAt{2, 145};
constexpr float kFlameRotation = -70;
constexpr float kTipProbeScale = 0.3f;
constexpr int kPartyCakeZ = 3;

// The pattern must hold exactly one %d. A result longer than 127 characters is cut to fit the
// buffer.
std::string numbered(const char* pattern, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}


// The position is taken in final pixels, so callers convert design points first; only the scale
// factor k is multiplied by the design scale here. The parent keeps the sprite alive, and the
// returned pointer is good only as long as the sprite exists.
Sprite* addPicture(Node* parent, const std::string& file, const char* name, Vec2 at, float k, int z) {
    const auto ds = designScale();
    auto sprite = Sprite::create(file);
    sprite->setPosition(at);
    sprite->setScale(k * ds.x, k * ds.y);
    sprite->setName(name);
    parent->addChild(sprite, z);
    return sprite.get();
}

void addRows(phase_7& scene, const PictureRow* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const auto& row = rows[i];
        Sprite* s = addPicture(&scene, row.file, row.name, cakeparty::PhaseFrame::designPoint(row.x, row.y, row.tallOffset),
                               row.k, row.z);
        s->setOpacity(row.opacity);
        s->setFlippedX(row.flipped);
        scene.*row.member = s;
    }
}

}  // namespace

Vec2 phase_7::slotPosition(int s) { return s >= 1 && s <= kSlots ? kSlotPositions[s - 1] : Vec2{}; }

// Items beyond the first page reuse the same cells. With n cells, item n is in the last one and
// item n + 1 is back in the first. Numbers below 1 give the zero point.
Vec2 phase_7::itemPosition(int i) {
    const auto& slots = cakeparty::kCandlePanel.slots;
    return i >= 1 ? slots[size_t(i - 1) % slots.size()] : Vec2{};
}

// Reads the same table that candlePanel.build is given, so the loops over dragged candles and
// icons follow a change of the table by themselves. No category may hold more than kMaxItems,
// since draggedCandles has no room beyond that.
int phase_7::itemCount(int c) {
    return c >= 1 && c <= kCategories ? cakeparty::kCandlePanel.categories[size_t(c - 1)].items : 0;
}

// Also makes the nodes for eating the cake, long before they are needed. The background must exist
// already, because the panel is built with it.
void phase_7::buildCandlePhase() {
    const auto win = Director::getInstance()->getWinSize();
    addRows(*this, kCakeRows, std::size(kCakeRows));
    auto cake = cakeparty::loadCakePhoto(cakeparty::kCakePhotoFile);
    const auto ds = designScale();
    cake->setPosition(0.5f * win.width, 0.5f * win.height);
    cake->setScale(ds.x, ds.y);
    cake->setName("cakePicture");
    addChild(cake, 0);
    cakePicture = cake.get();

    for (int s = 1; s <= kSlots; ++s) {
        const auto at = slotPosition(s);
        slotMarkers[s] = addPicture(this, "p7_BLOK.png", ("slotMarker" + std::to_string(s)).c_str(),
                                    designAt(at.x, at.y), 1, 400);
        // Hidden by opacity and not by scale: dragCandle reads a scale of 0 as a taken slot, so a
        // free marker must keep its size even while unseen.
        slotMarkers[s]->setOpacity(0);
    }
    panelBase = addPicture(this, "ph6_downpanel.png", "panelBase", {0.5f * win.width, 90 * ds.y}, 1, 2);
    for (int c = 1; c <= kCategories; ++c) {
        const auto& row = kCategoryButtons[c - 1];
        categoryButtons[c] = addPicture(this, numbered("ph7_downitem%d.png", c), ("categoryButton" + std::to_string(c)).c_str(),
                                        designAt(row.x, row.y), 1, 2);
    }
    candlePanel.build(this, cakeparty::kCandlePanel, background);
    // One follower for each item of each category, waiting at the parking point. The name carries
    // both numbers, such as draggedCandle2_7 for item 7 of category 2.
    for (int c = 1; c <= kCategories; ++c)
        for (int i = 1; i <= itemCount(c); ++i) {
            const std::string name = "draggedCandle" + std::to_string(c) + "_" + std::to_string(i);
            draggedCandles[c][i] = addPicture(this, numbered(kDraggedPictures[c - 1], i), name.c_str(), cakeparty::kParkedAt, 1, 0);
        }
    // Index 0 stays null, so the loop makes dots 1 to 44.
    for (size_t d = 1; d < eatDots.size(); ++d) {
        Sprite* dot = addPicture(this, "p3White_Dot.png", ("eatDot" + std::to_string(d)).c_str(), cakeparty::kParkedAt, 2.4f, -500);
        dot->setColor({255, 0, 0});
        eatDots[d] = dot;
    }
    auto brush = Sprite::create("p3White_Dot.png");
    brush->setScale(2);
    brush->setName("eatBrush");
    addChild(brush, -1);
    eatBrush = brush.get();
    // The design area of 768 by 1024 is turned into whole pixels, dropping fractions, and the
    // canvas is placed on its centre, (384, 512).
    auto canvas = RenderTexture::create(int(768 * ds.x), int(1024 * ds.y));
    canvas->setPosition(designAt(384, 512));
    canvas->setName("eatCanvas");
    addChild(canvas, 100);
    eatCanvas = canvas.get();
}

// Works by scale 0, the same way the panel keeps icons of other pages out of reach. The planted
// candles are not touched, as the party goes on using them.
void phase_7::hideCandlePanel() {
    auto hide = [](Node* n) {
        if (n) n->setScale(0);
    };
    hide(panelBase);
    for (int c = 1; c <= kCategories; ++c) hide(categoryButtons[c]);
    hide(candlePanel.backing);
    hide(candlePanel.nextArrow);
    hide(candlePanel.prevArrow);
    for (int c = 1; c <= kCategories; ++c)
        for (int i = 1; i <= itemCount(c); ++i) hide(candlePanel.item(c, i));
}

// A second call changes nothing. The layer starts at scale 0 and its children carry the design
// scale themselves, so HidePanel shows everything correctly by scaling the layer alone to 1.
void phase_7::create_loading() {
    if (loadingLayer) return;
    const auto ds = designScale();
    auto layer = Layer::create();
    layer->setName("loadingLayer");
    layer->setScale(0);
    addChild(layer, kLoadingZ);
    loadingLayer = layer.get();

    auto add = [&](const char* file, const char* name, float y) {
        auto s = Sprite::create(file);
        s->setPosition(designAt(384, y));
        s->setScale(ds.avg);
        s->setName(name);
        layer->addChild(s);
        return s.get();
    };
    loadingBackdrop = add("loading_bg.png", "loadingBackdrop", 512);
    // Stretches only the height for the tall screen; the width keeps the average scale set in add.
    if (isIphone5) loadingBackdrop->setScaleY(1.3f * ds.y);
    loadingCharacter = add("loading_character.png", "loadingCharacter", 512 + 20);
    loadingLight = add("loading_light1.png", "loadingLight", 512 + 120);
    // The light already shows picture 1, so the loop begins with picture 2 to make the change
    // visible. At 0.3 s a frame, one full blink takes 0.6 s.
    auto frames = Animation::create({}, kLoadingLightFrame);
    frames->addSpriteFrameWithFile("loading_light2.png");
    frames->addSpriteFrameWithFile("loading_light1.png");
    loadingLight->runAction(RepeatForever::create(Animate::create(frames)));

    auto label = Label::createWithSystemFont(kLoadingText, cakeparty::kPopupFont, cakeparty::kLoadingFontSize, {}, TextHAlignment::CENTER,
                                             TextVAlignment::CENTER);
    label->setPosition(designAt(386, 323));
    label->setScale(ds.avg);
    label->setName("loadingLabel");
    layer->addChild(label);
    loadingLabel = label.get();
}

// Adds the room, girls, table, lighter and buttons to the same scene. The lighter must come before
// the flame, which becomes its child, and the girls must exist before after_loading asks for the
// length of their animations.
void phase_7::buildPartyPhase() {
    const auto win = Director::getInstance()->getWinSize();
    const auto ds = designScale();
    const float roomLift = kRoomTall * float(I5_Width);

    if (background) {
        // Changes the picture of the existing node and does not replace it, so the pointer handed
        // to the candle panel stays good. A whichBg of 3 loads p8_BV_bg3.png.
        background->setTexture("p8_BV_bg" + std::to_string(whichBg) + ".png");
        background->setPosition(0.5f * win.width, 512 * ds.y + roomLift);
        background->setScale(ds.x, isIphone5 ? 1.3f : ds.y);
    }
    auto room = cakeparty::loadCakePhoto(cakeparty::kRoomPhotoFile);
    room->setPosition(0.5f * win.width, 0.5f * win.height + roomLift);
    room->setScale(ds.x, isIphone5 ? 1.3f : ds.y);
    room->setName("decoratedRoom");
    addChild(room, 2);
    decoratedRoom = room.get();

    for (int g = 1; g <= kGirls; ++g) {
        const auto& row = kGirlRows[g - 1];
        const std::string n = std::to_string(g);
        auto girl = SkeletonNode::createWithFile("Girl" + n + ".json", "Girl" + n + ".atlas");
        girl->setPosition(designAt(row.x, row.y));
        // A negative width scale mirrors the figure. Girl 1 gets -0.48 times the design scale, the
        // others +0.48.
        girl->setScale((row.mirrored ? -kGirlScale : kGirlScale) * ds.x, kGirlScale * ds.y);
        girl->setName(("partyGirl" + n).c_str());
        // Played once, not looped; after_loading schedules the first clap for the moment it ends.
        girl->setAnimation(0, "Idle", false);
        if (*row.clearSlot) {
            // A skeleton without the named slot is left as it is. Otherwise the slot keeps its
            // colour and only its alpha drops to 0.
            if (auto* slot = girl->findSlot(row.clearSlot)) {
                auto c = slot->getColor();
                slot->setColor(c.r, c.g, c.b, 0);
            }
        }
        addChild(girl, row.z);
        girls[g] = girl.get();
    }
    addRows(*this, kPartyRows, std::size(kPartyRows));

    auto probe = Sprite::create("replay.png");
    probe->setPosition(cakeparty::kParkedAt);
    probe->setScale(kTipProbeScale * ds.x, kTipProbeScale * ds.y);
    probe->setName("tipProbe");
    addChild(probe, -500);
    tipProbe = probe.get();

    auto fire = ParticleSystem::create("fire.plist");
    fire->setPosition(kFlameAt);
    fire->setRotation(kFlameRotation);
    fire->setName("flame");
    // The particle system is both stopped and hidden, so the lighter starts without a flame.
    fire->stopSystem();
    fire->setVisible(false);
    if (lighter) lighter->addChild(fire, 50);
    flame = fire.get();

    // One for each slot is enough: a slot is never freed once taken, so no more than 26 candles
    // can be planted.
    for (int k = 1; k <= kSlots; ++k)
        fireworkSprites[k] =
            addPicture(this, "customfirework1.png", ("fireworkSprite" + std::to_string(k)).c_str(), cakeparty::kParkedAt, 1, 40);
    addRows(*this, kPartyButtons, std::size(kPartyButtons));
}

// Turns the candle scene into the party, reached through the last action of the loading sequence.
// Clearing roomReturnPending first lets backKeyAllowed go on to its party test. The cake, its
// stand and the planted candles are kept and moved, not made again.
void phase_7::after_loading() {
    roomReturnPending = false;
    const auto ds = designScale();
    eatAgainButton = addPicture(this, "p9_eat-again.png", "eatAgainButton", designAt(cakeparty::kEatAgainParked), 1, 120);

    auto place = [&](Sprite* s, float x, float y, int z) {
        if (!s) return;
        s->setPosition(designAt(x, y));
        s->setLocalZOrder(z);
    };
    // These are starting places; the grow calls below move the same three sprites on from them.
    place(cakeStand, 399, 201, 2);
    place(cakeShadow, 416, 61, 2);
    place(cakePicture, 384, 300, kPartyCakeZ);
    // Waits 0.5 s, then scales for 0.3 s while moving for 0.5 s, so each sprite is at rest after 1
    // s. The cake goes from (384, 300) to (380, 325) and ends at 1.3 times the design scale.
    auto grow = [&](Sprite* s, float k, float x, float y) {
        if (!s) return;
        s->runAction(Sequence::create(DelayTime::create(0.5f),
                                      Spawn::create(ScaleTo::create(0.3f, k * ds.x, k * ds.y),
                                                    MoveTo::create(0.5f, designAt(x, y)))));
    };
    grow(cakeShadow, 1.2f, 416, 95);
    grow(cakeStand, 1.2f, 399, 235);
    grow(cakePicture, 1.3f, 380, 325);
    // The buttons only turn transparent and stay in the scene; headerButtonAllowed refuses them
    // because isPhase9Open is true by now.
    if (nextButton) nextButton->setOpacity(0);
    if (resetButton) resetButton->setOpacity(0);

    buildPartyPhase();

    for (int g = 1; g <= kGirls; ++g) {
        // Each girl waits for the length of her own Idle, so the clap does not cut it short.
        const float idle = GetAnimationDuration(girls[g], "Idle");
        // A separate key keeps the four timers apart. Girl 1 uses the plain name, and girls 2 to 4
        // get the suffixes 1 to 3.
        const std::string key = g == 1 ? "Clap_Animation" : "Clap_Animation" + std::to_string(g - 1);
        scheduleOnce([this, g](float) { Clap_Animation(g); }, idle, key);
    }
    for (int k = 1; k <= placedCandleCount; ++k) {
        Node* candle = plantedCandle(k);
        if (!candle) continue;
        // The cake comes forward to z 3 here; candles of the back slots (z 1 to 3) would
        // vanish behind it, so every candle keeps its slot order above the cake.
        candle->setLocalZOrder(kPartyCakeZ + candle->getLocalZOrder());
        // The candles drop by 172 design points after 0.5 s, just as the cake starts to grow. One
        // in slot 1 goes from height 714 to 542. The position is read now, so the candle must
        // already stand in its slot.
        const Vec2 at = candle->getPosition();
        candle->runAction(Sequence::create(DelayTime::create(0.5f), Place::create({at.x, at.y - 172 * ds.y})));
    }
    voiceId = cakeparty::playEffect("It's time to celebrate.mp3");
    photo_Popup();
}
