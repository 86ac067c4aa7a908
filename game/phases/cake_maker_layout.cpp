// The batter scene's nodes, the tool arrivals and the hint arrow, as tables.
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/phases/cake_maker_view.h"
#include "game/phases/node_table.h"
#include "game/toolkit/particle_setup.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;

namespace {

using cakeparty::NodeRow;
using cakeparty::RowAt;
using cakeparty::RowKind;

using V = CakeMaker_View;

// In creation order: among equal z-orders a later node draws on top.
constexpr NodeRow<V> kNodes[] = {
    {.name = "tableTop", .file = "ph1_bgtable.png", .x = 390, .y = 259, .sprite = &V::tableTop},
    {.name = "bowlLayer", .kind = RowKind::Layer, .layerMember = &V::bowlLayer},
    {.name = "bowlFront", .file = "ph1_bowlfront.png", .parent = "bowlLayer", .z = 5, .x = 381, .y = 221, .sprite = &V::bowlFront},
    {.name = "bowlBack", .file = "ph1_bowlback.png", .parent = "bowlLayer", .z = 4, .x = 381, .y = 221, .sprite = &V::bowlBack},
    {.name = "flourInBowl", .file = "ph1_flourin-bowl.png", .parent = "bowlLayer", .z = 4, .x = 386, .y = 266, .opacity = 0, .sprite = &V::flourInBowl},
    {.name = "milkInBowl", .file = "ph1_bowl_after-milk.png", .parent = "bowlLayer", .z = 4, .x = 388, .y = 260, .opacity = 0, .sprite = &V::milkInBowl},
    {.name = "eggInBowl1", .file = "ph1_bowl_eggg.png", .parent = "bowlLayer", .z = 4, .x = 347, .y = 302, .opacity = 0, .sprite = &V::eggInBowl1},
    {.name = "eggInBowl2", .file = "ph1_bowl_eggg.png", .parent = "bowlLayer", .z = 4, .x = 466, .y = 291, .opacity = 0, .sprite = &V::eggInBowl2},
    {.name = "sugarInBowl", .file = "ph1_bowl_suger.png", .parent = "bowlLayer", .z = 4, .x = 389, .y = 299, .opacity = 0, .sprite = &V::sugarInBowl},
    {.name = "butterInBowl", .file = "ph1_butter-in-bowl.png", .parent = "bowlLayer", .z = 4, .x = 421, .y = 293, .opacity = 0, .sprite = &V::butterInBowl},
    {.name = "batterMix", .file = "ph1_bowlmixitem1.png", .parent = "bowlLayer", .z = 4, .x = 381, .y = 266, .opacity = 0, .sprite = &V::batterMix},
    {.name = "scoop", .file = "ph1_svoop.png", .parent = "bowlLayer", .z = 4, .x = 450, .y = 440, .opacity = 0, .sprite = &V::scoop},
    {.name = "flourBag", .file = "ph1_toolflour.png", .z = 4, .x = 115, .y = 1500, .scale = {.kx = 0.62f, .ky = 0.62f}, .sprite = &V::flourBag},
    {.name = "flourSpoon", .file = "ph1_flourspoon.png", .z = 5, .x = 226, .y = 1500, .scale = {.kx = 0.62f, .ky = 0.62f}, .anchor = {1, 1}, .sprite = &V::flourSpoon},
    {.name = "spoonFlour", .file = "ph1_floor-particle.png", .parent = "flourSpoon", .x = 17, .y = 17, .at = RowAt::Local, .sprite = &V::spoonFlour},
    {.name = "pourSpoon", .file = "ph1_flourspoon.png", .parent = "bowlLayer", .z = 4, .x = 226, .y = 1500, .anchor = {1, 1}, .hidden = true, .sprite = &V::pourSpoon},
    {.name = "pourSpoonFlour", .file = "ph1_floor-particle.png", .parent = "pourSpoon", .x = 17, .y = 17, .at = RowAt::Local, .sprite = &V::pourSpoonFlour},
    {.name = "flourDust", .file = "flour.plist", .parent = "pourSpoon", .x = 36, .y = 28, .at = RowAt::Local, .kind = RowKind::Particles, .quiet = true, .system = &V::flourDust},
    {.name = "milkJug", .file = "ph1_tooljug.png", .z = 10, .x = 107, .y = 530, .scale = {.kx = 0.72f, .ky = 0.72f}, .hidden = true, .sprite = &V::milkJug},
    {.name = "milkJugPouring", .file = "ph1_milk-jug.png", .z = 4, .x = 320, .y = 556, .hidden = true, .sprite = &V::milkJugPouring},
    {.name = "milkStream", .file = "ph1_jugmilkani.png", .z = 4, .x = 408, .y = 421, .hidden = true, .sprite = &V::milkStream},
    {.name = "eggTool", .file = "ph1_toolegg1.png", .z = 4, .x = 682, .y = 497, .scale = {.kx = 0.77f, .ky = 0.77f}, .hidden = true, .sprite = &V::eggTool},
    {.name = "eggInHand", .file = "ph1_egguse.png", .z = 20, .at = RowAt::Parked, .anchor = {0.5f, 0}, .sprite = &V::eggInHand},
    {.name = "sugarBowl", .file = "ph1_toolsuger1.png", .z = 10, .x = 122, .y = 547, .scale = {.kx = 0.67f, .ky = 0.67f}, .hidden = true, .sprite = &V::sugarBowl},
    {.name = "sugarPour", .file = "ph1_usesuger2.png", .z = 4, .x = 232, .y = 476, .hidden = true, .sprite = &V::sugarPour},
    {.name = "sugarDust", .file = "sugar.plist", .parent = "sugarPour", .z = 4, .x = 148, .y = 36, .at = RowAt::Local, .kind = RowKind::Particles, .quiet = true, .system = &V::sugarDust},
    {.name = "butterJar", .file = "ph1_tooljar.png", .z = 10, .x = 121, .y = 533, .scale = {.kx = 0.55f, .ky = 0.55f}, .hidden = true, .sprite = &V::butterJar},
    {.name = "jarCap", .file = "ph1_jarcap.png", .parent = "butterJar", .z = 10, .at = RowAt::ParentCentre, .sprite = &V::jarCap},
    {.name = "butterKnife", .file = "ph1_jarknife.png", .z = 10, .x = 78, .y = 477, .scale = {.kx = 0.47f, .ky = 0.47f}, .hidden = true, .sprite = &V::butterKnife},
    {.name = "knifeButter", .file = "ph1_knifebutter.png", .z = 10, .at = RowAt::Parked, .opacity = 0, .sprite = &V::knifeButter},
    {.name = "pan", .file = "ph1_pan.png", .z = 10, .x = 84, .y = 503, .scale = {.kx = 0.45f, .ky = 0.45f}, .hidden = true, .sprite = &V::pan},
    {.name = "panRim", .file = "ph1_pan-front.png", .parent = "pan", .z = 12, .x = 154, .y = 117, .at = RowAt::Local, .sprite = &V::panRim},
    {.name = "panRimFront", .file = "ph1_pan-front.png", .z = 12, .x = 358, .y = 208, .scale = {.kx = 0.87f, .ky = 0.87f}, .hidden = true, .sprite = &V::panRimFront},
    {.name = "batterInPan", .file = "ph1_in-pan.png", .z = 10, .x = 355, .y = 234, .scale = {.kx = 0.84f, .ky = 0.84f}, .opacity = 0, .sprite = &V::batterInPan},
    {.name = "hintArrow", .file = "p3_common_Hint.png", .z = 200, .x = 106, .y = 371, .scale = {.kx = 0, .ky = 1}, .anchor = {1, 0.5f}, .sprite = &V::hintArrow},
};

/// How a tool sounds as it comes.
enum class ArrivalSound : uint8_t { None, EntryAndMove, EntryOnly };

/// One tool's arrival: it drops from (x0, 1500) to (x0, y1), waits 0.5 s, swings out to
/// (x2 + dx px, y2) growing to k × DS over t3, then settles at (x3, y3) at finalK × DS over t4.
struct ArrivalRow {
    // A pointer to member rather than a sprite, so the rows can be compile-time constants and are
    // resolved against a view in runArrival().
    Sprite* CakeMaker_View::*tool;
    // The x and y values are design coordinates, while dx is added after conversion and so does
    // not scale with the screen. Both t3 and t4 time only the scaling; the moves beside them take
    // a fixed 0.5 s.
    float x0, y1, x2, dx, y2, t3, k, x3, y3, t4;
    float finalK = 1;
    // Delays the movement only. The sound runs in a sequence of its own, so a row that starts late
    // needs a matching soundDelay, as kFlourBag has.
    float startDelay = 0;
    ArrivalSound sound = ArrivalSound::EntryAndMove;
    float soundDelay = 0;
};

// The flour bag and spoon are already built at this height in kNodes; the other tools are lifted
// to it when their arrival starts.
constexpr float kArrivalTop = 1500;

// Waits until 1 s, drops until 1.5 s, rests until 2 s, swings out until 2.5 s and settles at 3 s.
// The growth to 0.82 is done at 2.3 s, before the swing ends.
constexpr ArrivalRow kFlourBag{.tool = &V::flourBag, .x0 = 115, .y1 = 530, .x2 = 59, .dx = -30, .y2 = 390, .t3 = 0.3f, .k = 0.82f, .x3 = 78, .y3 = 289, .t4 = 0.3f, .startDelay = 1, .soundDelay = 1};
// Shares the bag's delays and durations so the two travel together, and stays silent because the
// bag's row already plays the sounds.
constexpr ArrivalRow kFlourSpoon{.tool = &V::flourSpoon, .x0 = 226, .y1 = 603, .x2 = 190, .dx = -30, .y2 = 483, .t3 = 0.3f, .k = 0.82f, .x3 = 256, .y3 = 405, .t4 = 0.3f, .startDelay = 1, .sound = ArrivalSound::None};
constexpr ArrivalRow kMilkJug{.tool = &V::milkJug, .x0 = 107, .y1 = 530, .x2 = 57, .dx = -30, .y2 = 380, .t3 = 0.3f, .k = 0.82f, .x3 = 86, .y3 = 267, .t4 = 0.3f};
// Stands on the right side, so its swing is mirrored: dx is positive and pushes it further right,
// where the left-hand tools use a negative or zero dx.
constexpr ArrivalRow kEggTool{.tool = &V::eggTool, .x0 = 682, .y1 = 497, .x2 = 733, .dx = 30, .y2 = 377, .t3 = 0.5f, .k = 0.77f, .x3 = 679, .y3 = 278, .t4 = 0.5f};
// With t3 at 0.6 s the growth outlasts the 0.5 s swing, and the settling waits for the longer of
// the two. The arrival therefore ends at 2.1 s instead of 2 s.
constexpr ArrivalRow kSugarBowl{.tool = &V::sugarBowl, .x0 = 122, .y1 = 547, .x2 = 53, .dx = -20, .y2 = 416, .t3 = 0.6f, .k = 0.87f, .x3 = 103, .y3 = 271, .t4 = 0.5f};
constexpr ArrivalRow kButterJar{.tool = &V::butterJar, .x0 = 121, .y1 = 533, .x2 = 45, .dx = -30, .y2 = 407, .t3 = 0.6f, .k = 0.65f, .x3 = 91, .y3 = 290, .t4 = 0.5f};
// Keeps the jar's t3 and t4 so that both tools settle at 2.1 s; the jar's row supplies the sound
// for the pair.
constexpr ArrivalRow kButterKnife{.tool = &V::butterKnife, .x0 = 78, .y1 = 477, .x2 = 63, .dx = -30, .y2 = 319, .t3 = 0.6f, .k = 0.57f, .x3 = 98, .y3 = 166, .t4 = 0.5f, .sound = ArrivalSound::None};
// Ends at the position and scale that kNodes gives panRimFront (358, 208 at 0.87), so the separate
// rim covers the pan exactly. Change them together. The sound waits 0.5 s and so starts as the
// drop ends.
constexpr ArrivalRow kPan{.tool = &V::pan, .x0 = 84, .y1 = 503, .x2 = 35, .dx = 0, .y2 = 342, .t3 = 0.3f, .k = 0.55f, .x3 = 358, .y3 = 208, .t4 = 0.3f, .finalK = 0.87f, .sound = ArrivalSound::EntryOnly, .soundDelay = 0.5f};

/// Where the hint arrow points when a tool has come; `flip` +1 points it the other way.
struct HintRow {
    // The value of flip multiplies the x scale, and the arrow is anchored at its right edge. With
    // +1 the picture lies to the left of (x, y); with -1 it is mirrored and lies to the right.
    float x, y, flip;
};
constexpr HintRow kMilkHint{118, 366, -1};
// The egg tool is on the right side, so the arrow lies on its left, towards the middle of the
// scene.
constexpr HintRow kEggHint{684, 351, +1};
constexpr HintRow kSugarHint{95, 372, -1};
constexpr HintRow kButterHint{95, 388, -1};

// Matches the end of the flour arrival: 1 s of delay plus 2 s of movement.
constexpr float kFirstHintDelay = 3;
constexpr float kHintGrow = 0.3f;
// The milk jug and egg tool take 2 s to arrive, so the arrow starts to grow just as they settle.
// The sugar and butter tools settle 0.1 s later.
constexpr float kHintFirstShow = 2;
constexpr float kHintHidden = 8;
constexpr float kHintShown = 5;
// Equals the length of kPan's movement, four steps of 0.5 s. If those timings change, this must
// follow, or the rim appears before the pan is in place or after it.
constexpr float kRimShowDelay = 2;
constexpr float kScoopDrop = 0.5f;
constexpr float kPulseStep = 0.3f;

// Starts one tool's arrival from its row. Earlier actions on the tool are left running, so calling
// it again during an arrival would have two sequences moving the same sprite.
void runArrival(CakeMaker_View& view, const ArrivalRow& row) {
    Sprite* tool = view.*row.tool;
    if (!tool) return;
    const auto ds = designScale();
    // The move to the top comes before the tool is shown; hidden tools are built at their drop
    // position, and would otherwise appear there first.
    tool->setPosition(designAt(row.x0, kArrivalTop));
    tool->setVisible(true);
    // A Spawn ends with its longest member, so each stage lasts the larger of 0.5 s and the row's
    // scaling time.
    tool->runAction(Sequence::create(
        DelayTime::create(row.startDelay), MoveTo::create(0.5f, designAt(row.x0, row.y1)), DelayTime::create(0.5f),
        Spawn::create(MoveTo::create(0.5f, designAt(row.x2, row.y2) + Vec2{row.dx, 0}),
                      ScaleTo::create(row.t3, row.k * ds.x, row.k * ds.y)),
        Spawn::create(MoveTo::create(0.5f, designAt(row.x3, row.y3)),
                      ScaleTo::create(row.t4, row.finalK * ds.x, row.finalK * ds.y))));
    // Sounds run as a second action beside the movement, which keeps their timing from lengthening
    // any stage of it.
    switch (row.sound) {
        case ArrivalSound::None: break;
        case ArrivalSound::EntryAndMove:
            tool->runAction(Sequence::create(DelayTime::create(row.soundDelay),
                                             SoundAction::create("Tool Entry.mp3", 0.75f, false),
                                             DelayTime::create(0.5f),
                                             SoundAction::create("tool move on table.mp3", 0.76f, false)));
            break;
        case ArrivalSound::EntryOnly:
            tool->runAction(Sequence::create(DelayTime::create(row.soundDelay),
                                             SoundAction::create("Tool Entry.mp3", 0.75f, false)));
            break;
    }
}

/// Points the hint arrow at a tool that has come: it grows in, then shows and hides in turn.
void pointHint(CakeMaker_View& view, const HintRow& row) {
    Sprite* arrow = view.hintArrow;
    if (!arrow) return;
    const auto ds = designScale();
    const float sx = row.flip * ds.x;
    arrow->setPosition(designAt(row.x, row.y));
    // Zero width hides the arrow at its new place until it grows. The y scale then runs from ds.y
    // to -ds.y, so the picture also turns over during that first growth.
    arrow->setScale(0, ds.y);
    // The arrow is shared by the tools, and the previous hint's endless loop would otherwise keep
    // scaling it alongside the new one.
    arrow->stopAllActions();
    // Shows the arrow early, since the loop below opens with its 8 s hidden wait.
    arrow->runAction(Sequence::create(DelayTime::create(kHintFirstShow), ScaleTo::create(kHintGrow, sx, -ds.y)));
    // The first round finds the arrow already grown at 2.3 s, so it stays in view until 13.3 s and
    // is gone at 13.6 s. From then on it is hidden for 8 s and fully shown for 5 s in turn. The
    // zero-length fades switch the opacity at once, while the scaling takes 0.3 s.
    arrow->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(kHintHidden), Spawn::create(ScaleTo::create(kHintGrow, sx, -ds.y), FadeIn::create(0)),
        DelayTime::create(kHintShown), Spawn::create(ScaleTo::create(kHintGrow, 0, -ds.y), FadeOut::create(0)))));
}

}  // namespace

