// The batter scene's drops: a tool let go over the bowl pours its ingredient in (each with
// its animation, sounds, particles and the girl's celebration), anywhere else it goes back.
#include "engine/core/actions.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/phases/cake_maker_view.h"
#include "game/toolkit/image_change_action.h"
#include "game/toolkit/local_zorder_action.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;
using cakeparty::kParkedAt;

namespace {

std::shared_ptr<SoundAction> sound(const char* file, float seconds, bool loop = false) {
    return SoundAction::create(file, seconds, loop);
}

/// Hops in place `times` times, each hop `seconds` long and `height` design points high.
std::shared_ptr<Repeat> hops(int times, float seconds, float height) {
    // A hop has no sideways or lasting movement, so the node ends exactly where it started. The
    // whole action takes `times` * `seconds`: hops(3, 0.5f, 30) fills 1.5 s, a figure the pours
    // below count on when they line up with other actions.
    return Repeat::create(JumpBy::create(seconds, {0, 0}, height * designScale().y, 1), times);
}

/// Where a tool goes back to when it is let go away from the bowl.
struct ReturnRow {
    Vec2 rest;                    ///< design points
    const char* picture = nullptr;  ///< shown again once it is back
};
// No picture here or for the knife, because pickUp leaves their textures alone; the jug and the
// sugar bowl are switched to shadowless pictures and need theirs restored.
constexpr ReturnRow kFlourBack{{256, 405}};
constexpr ReturnRow kMilkBack{{86, 267}, "ph1_tooljug.png"};
constexpr ReturnRow kSugarBack{{103, 271}, "ph1_toolsuger1.png"};
constexpr ReturnRow kKnifeBack{{98, 166}};
// Shared by the knife and the butter on it, which are moved by separate actions and must arrive
// together.
constexpr float kReturnSeconds = 0.5f;

}  // namespace

// Runs at the end of a touch and settles whichever tool is held. At most one of these states can
// be 1, since a step can only start once the earlier ones are done. Stirring has no branch:
// lifting the finger leaves stirState at 1 and keeps the count reached so far.
void CakeMaker_View::dropHeld() {
    const Rect drop = dropRect();
    const auto ds = designScale();
    auto meets = [&](const Node* n) { return n->getBoundingBox().intersectsRect(drop); };
    if (flourState == 1) {
        if (!meets(flourSpoon)) return returnHeld();
        pourStarted();
        pourFlour();
    } else if (milkState == 1) {
        if (!meets(milkJug)) return returnHeld();
        pourStarted();
        pourMilk();
    } else if (eggState == 1) {
        if (!meets(eggInHand)) return returnHeld();
        pourStarted();
        // Both eggs come from the same carton and share eggState, so firstEggDone tells which one
        // is being poured.
        firstEggDone ? pourSecondEgg() : pourFirstEgg();
    } else if (sugarState == 1) {
        if (!meets(sugarBowl)) return returnHeld();
        pourStarted();
        pourSugar();
    } else if (knifeState == 1) {
        // The knife pours by the box at its blade tip, dipped in the jar or not.
        const Vec2 k = butterKnife->getPosition();
        // With a design scale of 1 and the knife at (500, 300), the tip box spans x 440 to 500 and
        // y 400 to 460, which meets the drop area; the handle's position plays no part.
        const Rect tip{k.x - 60 * ds.x, k.y + 100 * ds.y, 60 * ds.x, 60 * ds.y};
        if (!tip.intersectsRect(drop)) return returnHeld();
        pourStarted();
        pourButter();
    } else if (bowlState == 1) {
        // The bowl's own box stays where the bowl stands, since dragging moves its layer.
        if (!meets(bowlFront)) return returnHeld();
        pourStarted();
        pourBowl();
    }
}

// Must run before the pour itself, because the first egg starts a new action on the arrow that a
// later stopAllActions would cancel.
void CakeMaker_View::pourStarted() {
    DisableTouch();  // the next arrival switches it on again
    hintArrow->stopAllActions();
    // sceneTouchEnded has just made the arrow visible again, so it is hidden through its scale
    // instead.
    hintArrow->setScale(0);
}

