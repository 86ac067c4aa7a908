// The cutting half: layout, the knife along the cut line, and the shape chooser.
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/decoration/cake_topping_view.h"
#include "game/phases/node_table.h"
#include "game/phases/phase3_phase4.h"
#include "game/toolkit/particle_setup.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;
using cakeparty::kScaleB;
using cakeparty::kScaleDSA;
using cakeparty::kScaleZero;
using cakeparty::NodeRow;
using cakeparty::RowAt;
using cakeparty::ScaleSpec;

namespace {

using V = phase3_phase4;

constexpr float kOffRight = 1500;  // shapes wait this many window pixels to the right

// Knife and cake halves start at y = 1500 and are brought down by `buildScene`; their z order,
// 102, 103 and 104, draws the knife between the halves. `cutProbe` is hidden because only its
// bounding box matters. `hintArrow` starts with no width and is anchored at its right edge, so it
// grows leftwards.
constexpr NodeRow<V> kCutNodes[] = {
    {.name = "standShadow", .file = "p3_shadow.png", .x = 408, .y = 322, .tallY = V::kCakeTallY, .sprite = &V::standShadow},
    {.name = "cakeStand", .file = "p3_Stand.png", .x = 403, .y = 462, .tallY = V::kCakeTallY, .sprite = &V::cakeStand},
    {.name = "cutKnife", .file = "p3_knife.png", .z = 103, .x = 633, .y = 1500, .rotation = 10, .sprite = &V::cutKnife},
    {.name = "cakeBottom", .file = "p3_cakedown.png", .z = 102, .x = 401, .y = 1500, .sprite = &V::cakeBottom},
    {.name = "cakeTop", .file = "p3_cakeup.png", .z = 104, .x = 401, .y = 1500, .sprite = &V::cakeTop},
    {.name = "cutProbe", .file = "p3White_Dot.png", .z = 100, .x = 401, .y = 553, .tallY = V::kCakeTallY,
     .scale = {.kx = 1, .ky = 3}, .hidden = true, .sprite = &V::cutProbe},
    {.name = "chooserShade", .file = "PopUp_Bg.png", .z = 205, .x = 384, .y = 512, .scale = kScaleZero, .sprite = &V::chooserShade},
    {.name = "chooserTitle", .file = "ph3_lbltext.png", .z = 205, .x = 370, .y = 926, .scale = kScaleDSA, .hidden = true,
     .sprite = &V::chooserTitle},
    {.name = "hintArrow", .file = "p3_common_Hint.png", .z = 200, .x = 581, .y = 504, .tallY = V::kCakeTallY,
     .scale = {.kx = 0, .ky = 1}, .anchor = {1, 0.5f}, .sprite = &V::hintArrow},
};

/// The cut line: dots 1 to 17 at x = 622 design points minus these window pixels (1 and 2
/// coincide), all at y = 577 − T; dot 18 stays at (401, 553).
constexpr float kCutDotInset[V::kCutDots - 1] = {50, 50, 70, 90, 120, 150, 180, 210, 240, 280, 310, 320, 350, 380, 410, 430, 450};
constexpr float kCutLineX = 622, kCutLineY = 577;
constexpr Vec2 kLastDot{401, 553};
// Stretching the dots upwards, like the probe, makes their boxes meet over a taller band, so the
// finger need not follow the line exactly.
constexpr ScaleSpec kCutDotScale{.kx = 1, .ky = 5};

/// Where shape k comes to rest (design points); it waits kOffRight px to the right.
constexpr Vec2 kShapeRest[V::kShapes] = {{185, 658}, {557, 658}, {382, 324}};

constexpr Vec2 kKnifeRest{633, 706};
constexpr Vec2 kCakeRest{401, 553};
// Both grips are design offsets from the finger, and the probe's differs from the knife's. At
// design scale 1 a finger at (400, 500) puts the knife at (320, 610) and the probe at (250, 680).
// To reach the first dot at x = 572 the finger is therefore near x = 722.
constexpr Vec2 kKnifeGrip{-80, 110};
constexpr Vec2 kProbeGrip{-150, 180};
constexpr float kCutSoundSeconds = 0.58f;
constexpr float kKnifeVoiceSeconds = 3;

Sprite* addSprite(Node& parent, const char* file, const std::string& name, int z, Vec2 at, Vec2 scale) {
    auto sprite = Sprite::create(file);
    sprite->setPosition(at);
    sprite->setScale(scale.x, scale.y);
    sprite->setName(name);
    parent.addChild(sprite, z);
    return sprite.get();
}

// A pending delay counts as a running action too, so a node that is still waiting to move is
// already busy.
bool busy(const Node* n) { return n->getNumberOfRunningActions() > 0; }

}  // namespace