void CakeMaker_View::beforeBackground() {
    particles = addOwnLayer<ParticleSetup>(100, "particles");
}

bool CakeMaker_View::buildScene() {
    initGirlReactions(this, cakeparty::kBatterGirlRules);
    createBatterGirl();
    cakeparty::buildNodes(*this, kNodes);
    // Every step below relies on its nodes; a tree that came out short fails the scene.
    if (!cakeparty::allBuilt(*this, kNodes)) return false;
    // Only the flour tools arrive with the scene; the others wait for their own ToolNCome() or
    // PanCome() call.
    runArrival(*this, kFlourBag);
    runArrival(*this, kFlourSpoon);
    if (hintArrow) {
        const auto ds = designScale();
        // The arrow's position and zero width come from its kNodes row, so growing the scale is
        // enough here. This first hint does not loop: it stays in view until something else
        // changes it, such as the stopAllActions() and new scale in pointHint().
        hintArrow->runAction(
            Sequence::create(DelayTime::create(kFirstHintDelay), ScaleTo::create(kHintGrow, -ds.x, -ds.y)));
    }
    return true;
}

// --- Arrivals -------------------------------------------------------------------------

void CakeMaker_View::arrivalStarted() {
    // Touch comes back as the arrival begins, not when it ends, so touch handling has to allow for
    // a tool that is still moving for about 2 s.
    EnableTouch();
    scheduleSadReminder();
}

