// The batter scene's touches: picking up the next tool, dragging it, and stirring.
#include "engine/core/actions.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/phases/cake_maker_view.h"
#include "game/toolkit/image_change_action.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designScale;

namespace {

using V = CakeMaker_View;

/// One step: the tool touched to start it, its state, its done flag (null: the state reaching
/// 2 is the done mark), its instruction voice, and whether it is hit in the bowl layer's space.
struct StepRow {
    // Pointers to members rather than to sprites, so one constant table serves whichever scene
    // object it is applied to.
    Sprite* V::*tool;
    int V::*state;
    // The eggs show why a separate flag is needed: their state drops back to 0 after the first
    // egg, although the step is not finished.
    int V::*done;
    const char* voice;
    bool inBowlLayer = false;
};

// Rows must stay in the order of the Step enum. The row index is cast to a Step, selects the
// voice, and decides which steps have to be done before.
constexpr StepRow kSteps[V::kStepCount] = {
    {.tool = &V::flourSpoon, .state = &V::flourState, .done = &V::flourDone, .voice = "Add the floor.mp3"},
    {.tool = &V::milkJug, .state = &V::milkState, .done = &V::milkDone, .voice = "Milk.mp3"},
    {.tool = &V::eggTool, .state = &V::eggState, .done = &V::eggsDone, .voice = "Add some eggs.mp3"},
    {.tool = &V::sugarBowl, .state = &V::sugarState, .done = &V::sugarDone, .voice = "Add some sugar.mp3"},
    {.tool = &V::butterKnife, .state = &V::knifeState, .done = &V::butterDone,
     .voice = "Add some butter to make it smooth.mp3"},
    {.tool = &V::scoop, .state = &V::stirState, .done = nullptr, .voice = "Stear it well.mp3", .inBowlLayer = true},
    {.tool = &V::bowlFront, .state = &V::bowlState, .done = nullptr, .voice = "Shift it into backing container.mp3",
     .inBowlLayer = true},
};

/// A stage of the mixture, reached when the old count equals `n`.
struct MixStage {
    // Compared with the count before it is raised, so 12 is met on the thirteenth counted move.
    int n;
    const char* picture;
    Sprite* V::*fades;
    // Needed for the eggs, which lie in the bowl as two sprites but are mixed in at one stage.
    Sprite* V::*alsoFades = nullptr;
};

constexpr MixStage kMixStages[] = {
    {.n = 12, .picture = "ph1_bowlmixitem1.png", .fades = &V::flourInBowl},
    {.n = 32, .picture = "ph1_bowlmixitem2.png", .fades = &V::milkInBowl},
    {.n = 52, .picture = "ph1_bowlmixitem3.png", .fades = &V::eggInBowl1, .alsoFades = &V::eggInBowl2},
    {.n = 72, .picture = "ph1_bowlmixitem4.png", .fades = &V::sugarInBowl},
    {.n = 92, .picture = "ph1_bowlmixitem5.png", .fades = &V::butterInBowl},
};
// These two must match the first and last rows above: the first makes the mixture visible, the
// last ends the stirring. A changed row without its constant would break that.
constexpr int kFirstStage = 12;
constexpr int kLastStage = 92;

/// Counted stirring area, design points.
constexpr float kStirMinX = 318, kStirMaxX = 581, kStirMinY = 381, kStirMaxY = 485;

constexpr float kFade = 0.3f;
constexpr float kPictureSwap = 0.2f;
constexpr float kPulseStep = 0.3f;
constexpr float kCapStep = 0.3f;

/// A design offset in window points.
Vec2 offset(float x, float y) {
    const auto ds = designScale();
    return {x * ds.x, y * ds.y};
}

// Covers a tool that is still pulsing or sliding home; touching it then would start a second
// action over the first.
bool busy(const Node* n) { return n->getNumberOfRunningActions() > 0; }

}  // namespace

bool CakeMaker_View::touchBeforePopup(Vec2) {
    girlTouchBegan();  // every touch puts off the girl's sad reminder
    return false;
}

// The flag belongs to the step, not to the tool's sprite, so taking the second egg, or a tool that
// was put back, is silent.
bool CakeMaker_View::playVoiceOnce(Step step) {
    if (!voiceFlags[step]) return false;
    voiceFlags[step] = 0;
    cakeparty::playEffect(kSteps[step].voice);
    return true;
}