std::function<ScenePtr()> phase3_phase4::nextSceneFactory = &Cake_Topping_View::createScene;

phase3_phase4::phase3_phase4() : PhaseFrame(cakeparty::PhaseId::phase3_phase4) {}

Vec2 phase3_phase4::onCake(float x, float y) {
    const auto ds = designScale();
    // Adds the same window-dependent shift as the table rows with `tallY`, so moved nodes line up
    // with the stand, which is placed by such a row.
    return {x * ds.x, y * ds.y + kCakeTallY * static_cast<float>(I5_Width)};
}

Vec2 phase3_phase4::designOffset(Vec2 d) {
    const auto ds = designScale();
    // Scales only: an offset between two points must not get the vertical shift of `onCake`, or it
    // would be added twice.
    return {d.x * ds.x, d.y * ds.y};
}

ScenePtr phase3_phase4::createScene() { return cakeparty::makeScene<phase3_phase4>(); }

ScenePtr phase3_phase4::createNextScene() { return nextSceneFactory ? nextSceneFactory() : nullptr; }

void phase3_phase4::beforeBackground() {
    particles = addOwnLayer<ParticleSetup>(100000, "particles");
}

bool phase3_phase4::buildScene() {
    buildCutNodes();
    buildFrostingNodes();
    // Everything animated below must exist first; a missing node ends the set-up here instead of
    // being dereferenced.
    if (!particles || !cakeparty::allBuilt(*this, kCutNodes) || !creamCanvas || !frostedCake) return false;
    const auto ds = designScale();
    // The entries follow one another: the halves fall from 1 to 1.5 s, the knife from 1.5 to 2 s,
    // and the arrow unfolds from 2 to 2.3 s.
    cutKnife->runAction(Sequence::create(DelayTime::create(1.5f),
                                         EaseBackOut::create(MoveTo::create(0.5f, onCake(kKnifeRest.x, kKnifeRest.y)))));
    for (Sprite* half : {cakeBottom, cakeTop})
        half->runAction(Sequence::create(DelayTime::create(1), MoveTo::create(0.5f, onCake(kCakeRest.x, kCakeRest.y))));
    hintArrow->runAction(Sequence::create(DelayTime::create(2), ScaleTo::create(0.3f, ds.x, ds.y)));
    return true;
}

void phase3_phase4::buildCutNodes() {
    cakeparty::buildNodes(*this, kCutNodes);
    const auto dotScale = cakeparty::resolveScale(kCutDotScale);
    for (int k = 1; k <= kCutDots; ++k) {
        // Dots count from 1 and the insets from 0, hence k - 1. The line's start is scaled but the
        // inset is not: at design scale 1 dot 3 lies at 622 - 70 = 552. The final dot has no inset
        // and takes its own point.
        const Vec2 at = k < kCutDots ? Vec2{kCutLineX * designScale().x - kCutDotInset[k - 1], onCake(0, kCutLineY).y}
                                     : designAt(kLastDot.x, kLastDot.y);
        cutDots[k] = addSprite(*this, "p3White_Dot.png", "cutDots" + std::to_string(k), -200, at, dotScale);
    }
    const auto shapeScale = cakeparty::resolveScale(kScaleB);
    for (int k = 1; k <= kShapes; ++k) {
        const Vec2 rest = kShapeRest[k - 1];
        const std::string file = "p3_cake_pattern_" + std::to_string(k) + ".png";
        cakePatterns[k] = addSprite(*this, file.c_str(), "cakePatterns" + std::to_string(k), 205,
                                    designAt(rest.x, rest.y) + Vec2{kOffRight, 0}, shapeScale);
    }
}

void phase3_phase4::setHeaderVisible(bool visible) {
    // Picking up the cutting knife hides the three buttons; both `sceneTouchEnded` and
    // `cutComplete` bring them back, since the cut may finish while the finger is still down.
    homeButton->setVisible(visible);
    resetButton->setVisible(visible);
    nextButton->setVisible(visible);
}

// --- Header and back-key conditions -----------------------------------------------------

bool phase3_phase4::headerButtonAllowed(cakeparty::HeaderButton b) const {
    // `cutComplete` sets `chooserOpen` and `chooseShape` clears both flags, so next and reset stay
    // blocked until a shape is picked. Home is allowed throughout.
    switch (b) {
        case cakeparty::HeaderButton::Next: return !chooserOpen && !resetPending;
        case cakeparty::HeaderButton::Home: return true;
        case cakeparty::HeaderButton::Reset: return !chooserOpen && !resetPending;
    }
    return true;
}

// The reset button is ignored while the cream dollop moves, not while the button does.
const Node* phase3_phase4::resetBusyMarker() const { return creamBlob; }

