// The candle phase: categories, paging, picking a candle, dragging it to a free slot on the
// cake, planting it, and the next button that saves the cake and opens the room decoration.
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/io/random.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/celebration/phase_7.h"
#include "game/decoration/phase_8.h"
#include "game/toolkit/cake_photo.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;

namespace {

constexpr float kPulse = 0.3f;
constexpr float kCategoryLock = 0.9f;
constexpr float kPickLock = 1.0f;
// Longer than the 1 s planting animation, so no new candle can be picked before the last one
// stands in its slot.
constexpr float kPlantLock = 1.5f;
constexpr float kVoiceGate = 6;
constexpr float kCandleRise = 50;   ///< the held candle stands this far above the finger
constexpr float kPlantRise = 35;    ///< a planted candle stands this far above its slot
constexpr float kCandleProbe = 15;
constexpr float kSlotProbe = 10;

bool hits(const Node* n, Vec2 p) { return n && n->getBoundingBox().containsPoint(p); }

// Ends at the average design scale whatever the scale was before, so a node hidden by scale 0
// would be shown by it.
void bounce(Node* n, float factor) {
    if (!n) return;
    const float s = designScale().avg;
    n->runAction(Sequence::create(ScaleTo::create(kPulse, factor * s), ScaleTo::create(kPulse, s)));
}

// The delay does nothing by itself. While it runs, busy(background) is true, so sceneTouchBegan
// swallows new touches and headerButtonAllowed refuses the header buttons.
void lock(Node* background, float seconds) {
    if (background) background->runAction(DelayTime::create(seconds));
}

}  // namespace

Node* phase_7::plantedCandle(int k) const { return k >= 1 ? getChildByTag(cakeparty::kCopyTagBase + k) : nullptr; }

bool phase_7::candleTouchBegan(Vec2 p) {
    for (int c = 1; c <= kCategories; ++c)
        if (hits(categoryButtons[c], p)) {
            chooseCategory(c);
            return true;
        }
    const Vec2 world = convertToWorldSpace(p);
    if (candlePanel.tapArrow(world) != cakeparty::ItemPanel::ArrowHit::None) return true;
    // Icons of other categories and pages have scale 0, so only the shown ones are hit.
    for (int c = 1; c <= kCategories; ++c)
        if (const int i = candlePanel.itemAt(c, world); i && candlePanel.item(c, i)->isVisible()) {
            pickCandle(c, i);
            return true;
        }
    return false;
}

void phase_7::chooseCategory(int c) {
    auto& audio = engine::audio();
    // For 6 s after a candle voice, further category taps still change the page but start no new
    // voice. Both the entry voice and the last praise are stopped first so that they don't talk
    // over it.
    if (candleVoiceReady) {
        candleVoiceReady = false;
        audio.stopEffect(voiceId);
        audio.stopEffect(praiseId);
        praiseId = cakeparty::playEffect(strongRandom32() % 2 ? "Choose your favorite candle.mp3"
                                                              : "Candle is must on the cake.mp3");
        scheduleOnce([this](float) { reset_vocal(); }, kVoiceGate, "reset_vocal");
    }
    TapButtonSound();
    lock(background, kCategoryLock);
    bounce(categoryButtons[c], 0.9f);
    candlePanel.chooseCategory(c);
}

// Swaps the panel icon for its finger-following twin and starts the drag. The twin is not moved
// here; dragCandle places it on the first move. The 1 s lock stops only new touches, since
// sceneTouchMoved does not look at it.
void phase_7::pickCandle(int c, int i) {
    candlePanel.item(c, i)->setVisible(false);
    if (Sprite* held = draggedCandles[c][i]) held->setVisible(true);
    lock(background, kPickLock);
    TapButtonSound();
    candlePanel.selected[size_t(c)] = i;
    draggingCandle[c] = true;
    // Taken slots get the pulse too, but their scale of 0 keeps them unseen. stopMarkers ends it.
    for (int s = 1; s <= kSlots; ++s)
        if (slotMarkers[s])
            slotMarkers[s]->runAction(
                RepeatForever::create(Sequence::create(FadeIn::create(0.3f), FadeOut::create(0.5f))));
}

void phase_7::showHeaderButtons(bool shown) {
    for (Node* n : {static_cast<Node*>(nextButton), static_cast<Node*>(resetButton), static_cast<Node*>(homeButton)})
        if (n) n->setVisible(shown);
}

void phase_7::stopMarkers() {
    for (int s = 1; s <= kSlots; ++s)
        if (slotMarkers[s]) {
            slotMarkers[s]->stopAllActions();
            slotMarkers[s]->setOpacity(0);
        }
}