// Takes the first step whose tool is idle, lies under the finger and has every earlier step done.
// Returns false when nothing was picked up, also when pickUp itself refuses.
bool CakeMaker_View::sceneTouchBegan(Vec2 world) {
    const Vec2 inScene = convertToNodeSpace(world);
    // The scoop and the bowl are tested in the bowl layer's space, so the hit still fits after
    // that layer has been moved and shrunk.
    const Vec2 inBowl = bowlLayer->convertToNodeSpace(world);
    for (int s = 0; s < kStepCount; ++s) {
        const StepRow& row = kSteps[s];
        Sprite* tool = this->*row.tool;
        if (this->*row.state != 0 || busy(tool)) continue;
        if (!tool->getBoundingBox().containsPoint(row.inBowlLayer ? inBowl : inScene)) continue;
        bool earlierDone = true;
        for (int e = 0; e < s; ++e) {
            const StepRow& earlier = kSteps[e];
            // For sugar this asks for flourDone, milkDone and eggsDone; for the bowl it also asks
            // for stirState to be 2, as stirring has no flag of its own.
            earlierDone = earlierDone && (earlier.done ? this->*earlier.done != 0 : this->*earlier.state == 2);
        }
        if (!earlierDone) continue;
        if (pickUp(Step(s), inScene)) return true;
    }
    return false;
}

// The arrow and both buttons are hidden only while the tool is held; sceneTouchEnded shows them
// again, whether the tool is poured or put back.
void CakeMaker_View::pickUpCommon(Step step, Sprite* tool) {
    playVoiceOnce(step);
    hintArrow->setVisible(false);
    TapButtonSound();
    const float s = designScale().avg;
    // Dips to nine tenths and returns to the normal scale in 0.6 s. The tool counts as busy during
    // that time, even if it is let go sooner.
    tool->runAction(Sequence::create(ScaleTo::create(kPulseStep, 0.9f * s), ScaleTo::create(kPulseStep, s)));
    nextButton->setVisible(false);
    homeButton->setVisible(false);
}

bool CakeMaker_View::pickUp(Step step, Vec2 p) {
    switch (step) {
        case Flour:
            pickUpCommon(step, flourSpoon);
            flourState = 1;
            flourSpoon->setPosition(p);
            return true;
        case Milk:
            pickUpCommon(step, milkJug);
            milkState = 1;
            milkJug->setTexture("ph1_tooljug_withoutshadow.png");
            // The jug is held 100 design points above the finger. sceneTouchMoved uses the same
            // offset, and the two must agree or the tool jumps on the first move. The sugar bowl
            // and the knife follow the same rule.
            milkJug->setPosition(p + offset(0, 100));
            return true;
        case Egg:
            pickUpCommon(step, eggTool);
            eggState = 1;
            // The carton loses an egg in its picture at the moment the egg appears under the
            // finger.
            eggTool->setTexture(firstEggDone ? "ph1_toolegg3.png" : "ph1_toolegg2.png");
            eggInHand->setPosition(p);
            return true;
        case Sugar:
            pickUpCommon(step, sugarBowl);
            sugarState = 1;
            sugarBowl->setTexture("ph1_toolsuger1withoutshadow.png");
            sugarBowl->setPosition(p + offset(0, 100));
            return true;
        case Butter: {
            pickUpCommon(step, butterKnife);
            knifeState = 1;
            butterKnife->setPosition(p + offset(-55, 70));
            butterKnife->setRotation(36);
            // Full opacity means the knife was dipped earlier and put back unpoured, so the butter
            // is carried along again.
            if (knifeButter->getOpacity() == 255) {
                knifeButter->setPosition(butterKnife->getPosition() + offset(-60, 100));
            } else if (knifeButter->getOpacity() == 0 && !capRemoved) {
                // The lid flies off the first time the knife is taken up.
                capRemoved = 1;
                const Size jar = butterJar->getContentSize();
                // The targets are built from the jar's content size: the lid rises above the
                // middle, waits, then flies off to the left, 0.3 s for each part.
                jarCap->runAction(Sequence::create(
                    MoveTo::create(kCapStep, {jar.width / 2, jar.height / 2 + 100}), DelayTime::create(kCapStep),
                    MoveTo::create(kCapStep, {jar.width / 2 - 1500, jar.height / 6})));
            }
            return true;
        }
        case Stir: {
            playVoiceOnce(step);
            TapButtonSound();
            const float s = designScale().avg;
            scoop->runAction(Sequence::create(ScaleTo::create(kPulseStep, 0.9f * s), ScaleTo::create(kPulseStep, s)));
            nextButton->setVisible(false);
            homeButton->setVisible(false);
            scoop->setTexture("ph1_svoop2.png");
            // Stays 1 across touches until finishMixing sets it to 2; unlike the other tools, the
            // scoop is not sent back when let go.
            stirState = 1;
            return true;
        }
        case Bowl:
            // Refuses while the bowl is still shrinking aside or the pan is moving, because
            // dragging would fight with those actions.
            if (busy(bowlLayer) || busy(pan) || stirState != 2) return false;
            playVoiceOnce(step);
            TapButtonSound();
            nextButton->setVisible(false);
            homeButton->setVisible(false);
            bowlFront->setTexture("ph1_bowlfront_withoutshadow.png");
            bowlLayer->setLocalZOrder(13);
            // Moves the whole layer so the bowl goes with everything in it. At scale 1 a finger at
            // (500, 400) puts the layer's origin at (120, 170).
            bowlLayer->setPosition(p + offset(-380, -230));
            bowlState = 1;
            return true;
        case kStepCount: break;
    }
    return false;
}