// --- Touch ----------------------------------------------------------------------------

bool phase3_phase4::sceneTouchBegan(Vec2 world) {
    const Vec2 p = convertToNodeSpace(world);
    // The first handler to accept the touch ends the chain, so one touch starts at most one thing
    // and the cutting knife goes first. `tapPanel` takes the window point, the others the layer
    // point.
    return pickUpCutKnife(p) || chooseShape(p) || pickUpCreamKnife(p) || tapPanel(world);
}

void phase3_phase4::sceneTouchMoved(Vec2 world) {
    const Vec2 p = convertToNodeSpace(world);
    if (cutArmed) cutAlong(p);
    if (creamArmed) spreadAlong(p);
}

void phase3_phase4::sceneTouchEnded(Vec2) {
    // `nextDot` is left alone, so a cut broken off here goes on from the same dot at the next
    // pick-up. After a finished cut `cutArmed` is already 0, which keeps this from snapping the
    // knife back while it flies out.
    if (cutArmed) {
        cutArmed = 0;
        setHeaderVisible(true);
        cutSoundGate = 0;
        cutKnife->setPosition(onCake(kKnifeRest.x, kKnifeRest.y));
    }
    if (creamArmed) {
        setHeaderVisible(true);
        creamSoundGate = 0;
        creamArmed = 0;
        creamKnife->setPosition(onCake(615, 530));
    }
}

bool phase3_phase4::pickUpCutKnife(Vec2 p) {
    if (!cutKnife->getBoundingBox().containsPoint(p)) return false;
    TapButtonSound();
    setHeaderVisible(false);
    cutArmed = 1;
    // The gate keeps the instruction from overlapping itself: picking the knife up again within 3
    // s is silent, and `MngTapsund` reopens it.
    if (!knifeVoiceGate) {
        knifeVoiceGate = 1;
        cakeparty::playEffect("Cut the slice from the cake.mp3");
        scheduleOnce([this](float) { MngTapsund(); }, kKnifeVoiceSeconds, "MngTapsund");
    }
    return true;
}

void phase3_phase4::cutAlong(Vec2 p) {
    cutKnife->setPosition(p + designOffset(kKnifeGrip));
    cutProbe->setPosition(p + designOffset(kProbeGrip));
    // The probe only ever tests the next dot, so the dots are crossed in order; several may
    // fall in one move.
    for (int i = 0; i < kCutDots - 1 && cutArmed && nextDot <= kCutDots; ++i) {
        // With dot 4 next and the probe over dots 4 and 5, both go in this move and `nextDot`
        // becomes 6. Dots 1 and 2 share a place, so they fall together. The loop also stops once
        // `cutComplete` clears `cutArmed`.
        Sprite* dot = cutDots[nextDot];
        if (!cutProbe->getBoundingBox().intersectsRect(dot->getBoundingBox())) break;
        hintArrow->setVisible(false);
        dot->setScale(0);
        dot->setPosition(cakeparty::kParkedAt);
        // One cutting sound per 0.58 s, however many dots are crossed in that time.
        if (!cutSoundGate) {
            cutSoundGate = 1;
            cutSoundId = cakeparty::playEffect("cutting.mp3");
            scheduleOnce([this](float) { Mng_cutsound(); }, kCutSoundSeconds, "Mng_cutsound");
        }
        const int n = nextDot++;
        if (n == kLastCutDot) cutComplete();
    }
}

void phase3_phase4::bringChooser() {
    const auto ds = designScale();
    const auto shapeScale = cakeparty::resolveScale(kScaleB);
    chooserShade->runAction(Sequence::create(DelayTime::create(0.6f), ScaleTo::create(0, ds.avg)));
    chooserTitle->runAction(Sequence::create(DelayTime::create(0.6f), Show::create()));
    for (int k = 1; k <= kShapes; ++k) {
        Sprite* shape = cakePatterns[k];
        // The target is relative to where the shape stands now, so each shape must be back at its
        // waiting place before the chooser opens; `chooseShape` sends them there.
        const Vec2 to{shape->getPositionX() - kOffRight * ds.x, shape->getPositionY()};
        // The instant scaling undoes the shrink to 0 with which `chooseShape` closes the chooser.
        // The slides start 0.5 s apart, so the shapes land at 2.7, 3.2 and 3.7 s.
        shape->runAction(Sequence::create(DelayTime::create(0.7f), ScaleTo::create(0, shapeScale.x, shapeScale.y),
                                          DelayTime::create(float(k - 1) * 0.5f),
                                          EaseElasticOut::create(MoveTo::create(2, to), 1)));
    }
    // Three entry sounds of 0.65 s each, from 0.7 s on. A sound that could not be made is left
    // out, so the sequence holds no null from it.
    std::vector<FiniteActionPtr> entries{DelayTime::create(0.7f)};
    for (int i = 0; i < 3; ++i)
        if (auto s = SoundAction::create("Tool Entry.mp3", 0.65f, false)) entries.push_back(s);
    runAction(Sequence::create(std::move(entries)));
    // The voices run on the scene layer: a shape that runs an action cannot be chosen, and
    // the round cake has landed (2.7 s) long before they end (5.43 s).
    std::vector<FiniteActionPtr> voices{DelayTime::create(0.7f)};
    if (auto s = SoundAction::create("Choose Frosting.mp3", 2.5f, false)) voices.push_back(s);
    if (auto s = SoundAction::create("Choose your favorite flavour.mp3", 2.23f, false)) voices.push_back(s);
    runAction(Sequence::create(std::move(voices)));
}