void CakeMaker_View::pourFlour() {
    // State and done flag change at once, not at the end of the animation; the disabled touch is
    // what keeps the next step from starting early.
    flourState = 2;
    flourDone = 1;
    // The dragged spoon vanishes and pourSpoon, a separate sprite, plays the pouring from a fixed
    // place, wherever the tool was let go.
    flourSpoon->setVisible(false);
    flourDust->resetSystem();
    // Tilting, three hops, straightening and leaving take 0.2 + 1.5 + 0.2 + 0.5 = 2.4 s, and only
    // then does the milk arrive and touch come back.
    pourSpoon->runAction(Sequence::create(
        Show::create(), LocalZOrderAction::create(4), MoveTo::create(0, designAt(554, 456)), RotateTo::create(0.2f, -20),
        hops(3, 0.5f, 30), RotateTo::create(0.2f, 0), MoveTo::create(0.5f, designAt(1500, 456)),
        CallFunc::create([this] { Tool2Come(); })));
    flourBag->runAction(Sequence::create(DelayTime::create(2), MoveTo::create(0.5f, designAt(-1500, 289))));
    // A second action on the same node, so the sounds run alongside the bag's exit instead of
    // after it.
    flourBag->runAction(Sequence::create(sound("Flour Pour in Bowl.mp3", 2.5f, true), sound("Awesome.mp3", 2)));
    pourSpoonFlour->runAction(FadeOut::create(1.5f));
    flourInBowl->runAction(FadeIn::create(1.5f));
    // The delay equals the fade of the flour, so the girl celebrates when the bowl shows it fully.
    // The other ingredients follow the same pattern.
    celebrate(designAt(390, 310), 1.5f);
}

void CakeMaker_View::pourMilk() {
    milkState = 2;
    milkDone = 1;
    const auto ds = designScale();
    // Read before the jug jumps to the pouring place, since the exit is measured from where it was
    // let go: dropped at design x 450, it leaves for x -550 at the same height.
    const Vec2 from = milkJug->getPosition();
    // The jug tips for 0.5 s, is hidden until 2.5 s while the pouring sprites stand in for it,
    // then straightens and leaves. The milk step ends after 3.5 s in all.
    milkJug->runAction(Sequence::create(
        MoveTo::create(0, milkJugPouring->getPosition()), RotateTo::create(0.5f, 50), Hide::create(),
        DelayTime::create(2), Show::create(), RotateTo::create(0.5f, 0),
        MoveTo::create(0.5f, {from.x - 1000 * ds.x, from.y}), CallFunc::create([this] { Tool3Come(); })));
    for (Sprite* n : {milkJugPouring, milkStream}) {
        // Shown from 0.5 s to 2.5 s, exactly while the jug is hidden. Changing one of these times
        // without the other would show two jugs or none.
        n->runAction(Sequence::create(DelayTime::create(0.5f), Show::create(), DelayTime::create(2), Hide::create()));
    }
    milkJug->runAction(Sequence::create(DelayTime::create(0.5f), sound("Milk pour.mp3", 1.85f, true),
                                        sound("Brilliant.mp3", 2.5f)));
    milkInBowl->runAction(FadeIn::create(2));
    celebrate(designAt(390, 310), 2);
}

void CakeMaker_View::pourFirstEgg() {
    // With eggState back at 0 the carton can be touched again, while eggsDone stays 0 and keeps
    // the sugar step locked until the second egg is in.
    firstEggDone = 1;
    eggState = 0;
    const auto ds = designScale();
    // No tool arrives for the second egg, so the egg itself gives touch back.
    eggInHand->runAction(Sequence::create(
        ImageChangeAction::create("ph1_eggopen.png", 0.2f), MoveTo::create(0, designAt(351, 398)), DelayTime::create(1),
        Place::create(kParkedAt), ImageChangeAction::create("ph1_egguse.png", 0),
        CallFunc::create([this] { EnableTouch(); })));
    hintArrow->runAction(Sequence::create(Hide::create(), DelayTime::create(1.2f), Show::create()));
    eggInBowl1->setPosition(designAt(351, 448));
    eggInBowl1->setScale(0);
    // The zero-length fade makes the egg opaque at once; it then grows from nothing while it falls
    // from y 448 to y 302 within the same second.
    eggInBowl1->runAction(
        Spawn::create(FadeIn::create(0), ScaleTo::create(1, ds.x, ds.y), MoveTo::create(1, designAt(347, 302))));
    eggInHand->runAction(Sequence::create(sound("Egg Crack.mp3", 0.8f, true),
                                          sound("Egg Yolk Fall in Bowl.mp3", 0.58f, true),
                                          sound("Good Job.mp3", 2.5f)));
    celebrate(designAt(347, 302), 1);
}