// Plants the candle as soon as its foot meets a free slot, while the finger is still down.
// Releasing without having met one goes to dropCandle instead.
void phase_7::dragCandle(int c, Vec2 p) {
    const int i = candlePanel.selected[size_t(c)];
    Sprite* held = draggedCandles[c][i];
    if (!held) return;
    const auto ds = designScale();
    showHeaderButtons(false);
    held->setPosition(p.x, p.y + kCandleRise * ds.y);
    held->setLocalZOrder(500);

    const Rect box = held->getBoundingBox();
    // The probe starts at the middle of the candle's bottom edge. A box spanning x 100 to 140 with
    // its bottom at y 300 gives x 120 to 135, y 300 to 315. A marker centred on (130, 310) is
    // tested as x 130 to 140, y 310 to 320, so the two meet. Neither size follows the design
    // scale.
    const Rect candleProbe{box.getMidX(), box.getMinY(), kCandleProbe, kCandleProbe};
    int slot = 0;
    // The search stops at the first hit, so the lowest slot number wins when two slots overlap the
    // probe.
    for (int s = 1; s <= kSlots && !slot; ++s) {
        Sprite* marker = slotMarkers[s];
        if (!marker || marker->getScaleX() == 0) continue;  // taken for the life of the scene
        const Rect m = marker->getBoundingBox();
        if (Rect{m.getMidX(), m.getMidY(), kSlotProbe, kSlotProbe}.intersectsRect(candleProbe)) slot = s;
    }
    if (!slot) return;

    lock(background, kPlantLock);
    showHeaderButtons(true);
    stopMarkers();
    lastSlot = slot;
    if (nextButton) nextButton->setScale(ds.avg);
    // Ends the gesture early: later moves find nothing to drag, and sceneTouchEnded skips
    // dropCandle, which would hide the held candle in the middle of its jump.
    draggingCandle[c] = false;
    // Scale 0 is the mark of a taken slot that the search above tests.
    slotMarkers[slot]->setScale(0);
    if (Sprite* icon = candlePanel.item(c, i)) icon->runAction(Sequence::create(DelayTime::create(1.0f), Show::create()));
    const Vec2 cell = designAt(itemPosition(i));
    // The held candle hops for 1 s, then returns to its cell and hides. The planted copy is put in
    // its slot after the same 1 s, so one replaces the other.
    held->runAction(Sequence::create(JumpBy::create(1.0f, {0, 0}, 35, 1), Place::create(cell), Hide::create()));
    held->runAction(Sequence::create(DelayTime::create(0.7f), SoundAction::create("Candle Put.mp3", 0.26f, false)));
    if (appreciationReady) {
        appreciationReady = false;
        random_appreciation();
        scheduleOnce([this](float) { reset_vocal_appreci(); }, kVoiceGate, "reset_vocal_appreci");
    }
    var_global_store_main[c] = 1;
    Create_Multiple_Sprite();
}

// Needs lastSlot and the panel's selected candle to be set already, as dragCandle and pickCandle
// do. When the panel makes no copy, the count and the stored items stay as they were.
void phase_7::Create_Multiple_Sprite() {
    const int c = candlePanel.category;
    Sprite* candle = candlePanel.Create_Multiple_Sprite();
    if (!candle) return;
    const int k = placedCandleCount = candlePanel.placed;
    // Remembers the item only for the first category. If the third candle planted is item 5 of
    // that category, entry 3 becomes 5; for other categories the entry keeps the 0 that init gave
    // it.
    if (c == 1 && k < int(var_global_store.size())) var_global_store[k] = candlePanel.selected[1];
    // Front slots have higher numbers: a candle stands in front of those behind it.
    candle->setLocalZOrder(lastSlot);
    const Vec2 slot = slotPosition(lastSlot);
    // For slot 1 at (256, 679) the candle goes to (256, 714) in design points.
    candle->runAction(Sequence::create(DelayTime::create(1.0f), Place::create(designAt({slot.x, slot.y + kPlantRise}))));
}

// Undoes pickCandle when no slot was met: the held candle goes hidden to its cell and the icon
// shows again.
void phase_7::dropCandle(int c) {
    draggingCandle[c] = false;
    showHeaderButtons(true);
    const int i = candlePanel.selected[size_t(c)];
    if (Sprite* held = draggedCandles[c][i]) {
        held->setPosition(designAt(itemPosition(i)));
        held->setVisible(false);
    }
    stopMarkers();
    if (Sprite* icon = candlePanel.item(c, i)) icon->setVisible(true);
}

void phase_7::random_appreciation() {
    static constexpr const char* kPraise[] = {"Awesome.mp3", "Brilliant.mp3", "Going Great.mp3", "Good Job.mp3"};
    engine::audio().stopEffect(voiceId);
    engine::audio().stopEffect(praiseId);
    praiseId = cakeparty::playEffect(kPraise[strongRandom32() % 4]);
}

void phase_7::Capture_Cake_Photo() {
    std::vector<Node*> nodes{cakePicture};
    for (int k = placedCandleCount; k >= 1; --k) nodes.push_back(plantedCandle(k));
    cakeparty::Capture_Cake_Photo(nodes, cakeparty::kCakePhotoFile);
}

void phase_7::leaveByNext() {
    DisableKeyBack();
    stopAllActions();
    // Silencing comes before TapSound, which would otherwise be cut as well.
    engine::audio().stopAllEffects();
    TapSound();
    DisableTouch();
    scheduleOnce([this](float) { EnableTouch(); }, 1.0f, "EnableTouch");
    bounce(nextButton, 1.1f);
    Capture_Cake_Photo();
    Director::getInstance()->pushScene(phase_8::createScene());
}
