// The icing scene's layout, the icing choice popup, the colour panel and leaving.
#include "game/decoration/cake_topping_view.h"

#include <cstdio>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/decoration/cake_extra_toppings.h"
#include "game/phases/node_table.h"
#include "game/toolkit/cake_photo.h"
#include "game/toolkit/item_panel_rows.h"
#include "game/toolkit/my_effect.h"
#include "game/toolkit/particle_setup.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;

namespace {

using V = Cake_Topping_View;

using cakeparty::NodeRow;
using cakeparty::RowAt;

constexpr NodeRow<V> kCakeRows[] = {
    {.name = "cakeShadow", .file = "ph5_cakeshadow.png", .x = 413, .y = 324, .sprite = &V::cakeShadow},
    {.name = "cakeStand", .file = "ph5_cakestand.png", .x = 403, .y = 460, .sprite = &V::cakeStand},
    {.name = "displayCake", .file = "ph5_displaycake.png", .x = 402, .y = 526, .sprite = &V::displayCake},
};
// After the frosted top: the bag waits above the screen, its anchor on the nozzle tip; the
// probe is a speck of a panel picture whose box is the nozzle's hit area.
constexpr NodeRow<V> kToolRows[] = {
    {.name = "pipingBag", .file = "ph5_for-crea.png", .z = 20, .x = 397, .y = 2000, .anchor = {0.12f, 0.15f},
     .sprite = &V::pipingBag},
    {.name = "probe", .file = "ph5_panelitem1.png", .z = -51, .at = RowAt::Parked,
     .scale = {.kx = 0.015f, .ky = 0.015f}, .sprite = &V::probe},
};

/// Where the frosted top sits for each cake shape (index which_cake − 1; others use the last).
constexpr Vec2 kFrostedTopAt[] = {{400, 536}, {402, 580}, {395, 545}};

// Design position of a choice and the dollop limit that goes with its icing type.
struct ChoiceRow {
    float x, y;
    int dollopLimit;
};
// Row 5 alone has the limit 24, which matches the 23 type-5 places in icing_piping.cpp; the two
// have to change together.
constexpr ChoiceRow kChoiceRows[V::kChoices] = {{185, 765, 31}, {525, 765, 31}, {185, 474, 31},
                                                {525, 474, 31}, {185, 181, 24}, {525, 181, 31}};

// tapColour uses the number of the tapped panel item as the row number, so the order here must
// follow the order of the panel's items.
constexpr Color3B kColourTable[V::kColours] = {
    {252, 236, 210}, {235, 139, 162}, {228, 134, 133}, {178, 152, 219}, {255, 85, 76},
    {245, 181, 0},   {132, 194, 89},  {61, 212, 179},  {113, 180, 218}, {255, 110, 199},
    {254, 205, 72},  {242, 235, 170}, {202, 239, 106}, {115, 177, 185}, {220, 119, 240},
};

// The same value stands in icing_piping.cpp, where the bag returns after piping. Change both, or
// the bag will rest in two different places.
constexpr Vec2 kBagRest{255, 702};
// Start of the bag's drop after a colour change, in design units.
constexpr Vec2 kBagDrop{397, 1500};
constexpr float kChoiceFlyIn = 1500;
constexpr float kSelectionTallOffset = 3.6f;

// A null node counts as not idle, so callers need no separate test for a missing one.
bool idle(const Node* n) { return n && n->getNumberOfRunningActions() == 0; }

}  // namespace

std::function<ScenePtr()> Cake_Topping_View::nextSceneFactory = [] { return Cake_ExtraToppings::createScene(); };

Cake_Topping_View::Cake_Topping_View() : PhaseFrame(cakeparty::PhaseId::Cake_Topping_View) {}

ScenePtr Cake_Topping_View::createScene() { return cakeparty::makeScene<Cake_Topping_View>(); }

// Rows count from 1. An index outside 1 to 15 falls back to the first row instead of reading past
// the table: 15 gives {220, 119, 240}, while 0 and 16 both give {252, 236, 210}.
Color3B Cake_Topping_View::colourOf(int index) {
    return kColourTable[index >= 1 && index <= kColours ? index - 1 : 0];
}

void Cake_Topping_View::beforeBackground() {
    particles = addOwnLayer<ParticleSetup>(109);
}