void CakeMaker_View::pourSecondEgg() {
    // Only now is the egg step closed and the sugar step unlocked. The egg in hand is parked
    // without getting its whole picture back, as no third egg is taken.
    eggState = 2;
    eggsDone = 1;
    const auto ds = designScale();
    eggInHand->runAction(Sequence::create(ImageChangeAction::create("ph1_eggopen.png", 0.2f),
                                          MoveTo::create(0, designAt(464, 371)), DelayTime::create(1),
                                          Place::create(kParkedAt)));
    eggInBowl2->setPosition(designAt(464, 421));
    eggInBowl2->setScale(0);
    eggInBowl2->runAction(
        Spawn::create(FadeIn::create(0), ScaleTo::create(1, ds.x, ds.y), MoveTo::create(1, designAt(466, 291))));
    // The carton waits for the egg to land, then slides out to the right; its last action brings
    // the sugar 1.5 s after the drop.
    eggTool->runAction(Sequence::create(DelayTime::create(1), MoveTo::create(0.5f, designAt(1500, 278)),
                                        CallFunc::create([this] { Tool4Come(); })));
    eggInHand->runAction(Sequence::create(sound("Egg Crack.mp3", 0.8f, true),
                                          sound("Egg Yolk Fall in Bowl.mp3", 0.58f, true),
                                          sound("Going Great.mp3", 2)));
    celebrate(designAt(466, 291), 1);
}

void CakeMaker_View::pourSugar() {
    sugarState = 2;
    sugarDone = 1;
    const auto ds = designScale();
    const Vec2 from = sugarBowl->getPosition();
    // The bowl is hidden from 0.5 s to 1.7 s, and the next tool comes after 2.7 s.
    sugarBowl->runAction(Sequence::create(
        MoveTo::create(0, sugarPour->getPosition()), RotateTo::create(0.5f, 50), Hide::create(),
        DelayTime::create(1.2f), Show::create(), RotateTo::create(0.5f, 0),
        MoveTo::create(0.5f, {from.x - 1000 * ds.x, from.y}), CallFunc::create([this] { Tool5Come(); })));
    // Four hops of 0.3 s make 1.2 s, the same time the sugar bowl stays hidden, so this sprite
    // leaves just as the bowl returns.
    sugarPour->runAction(Sequence::create(DelayTime::create(0.5f), Show::create(), hops(4, 0.3f, 30), Hide::create()));
    sugarDust->resetSystem();
    sugarBowl->runAction(Sequence::create(DelayTime::create(0.6f), sound("sugar pour.mp3", 0.6f, true),
                                          sound("Awesome.mp3", 2)));
    sugarInBowl->runAction(FadeIn::create(1.8f));
    celebrate(sugarInBowl->getPosition(), 1.8f);
}

void CakeMaker_View::pourButter() {
    knifeState = 2;
    butterDone = 1;
    // The knife hops for 0.8 s, rests 0.3 s and leaves in 0.5 s, so the scoop is called after 1.6
    // s.
    butterKnife->runAction(Sequence::create(MoveTo::create(0, designAt(421, 239)), hops(4, 0.2f, 10), DelayTime::create(0.3f),
                                            MoveTo::create(0.5f, designAt(-1500, 139)),
                                            CallFunc::create([this] { scoop_come(); })));
    butterJar->runAction(Sequence::create(DelayTime::create(1.3f), MoveTo::create(0.5f, designAt(-1500, 166))));
    // The butter is moved by its own action, not by the knife's. It stays at the bowl when the
    // knife leaves and fades out over the same 1.3 s in which butterInBowl fades in.
    knifeButter->runAction(Sequence::create(MoveTo::create(0, designAt(377, 315)), FadeOut::create(1.3f)));
    butterKnife->runAction(Sequence::create(sound("Butter put in bowl.mp3", 0.52f, true), sound("Brilliant.mp3", 2.5f)));
    butterInBowl->runAction(FadeIn::create(1.3f));
    celebrate(butterInBowl->getPosition(), 1.3f);
}