void CakeMaker_View::Tool2Come() {
    arrivalStarted();
    runArrival(*this, kMilkJug);
    pointHint(*this, kMilkHint);
}

void CakeMaker_View::Tool3Come() {
    arrivalStarted();
    runArrival(*this, kEggTool);
    pointHint(*this, kEggHint);
}

void CakeMaker_View::Tool4Come() {
    arrivalStarted();
    runArrival(*this, kSugarBowl);
    pointHint(*this, kSugarHint);
}

void CakeMaker_View::Tool5Come() {
    arrivalStarted();
    runArrival(*this, kButterJar);
    // Two tools arrive for this step but share one hint, placed by kButterHint.
    runArrival(*this, kButterKnife);
    pointHint(*this, kButterHint);
}

void CakeMaker_View::scoop_come() {
    arrivalStarted();
    // Checked after arrivalStarted(), so touch and the reminder are set up even when there is no
    // scoop to drop.
    if (!scoop) return;
    // The scoop is built transparent rather than hidden, so it is revealed through its opacity and
    // not with setVisible() as in runArrival().
    scoop->setOpacity(255);
    scoop->setPosition(designAt(450, kArrivalTop));
    // The ease carries the scoop slightly past its target and back. The target repeats the scoop's
    // kNodes position, so the two should be kept equal.
    scoop->runAction(EaseBackOut::create(MoveTo::create(kScoopDrop, designAt(450, 440))));
    scoop->runAction(Sequence::create(DelayTime::create(0), SoundAction::create("Tool Entry.mp3", 0.75f, false)));
}

void CakeMaker_View::PanCome() {
    arrivalStarted();
    runArrival(*this, kPan);
    // The batter in the pan has the pan's z-order of 10 and is created later, so it draws over the
    // pan and the rim attached to it. This separate rim at 12 covers the batter's front edge, and
    // stays hidden until the moving pan has reached it.
    if (panRimFront) panRimFront->runAction(Sequence::create(DelayTime::create(kRimShowDelay), Show::create()));
}

void CakeMaker_View::View_Complete() {
    if (!nextButton) return;
    // Uses the average design scale for both axes, so the button keeps its proportions while it
    // pulses.
    const float s = designScale().avg;
    // One pulse takes 0.6 s, down to 0.9 of the scale and back. The loop has no end of its own,
    // and a second call would add another loop on the same button.
    nextButton->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(kPulseStep, 0.9f * s), ScaleTo::create(kPulseStep, s))));
}