void CakeMaker_View::sceneTouchMoved(Vec2 world) {
    const Vec2 p = convertToNodeSpace(world);
    if (flourState == 1) {
        flourSpoon->setPosition(p);
    } else if (milkState == 1) {
        milkJug->setPosition(p + offset(0, 100));
    } else if (eggState == 1) {
        eggInHand->setPosition(p + Vec2{0, static_cast<float>(I5_Width)});
    } else if (sugarState == 1) {
        sugarBowl->setPosition(p + offset(0, 100));
    } else if (knifeState == 1) {
        butterKnife->setPosition(p + offset(-55, 70));
        // The butter end of the knife as a 100 by 100 box. At scale 1 a finger at (200, 200) puts
        // the knife at (145, 270) and this box at (85, 370), which overlaps a jar mouth at (103,
        // 356).
        const Vec2 tipAt = butterKnife->getPosition() + offset(-60, 100);
        const Vec2 tipSize = offset(100, 100);
        const Rect tip{tipAt.x, tipAt.y, tipSize.x, tipSize.y};
        const Vec2 mouthAt = designPoint(103, 356);
        const Rect mouth{mouthAt.x, mouthAt.y, tipSize.x, tipSize.y};
        // Starts the fade once: without the busy test, a move arriving before the opacity has
        // changed would start another.
        if (tip.intersectsRect(mouth) && knifeButter->getOpacity() == 0 && !busy(knifeButter)) {
            knifeButter->setPosition(tipAt);
            knifeButter->runAction(FadeIn::create(kFade));
        }
        // The butter follows the blade only when fully opaque; during the fade it stays where it
        // formed.
        if (knifeButter->getOpacity() == 255) knifeButter->setPosition(tipAt);
    } else if (stirState == 1) {
        stir(world);
    } else if (bowlState == 1) {
        bowlLayer->setPosition(p + offset(-380, -230));
    }
}

// Counts only moves inside the stirring area with the scoop touching the mixture. At scale 1,
// (450, 430) passes, while (450, 500) returns before the scoop is even moved.
void CakeMaker_View::stir(Vec2 world) {
    const auto ds = designScale();
    const Vec2 p = convertToNodeSpace(world);
    if (p.x < kStirMinX * ds.x || p.x > kStirMaxX * ds.x || p.y < kStirMinY * ds.y || p.y > kStirMaxY * ds.y) return;
    scoop->setPosition(bowlLayer->convertToNodeSpace(world));
    if (!scoop->getBoundingBox().intersectsRect(batterMix->getBoundingBox())) return;
    // Counts moves, not time or distance. As the count only rises, each stage is reached once, and
    // 93 counted moves finish the batter.
    const int n = stirCount++;
    for (const MixStage& stage : kMixStages) {
        if (stage.n != n) continue;
        // Only the first stage fades the mixture in; later ones just exchange its picture while
        // the matching ingredient fades out.
        if (n == kFirstStage) batterMix->runAction(FadeIn::create(kFade));
        if (n == kLastStage) {
            // The pan is called after the picture has changed; its arrival switches on the touch
            // that finishMixing turns off.
            batterMix->runAction(Sequence::create(ImageChangeAction::create(stage.picture, kPictureSwap),
                                                  CallFunc::create([this] { PanCome(); })));
        } else {
            batterMix->runAction(ImageChangeAction::create(stage.picture, kPictureSwap));
        }
        (this->*stage.fades)->runAction(FadeOut::create(kFade));
        if (stage.alsoFades) (this->*stage.alsoFades)->runAction(FadeOut::create(kFade));
        if (n == kLastStage) finishMixing();
    }
}

void CakeMaker_View::finishMixing() {
    const auto ds = designScale();
    // Stops further moves from reaching stir and unlocks the bowl step.
    stirState = 2;
    DisableTouch();
    nextButton->setVisible(true);
    homeButton->setVisible(true);
    const Vec2 s = scoop->getPosition();
    scoop->runAction(MoveTo::create(0.5f, {s.x - 2500 * ds.x, s.y}));
    celebrate(batterMix->getPosition(), 0.3f);
    // The bowl shrinks aside to make room for the pan.
    const Vec2 b = bowlLayer->getPosition();
    // Takes 0.6 s with its delay, and pickUp will not hand over the bowl until it has ended.
    bowlLayer->runAction(Sequence::create(
        DelayTime::create(0.3f), Spawn::create(ScaleTo::create(0.3f, 0.65f), MoveTo::create(0.3f, {b.x + 200, b.y - 45}))));
}

// Shows the controls before dropHeld, so a pour that follows can still hide the arrow for its own
// duration.
void CakeMaker_View::sceneTouchEnded(Vec2) {
    hintArrow->setVisible(true);
    nextButton->setVisible(true);
    homeButton->setVisible(true);
    girlTouchEnded();
    dropHeld();
}