void CakeMaker_View::pourBowl() {
    bowlState = 2;
    const auto ds = designScale();
    const Vec2 bowlFrom = bowlLayer->getPosition();
    // The bowl reaches the pan after 0.5 s and is tipped at 0.8 s, the moment the mixture starts
    // to slide. It stays tipped until 2.9 s and is gone at 3.4 s.
    bowlLayer->runAction(Sequence::create(MoveTo::create(0.5f, designAt(100, 80)), RotateTo::create(0.3f, -40),
                                          DelayTime::create(2.1f),
                                          MoveTo::create(0.5f, {bowlFrom.x + 1500 * ds.x, bowlFrom.y})));
    // The mixture slides out of the tipped bowl (it moves inside the bowl's own space).
    const Vec2 mix = batterMix->getPosition();
    batterMix->runAction(Sequence::create(
        DelayTime::create(0.8f),
        Spawn::create(LocalZOrderAction::create(5), MoveTo::create(0.3f, {mix.x - 420 * ds.x, mix.y})),
        Spawn::create(ScaleTo::create(1, 0.5f * ds.x, 0.5f * ds.y),
                      MoveTo::create(0.5f, {mix.x - 420 * ds.x, mix.y - 50 * ds.y})),
        FadeOut::create(1)));
    // The mixture has slid and shrunk by 0.8 + 0.3 + 1 = 2.1 s, when this fade begins, so the two
    // blend for one second. At 3.6 s the batter moves along with the pan.
    batterInPan->runAction(Sequence::create(
        DelayTime::create(2.1f), FadeIn::create(1), DelayTime::create(0.5f),
        Spawn::create(MoveTo::create(0.5f, designAt(403, 233)), ScaleTo::create(0.3f, ds.x, ds.y))));
    // Builds a fresh sequence on each call, so that the pan and its front rim run separate actions
    // with the same timing.
    auto panSlide = [&] {
        return Sequence::create(DelayTime::create(3.6f), Spawn::create(MoveTo::create(0.5f, designAt(406, 204)),
                                                                        ScaleTo::create(0.3f, ds.x, ds.y)));
    };
    pan->runAction(panSlide());
    // No arrival follows the bowl, so the end of the slide, at 4.1 s, gives touch back here before
    // the scene is completed.
    panRimFront->runAction(Sequence::create(panSlide(), CallFunc::create([this] {
                                                EnableTouch();
                                                View_Complete();
                                            })));
    nextButton->runAction(Sequence::create(DelayTime::create(4.1f), ScaleTo::create(0.2f, ds.avg)));
    batterMix->runAction(Sequence::create(DelayTime::create(0.9f), sound("mixture pour.mp3", 1.05f, true),
                                          sound("Good Job.mp3", 2)));
    celebrate(batterInPan->getPosition(), 2);
}

// Undoes a pick-up. The state returns to 0 at once, but sceneTouchBegan ignores a tool with a
// running action, so it cannot be grabbed again on its way back.
void CakeMaker_View::returnHeld() {
    auto goBack = [](Sprite* tool, const ReturnRow& row) {
        auto move = MoveTo::create(kReturnSeconds, designAt(row.rest.x, row.rest.y));
        if (row.picture) {
            // The picture changes after the move, so the shadow appears only when the tool is
            // standing again.
            tool->runAction(Sequence::create(move, ImageChangeAction::create(row.picture, 0)));
        } else {
            tool->runAction(move);
        }
    };
    if (flourState == 1) {
        flourState = 0;
        goBack(flourSpoon, kFlourBack);
    } else if (milkState == 1) {
        milkState = 0;
        goBack(milkJug, kMilkBack);
    } else if (eggState == 1) {
        eggState = 0;
        // Puts the egg back into the carton: pickUp showed one picture further, toolegg2 for the
        // first egg and toolegg3 for the second.
        eggTool->setTexture(firstEggDone ? "ph1_toolegg2.png" : "ph1_toolegg1.png");
        eggInHand->setPosition(kParkedAt);
    } else if (sugarState == 1) {
        sugarState = 0;
        goBack(sugarBowl, kSugarBack);
    } else if (knifeState == 1) {
        knifeState = 0;
        goBack(butterKnife, kKnifeBack);  // it keeps its turn
        if (knifeButter->getOpacity() == 255) {
            // Keeps the blade offset of (-60, 100) used while dragging, which puts the butter at
            // (38, 266) beside a knife at (98, 166).
            knifeButter->runAction(MoveTo::create(kReturnSeconds, designAt(kKnifeBack.rest.x - 60, kKnifeBack.rest.y + 100)));
        }
    } else if (bowlState == 1) {
        bowlState = 0;
        bowlLayer->setPosition(0, 0);  // its raised z-order and shrink stay
    }
}