bool Cake_Topping_View::buildScene() {
    const auto ds = designScale();
    cakeparty::buildNodes(*this, kCakeRows);
    char top[64];
    // The picture is named after two globals, cake shape first: which_cake 2 with
    // P3_4WhichItemSelected 3 gives p4_frosting_2_3.png.
    std::snprintf(top, sizeof top, "p4_frosting_%d_%d.png", which_cake, P3_4WhichItemSelected);
    auto frosted = Sprite::create(top);
    const Vec2 topAt = kFrostedTopAt[which_cake == 1 ? 0 : which_cake == 2 ? 1 : 2];
    frosted->setPosition(designAt(topAt.x, topAt.y));
    frosted->setScale(ds.x, ds.y);
    frosted->setName("frostedTop");
    addChild(frosted, 0);
    frostedTop = frosted.get();
    cakeparty::buildNodes(*this, kToolRows);
    colourPanel.build(this, cakeparty::kIcingPanel, background);
    // The choice popup opens as part of building, so decorating() stays false until an icing type
    // has been chosen and the popup has shrunk away.
    Cake_Topping_Selection();
    return cakeparty::allBuilt(*this, kCakeRows) && cakeparty::allBuilt(*this, kToolRows);
}

// --- The icing choice ----------------------------------------------------------------

void Cake_Topping_View::Cake_Topping_Selection() {
    const auto ds = designScale();
    const auto win = Director::getInstance()->getWinSize();
    auto layer = Layer::create();
    layer->setName("selectionLayer");
    addChild(layer, 100);
    // Shifts the whole popup up. Positions inside it are relative to the layer, so code that works
    // in scene space has to add the same offset, as chooseIcing does.
    layer->setPositionY(kSelectionTallOffset * float(I5_Width));
    selectionLayer = layer.get();

    auto shade = Sprite::create("PopUp_Bg.png");
    shade->setPosition(0.5f * win.width, 0.5f * win.height);
    shade->setScale(ds.x, ds.y);
    layer->addChild(shade);
    auto title = Sprite::create("ph4_select-your-icing.png");
    title->setPosition(designAt(361, 967));
    title->setScale(ds.avg);
    layer->addChild(title);

    for (int i = 1; i <= kChoices; ++i) {
        const auto& row = kChoiceRows[i - 1];
        // The resting place is stored before the sprite is set off to the right, because the
        // fly-in and the later particle burst both aim at it.
        choiceTargets[size_t(i)] = designAt(row.x, row.y);
        auto s = Sprite::create("cake_toppingselection" + std::to_string(i) + ".png");
        s->setScale(ds.avg);
        s->setPosition(choiceTargets[size_t(i)].x + kChoiceFlyIn * ds.x, choiceTargets[size_t(i)].y);
        s->setName("choice" + std::to_string(i));
        layer->addChild(s);
        // Choices land one after another: number 1 starts at 1.2 s and lands at 2.2 s, number 6
        // starts at 2.2 s and lands at 3.2 s. Each can be tapped once it has landed, since
        // touchBeforePopup wants it idle.
        s->runAction(Sequence::create(DelayTime::create(1.0f), DelayTime::create(0.2f * float(i)),
                                      EaseElasticOut::create(MoveTo::create(1.0f, choiceTargets[size_t(i)]), 1.0f)));
        choices[size_t(i)] = s.get();
    }
    // Waits the same first second as the choices; if the sound action cannot be made, the popup
    // opens without it.
    if (auto entry = SoundAction::create("Tool Entry.mp3", 0.52f, false))
        runAction(Sequence::create(DelayTime::create(1.0f), Repeat::create(entry, 4)));
}

bool Cake_Topping_View::touchBeforePopup(Vec2 world) {
    // The layer's scale serves as the popup's state: 1 is open, 0 is gone. Values in between,
    // while it shrinks, match neither this test nor the one in decorating(), so neither choices
    // nor cake react then.
    if (!selectionLayer || selectionLayer->getScale() != 1.0f) return false;
    // The choices are children of the shifted layer, so the touch is converted to the layer's
    // space and not the scene's.
    const Vec2 p = selectionLayer->convertToNodeSpace(world);
    for (int i = 1; i <= kChoices; ++i) {
        Sprite* c = choices[size_t(i)];
        if (c && c->getBoundingBox().containsPoint(p) && idle(c)) {
            chooseIcing(i);
            return true;
        }
    }
    return false;
}

