/*
 * Runs the scene that adds toppings to a saved cake picture. buildScene puts up the stand, the
 * loaded picture, the category bar and its buttons, then hands the panel its rows. A touch is
 * offered in turn to the category buttons, the panel arrows, the topping items and the placed
 * copies, and the first taker ends the search. Handlers lock input by running a delay on the
 * background, which touchBeforePopup checks first. The next button captures picture and copies
 * under the file name the scene loaded from, then moves on; the reset starts a new scene instead.
 */
#include "game/decoration/cake_extra_toppings.h"

#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/io/random.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/celebration/phase_7.h"
#include "game/phases/node_table.h"
#include "game/toolkit/cake_photo.h"
#include "game/toolkit/item_panel_rows.h"
#include "game/toolkit/particle_setup.h"
#include "game/toolkit/sound.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;

namespace {

using V = Cake_ExtraToppings;

using cakeparty::NodeRow;

constexpr NodeRow<V> kStandRows[] = {
    {.name = "cakeShadow", .file = "ph5_cakeshadow.png", .x = 413, .y = 324, .sprite = &V::cakeShadow},
    {.name = "cakeStand", .file = "ph5_cakestand.png", .x = 403, .y = 460, .sprite = &V::cakeStand},
};
// After the cake picture; the bar spans the window (its centre is 0.5 W on the portrait canvas).
constexpr NodeRow<V> kBarRows[] = {
    {.name = "categoryBar", .file = "ph6_downpanel.png", .z = 2, .x = 384, .y = 90, .sprite = &V::categoryBar},
};

constexpr Vec2 kCategoryButtonAt[V::kCategories] = {{129, 80}, {295, 85}, {464, 87}, {626, 85}};

constexpr const char* kCategoryVoices[4] = {"Select your favorite one.mp3", "Choose a great one.mp3",
                                            "Select an awesome design.mp3", "Add some toppings.mp3"};
constexpr const char* kDragVoices[2] = {"Make it more colorful.mp3", "Make it more creative.mp3"};

/// Toppings are tested item by item, each item in this category order (3 has 13 items).
constexpr int kToppingTestOrder[V::kCategories] = {3, 1, 2, 4};

// Time for one half of the swing: 0.5 s to reach -10 degrees and 0.5 s to reach +10, so a full
// cycle takes 1 s.
constexpr float kSwingSeconds = 0.5f;

}  // namespace

// Static and public, so it is shared by all instances and can be reassigned or emptied.
// leaveByNext and Scene_Replace both test it first, because calling an empty std::function throws.
std::function<ScenePtr()> Cake_ExtraToppings::nextSceneFactory = [] { return phase_7::createScene(); };

Cake_ExtraToppings::Cake_ExtraToppings() : PhaseFrame(cakeparty::PhaseId::Cake_ExtraToppings) {}

ScenePtr Cake_ExtraToppings::createScene() { return cakeparty::makeScene<Cake_ExtraToppings>(); }

void Cake_ExtraToppings::beforeBackground() {
    // Has to exist before buildScene runs, which passes this pointer on to panel.build.
    particles = addOwnLayer<ParticleSetup>(1000);
}

bool Cake_ExtraToppings::buildScene() {
    const auto ds = designScale();
    const auto win = Director::getInstance()->getWinSize();
    cakeparty::buildNodes(*this, kStandRows);
    auto cake = cakeparty::loadCakePhoto(cakeparty::kCakePhotoFile);
    cake->setPosition(0.5f * win.width, 0.5f * win.height);
    cake->setScale(ds.x, ds.y);
    cake->setName("cakePicture");
    addChild(cake, 0);
    // The member is a plain pointer; once the local smart pointer is gone, the sprite lives on
    // through addChild.
    cakePicture = cake.get();
    cakeparty::buildNodes(*this, kBarRows);
    for (int c = 1; c <= kCategories; ++c) {
        auto s = Sprite::create("ph6_downitem" + std::to_string(c) + ".png");
        // Categories count from 1 and the position table from 0: category 3 takes entry 2, {464,
        // 87}. Slot 0 of categoryButtons stays null.
        s->setPosition(designAt(kCategoryButtonAt[c - 1].x, kCategoryButtonAt[c - 1].y));
        s->setScale(ds.x, ds.y);
        s->setName("category" + std::to_string(c));
        addChild(s, 2);
        categoryButtons[size_t(c)] = s.get();
    }
    panel.build(this, cakeparty::kExtraToppingsPanel, background, particles);
    panel.headerButtons = {nextButton, resetButton, homeButton};
    return cakeparty::allBuilt(*this, kStandRows) && cakeparty::allBuilt(*this, kBarRows);
}

// --- Touch -----------------------------------------------------------------------------

bool Cake_ExtraToppings::touchBeforePopup(Vec2) {
    // The background doubles as the input lock: while it runs, nothing reacts.
    return background->getNumberOfRunningActions() > 0;
}

// Stops the general and the category voice in either case. Category 0 also stops the design voices
// of all categories, while 1 to 4 stops that category's alone.
void Cake_ExtraToppings::stopVoices(int category) {
    auto& a = audio();
    a.stopEffect(vocalId);
    a.stopEffect(categoryVoiceId);
    if (category == 0) {
        for (unsigned id : designVoiceIds) a.stopEffect(id);
    } else {
        a.stopEffect(designVoiceIds[size_t(category)]);
    }
}