void phase3_phase4::cutComplete() {
    setHeaderVisible(true);
    unschedule("Mng_cutsound");
    audio().stopEffect(cutSoundId);
    // Ends the loop in `cutAlong`, which is still running when it calls this, and tells
    // `sceneTouchEnded` that there is no knife to put back.
    cutArmed = 0;
    DisableTouch();
    // Touch returns before the first shape lands at 2.7 s; until then the busy test in
    // `chooseShape` is what refuses the moving shapes.
    scheduleOnce([this](float) { EnableTouch(); }, 2, "EnableTouch");
    chooserOpen = 1;
    bringChooser();
    background->setTexture("p4_Bg.png");
    particles->ResetParticle(false, designAt(404, 542), 0.2f);
    cutKnife->runAction(Sequence::create(DelayTime::create(0.1f), MoveTo::create(0.4f, onCake(-1500, kKnifeRest.y))));
    // The top half hops aside and slides out to the right, gone after 2.3 s. The bottom half stays
    // until `chooseShape` swaps it for `plainCake`.
    cakeTop->runAction(Sequence::create(DelayTime::create(0.3f), JumpTo::create(0.5f, designAt(550, 605), 40, 1),
                                        MoveTo::create(1.5f, designAt(1500, 653))));
}

bool phase3_phase4::chooseShape(Vec2 p) {
    // Finds the lowest shape that lies under the finger and is at rest. With none, k ends at
    // `kShapes` + 1 and the touch passes on to the next handler.
    int k = 1;
    while (k <= kShapes && !(cakePatterns[k]->getBoundingBox().containsPoint(p) && !busy(cakePatterns[k]))) ++k;
    if (k > kShapes) return false;
    const auto rest = cakeparty::resolveScale(kScaleB);
    resetPending = 0;
    chooserOpen = 0;
    TapButtonSound();
    P3_4WhichItemSelected = 1;
    which_cake = k;
    Choose_icing();
    background->runAction(DelayTime::create(4));
    Sprite* chosen = cakePatterns[k];
    // The swell takes 0.4 s and so is over before the shrink at 0.5 s; longer, the two would fight
    // over the scale.
    chosen->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f * rest.x, 1.1f * rest.y),
                                       ScaleTo::create(0.2f, rest.x, rest.y)));
    for (int s = 1; s <= kShapes; ++s) {
        // The same waiting place as in `buildCutNodes`, for all shapes including the chosen one.
        // Shrinking and moving both happen at once after 0.5 s, so no slide back is seen.
        const Vec2 away = designAt(kShapeRest[s - 1].x, kShapeRest[s - 1].y) + Vec2{kOffRight, 0};
        cakePatterns[s]->runAction(Sequence::create(DelayTime::create(0.5f), ScaleTo::create(0, 0)));
        cakePatterns[s]->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0, away)));
    }
    chooserShade->runAction(Sequence::create(DelayTime::create(0.5f), ScaleTo::create(0, 0)));
    chooserTitle->runAction(Sequence::create(DelayTime::create(0.5f), Hide::create()));
    // Takes the position now, while the shape still stands at its resting place; after the 0.5 s
    // wait it would be the one off screen.
    particles->ResetParticle(false, chosen->getPosition(), 0.3f);
    resetButton->runAction(Sequence::create(DelayTime::create(0.8f), ScaleTo::create(0.5f, rest.x, rest.y)));
    plainCake->setVisible(true);
    cakeBottom->setVisible(false);
    Continuos_Call();
    tint(1);
    scheduleOnce([this](float) { panel_come(); }, 2, "panel_come");
    return true;
}

// Lets the next crossed dot sound again.
void phase3_phase4::Mng_cutsound() { cutSoundGate = 0; }

void phase3_phase4::MngTapsund() { knifeVoiceGate = 0; }