// Stores the type first, because Topping_create reads it 1.3 s later to choose the picture and the
// places.
void Cake_Topping_View::chooseIcing(int i) {
    audio().stopAllEffects();
    cakeparty::playEffect("Icing Selection.mp3");
    icingType = i;
    dollopLimit = kChoiceRows[i - 1].dollopLimit;
    MyEffect::SimpleJelly(choices[size_t(i)], 0.2f, 0);
    const Vec2 t = choiceTargets[size_t(i)];
    // The burst is given in scene space, so the layer's upward shift is added to the choice's
    // place in the layer.
    if (particles) particles->ResetParticle(false, {t.x, t.y + kSelectionTallOffset * float(I5_Width)}, 0.1f);
    Appreciation_Sound();
    // The popup waits 1 s and shrinks for 0.3 s, so it is gone at 1.3 s. Guide lines, dollops and
    // the bag's entry are all timed to that moment; if one of these times changes, the others must
    // follow.
    selectionLayer->runAction(Sequence::create(DelayTime::create(1.0f), ScaleTo::create(0.3f, 0)));
    scheduleOnce([this](float) { HintCall(); }, 1.3f, "HintCall");
    scheduleOnce([this](float) { Topping_create(); }, 1.3f, "Topping_create");
    pipingBag->runAction(Sequence::create(DelayTime::create(1.3f),
                                          EaseBackOut::create(MoveTo::create(0.5f, designAt(kBagRest.x, kBagRest.y)))));
}

// --- Colour panel ----------------------------------------------------------------------

bool Cake_Topping_View::decorating() const {
    // True once the choice popup has shrunk to 0 and no pause is running on the background.
    // Touches on the cake and the header buttons both depend on it.
    return idle(background) && selectionLayer && selectionLayer->getScale() == 0.0f;
}

void Cake_Topping_View::Next_Prev_Show() {
    // colourPage is the value to show, so it is copied into the panel before the panel redraws.
    colourPanel.page = colourPage;
    colourPanel.Next_Prev_Show();
}

void Cake_Topping_View::Panel_Selected_Effect() {
    colourPanel.swingItem(1, colourIndex);
}

bool Cake_Topping_View::tapColour(Vec2 world) {
    // An arrow tap updates the mirrored page but does not end the method; the item test still
    // follows, and its 0 means that no colour was hit.
    if (colourPanel.tapArrow(world) != cakeparty::ItemPanel::ArrowHit::None) colourPage = colourPanel.page;
    const int k = colourPanel.itemAt(1, world);
    if (k == 0) return false;
    MyEffect::SimpleJelly(colourPanel.item(1, k), 0.2f, 0);
    TapButtonSound();
    // Makes decorating() false for 1 s. The bag's drop takes 0.5 s, so the bag is at rest again
    // when touches count, as takeBag requires.
    background->runAction(DelayTime::create(1.0f));
    colourIndex = k;
    // The swing starts when the pause ends, well after the 0.2 s jelly on the same item was
    // started.
    scheduleOnce([this](float) { Panel_Selected_Effect(); }, 1.0f, "Panel_Selected_Effect");
    pipingBag->setColor(colourOf(k));
    // The zero-length move puts the bag at the drop point at once, and from there it falls back to
    // its rest in the new colour.
    pipingBag->runAction(Sequence::create(MoveTo::create(0, designAt(kBagDrop.x, kBagDrop.y)), DelayTime::create(0),
                                          EaseBackOut::create(MoveTo::create(0.5f, designAt(kBagRest.x, kBagRest.y)))));
    return true;
}

bool Cake_Topping_View::sceneTouchBegan(Vec2 world) {
    if (!decorating()) return true;  // nothing but the popups reacts until the choice popup is gone
    if (tapColour(world)) return true;
    return takeBag(world);
}

// Also refuses while the bag is held, so the scene cannot be left in the middle of piping.
bool Cake_Topping_View::headerButtonAllowed(cakeparty::HeaderButton) const { return decorating() && !pipingFlag; }

bool Cake_Topping_View::backKeyAllowed() const { return !selectionLayer || selectionLayer->getScale() != 1.0f; }

// --- Leaving ---------------------------------------------------------------------------

void Cake_Topping_View::leaveByNext() {
    leaveAfterCapture([this] { Capture_Cake_Photo(); }, [this] { Scene_Replace(); });
}

void Cake_Topping_View::Capture_Cake_Photo() {
    std::vector<Node*> nodes{displayCake, frostedTop};
    // Nothing is filtered here: hidden dollops go into the list too, after the cake and its
    // frosted top.
    for (int n = 1; n <= kDollops; ++n) nodes.push_back(dollops[size_t(n)]);
    cakeparty::Capture_Cake_Photo(nodes, cakeparty::kCakePhotoFile);
}

void Cake_Topping_View::Scene_Replace() { replaceByRoundFade(nextSceneFactory ? nextSceneFactory() : nullptr); }

ScenePtr Cake_Topping_View::createResetScene() { return createScene(); }

void Cake_Topping_View::resetPhase() {
    // Icing type, colour and dollops are members and go with the old scene. Cake shape and
    // frosting are globals, so the same cake returns with the choice popup open.
    auto again = createResetScene();
    auto fade = TransitionFade::create(0, again);
    Director::getInstance()->replaceScene(fade ? ScenePtr(fade) : again);
}