bool Cake_ExtraToppings::tapCategory(Vec2 world) {
    // Bounding boxes are given in the parent's space and the buttons are children of the scene, so
    // the touch is converted to scene space once, before the loop.
    const Vec2 p = convertToNodeSpace(world);
    for (int c = 1; c <= kCategories; ++c) {
        Sprite* b = categoryButtons[size_t(c)];
        if (!b->getBoundingBox().containsPoint(p)) continue;
        stopVoices(0);
        TapButtonSound();
        // Clears the swing on all buttons, the tapped one included, so that just one swings
        // afterwards and a button caught in mid-swing stands upright again.
        for (int k = 1; k <= kCategories; ++k) {
            categoryButtons[size_t(k)]->stopAllActions();
            categoryButtons[size_t(k)]->setRotation(0);
        }
        b->runAction(RepeatForever::create(
            Sequence::create(RotateTo::create(kSwingSeconds, -10), RotateTo::create(kSwingSeconds, 10))));
        // The voice is drawn at random from the four and does not depend on which category was
        // tapped.
        categoryVoiceId = cakeparty::playEffect(kCategoryVoices[strongRandom32() % 4]);
        // The 0.9 s lock outlasts the 0.6 s squeeze below. The loop above resets rotation but not
        // scale, so a shorter lock could let the next tap stop a button while it is still shrunk.
        background->runAction(DelayTime::create(0.9f));
        const float avg = designScale().avg;
        b->runAction(Sequence::create(ScaleTo::create(0.3f, 0.9f * avg), ScaleTo::create(0.3f, avg)));
        panel.chooseCategory(c);
        return true;
    }
    return false;
}

// Searches by item number first and by category second, so item 2 of any category is found before
// item 3 of another. 15 is the upper bound; itemCount skips shorter categories, so category 3
// drops out from item 14 on.
bool Cake_ExtraToppings::tapTopping(Vec2 world) {
    for (int i = 1; i <= 15; ++i) {
        for (int c : kToppingTestOrder) {
            if (i > panel.itemCount(c) || !panel.hitsItem(c, i, world)) continue;
            // Locks input for 0.6 s, which also limits how fast repeated taps can add copies.
            background->runAction(DelayTime::create(0.6f));
            // About one tap in nine speaks. The old voice is stopped first because its id is
            // overwritten on the next line.
            if (cRand() % 9 == 0) {
                stopVoices(c);
                designVoiceIds[size_t(c)] = cakeparty::playEffect("Choose your favorite design.mp3");
            }
            panel.swingItem(c, i);
            TapButtonSound();
            // Create_Multiple_Sprite takes no arguments, so item and category must be stored in
            // the panel before the call.
            panel.selected[size_t(c)] = i;
            panel.category = c;
            panel.Create_Multiple_Sprite();
            return true;
        }
    }
    return false;
}

bool Cake_ExtraToppings::sceneTouchBegan(Vec2 world) {
    if (tapCategory(world)) return true;
    if (panel.tapArrow(world) != cakeparty::ItemPanel::ArrowHit::None) return true;
    if (tapTopping(world)) return true;
    // Dragging comes last, so a copy lying under a button, an arrow or an item cannot be picked up
    // at that point.
    return panel.beginDrag(world);
}

void Cake_ExtraToppings::sceneTouchMoved(Vec2 world) {
    // dragTo is evaluated first, so the copy follows the finger even while the gate is closed; the
    // gate holds back the voice alone.
    if (!panel.dragTo(world) || dragVoiceGate) return;
    dragVoiceGate = 1;
    audio().stopAllEffects();
    cakeparty::playEffect(kDragVoices[cRand() % 2]);
    // Reopens the gate after 15 s, so drag voices start at least that far apart.
    scheduleOnce([this](float) { mng_move_vocal(); }, 15.0f, "mng_move_vocal");
}

void Cake_ExtraToppings::sceneTouchEnded(Vec2) { panel.endDrag(); }

// --- Leaving ----------------------------------------------------------------------------

void Cake_ExtraToppings::leaveByNext() {
    if (!nextSceneFactory) return;  // nothing follows
    leaveAfterCapture([this] { Capture_Cake_Photo(); }, [this] { Scene_Replace(); });
}

void Cake_ExtraToppings::Capture_Cake_Photo() {
    // The picture leads the list and the copies follow; stand, shadow and bar are left out.
    std::vector<Node*> nodes{cakePicture};
    const auto placed = panel.copies();
    nodes.insert(nodes.end(), placed.begin(), placed.end());
    cakeparty::Capture_Cake_Photo(nodes, cakeparty::kCakePhotoFile);
}

void Cake_ExtraToppings::Scene_Replace() { replaceByRoundFade(nextSceneFactory ? nextSceneFactory() : nullptr); }

void Cake_ExtraToppings::resetPhase() {
    // Touch goes off before the wait, so no other tap should be taken in the 0.4 s until the scene
    // is replaced.
    DisableTouch();
    TapSound();
    scheduleOnce([this](float) { scene_replace(); }, 0.4f, "scene_replace");
}

// Differs from Scene_Replace by case alone: this one restarts the same scene, the other moves on.
// The new scene loads the cake picture from its file again and starts with no placed copies.
void Cake_ExtraToppings::scene_replace() {
    auto again = createScene();
    auto fade = TransitionFade::create(0, again);
    // If no transition could be made, the new scene is shown directly.
    Director::getInstance()->replaceScene(fade ? ScenePtr(fade) : again);
}
