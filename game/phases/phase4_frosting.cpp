// The frosting half: the cream pass, the scratch-off canvas, the cover dots, the colour
// panel and the reset that brings the shape chooser back.
#include <cmath>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/io/random.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/phases/node_table.h"
#include "game/phases/phase3_phase4.h"
#include "game/toolkit/image_change_action.h"
#include "game/toolkit/item_panel_rows.h"
#include "game/toolkit/particle_setup.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;
using cakeparty::kParkedAt;
using cakeparty::kScaleB;
using cakeparty::NodeRow;
using cakeparty::RowAt;
using cakeparty::ScaleSpec;

namespace {

using V = phase3_phase4;

// The brush lies at z -10000, far behind the background at z 0, because spreadAlong moves it over
// the stage to read its bounding box while its only mark belongs in the canvas. The blob's pxX and
// pxY are the same 500 and 1500 that blobParked adds, so the two must change together.
constexpr NodeRow<V> kFrostingNodes[] = {
    {.name = "creamKnife", .file = "p4_knife.png", .z = 200, .x = 850, .y = 1200, .rotation = 80, .sprite = &V::creamKnife},
    {.name = "eraseBrush", .file = "p3White_Dot.png", .z = -10000, .at = RowAt::Parked, .scale = {.kx = 3.5f, .ky = 3},
     .sprite = &V::eraseBrush},
    {.name = "plainCake", .file = "p4_cake.png", .z = 10, .x = 397, .y = 529, .tallY = V::kCakeTallY, .hidden = true, .sprite = &V::plainCake},
    {.name = "creamBlob", .file = "p4_before_cream_1_1.png", .z = 10, .x = 393, .y = 609, .pxX = 500, .pxY = 1500,
     .scale = {.kx = 0.5f, .ky = 0.5f}, .sprite = &V::creamBlob},
};

constexpr Color3B kPalette[V::kColours] = {
    {252, 236, 210}, {235, 139, 162}, {228, 134, 133}, {178, 152, 219}, {255, 85, 76},
    {245, 181, 0},   {132, 194, 89},  {61, 212, 179},  {113, 180, 218}, {255, 110, 199},
    {254, 205, 72},  {242, 235, 170}, {202, 239, 106}, {115, 177, 185}, {220, 119, 240},
};

/// Cover points 1 to 50 (design points, each y is y − T); 1 to 22 ring the cake top, the
/// rest lie inside; 1 and 2 coincide.
constexpr Vec2 kCoverPoints[V::kCoverDots - 1] = {
    {172, 616}, {172, 616}, {191, 654}, {228, 676}, {269, 699}, {319, 712}, {370, 709}, {431, 700}, {476, 720},
    {523, 697}, {572, 676}, {604, 635}, {602, 572}, {553, 547}, {516, 518}, {469, 474}, {401, 460}, {343, 466},
    {288, 474}, {238, 490}, {200, 516}, {168, 565}, {257, 644}, {220, 608}, {237, 557}, {283, 525}, {327, 507},
    {377, 502}, {431, 502}, {477, 526}, {516, 576}, {569, 598}, {540, 645}, {481, 659}, {417, 662}, {349, 664},
    {306, 668}, {304, 617}, {262, 594}, {305, 572}, {363, 544}, {350, 625}, {399, 622}, {462, 611}, {509, 617},
    {358, 591}, {422, 585}, {462, 565}, {173, 517}, {187, 478},
};

/// The frosted picture of each shape and where it lies (y − T).
struct FrostingRow {
    const char* file;
    float x, y;
};
constexpr FrostingRow kFrostings[V::kShapes] = {
    {"p4_frosting_1_1.png", 396, 539}, {"p4_frosting_2_1.png", 396, 590}, {"p4_frosting_3_1.png", 388, 553}};

/// Spread counts at which the dollop shrinks, and by how much (scale-by over 1.5 s).
struct ShrinkRow {
    int count;
    float by;
};
constexpr ShrinkRow kShrinks[] = {{50, 0.8f}, {100, 0.6f}, {130, 0.4f}, {180, 0}};

constexpr Vec2 kBrushGrip{75, 250};
constexpr Vec2 kCreamKnifeGrip{50, 140};
constexpr Vec2 kCreamKnifeReady{615, 530};
constexpr Vec2 kBlobOnCake{393, 609};
constexpr float kCoverArmSeconds = 4;
constexpr float kCreamSoundSeconds = 0.73f;
// At 0.6 s a pulse this lasts 6000 s, so in effect the button beats until the scene is left.
constexpr unsigned kNextPulses = 10000;

Vec2 blobParked() { return designAt(kBlobOnCake.x, kBlobOnCake.y) + Vec2{500, 1500}; }

bool busy(const Node* n) { return n->getNumberOfRunningActions() > 0; }

FiniteActionPtr pulse(Vec2 rest, float seconds) {
    return Sequence::create(ScaleTo::create(seconds, 1.1f * rest.x, 1.1f * rest.y), ScaleTo::create(seconds, rest.x, rest.y));
}

}  // namespace

// Colours count from 1: 3 reads kPalette[2], while 0, negative values and values above kColours
// fall back to the first entry.
Color3B phase3_phase4::paletteColour(int i) { return kPalette[(i >= 1 && i <= kColours ? i : 1) - 1]; }

// Depth makes the scratching work: the cakes and the blob lie at z 10 and the canvas over them at
// z 11, so a hole erased in the canvas shows the frosted cake below.
void phase3_phase4::buildFrostingNodes() {
    const auto ds = designScale();
    cakeparty::buildNodes(*this, kFrostingNodes);
    if (eraseBrush) {
        eraseBrush->setBlendFunc(BlendFunc::erase());
        eraseBrush->setStamp(true);  // a dab every pixel of every stroke
    }
    Choose_icing();

    auto canvas = RenderTexture::create(int(std::lround(768 * ds.x)), int(std::lround(1024 * ds.y)));
    canvas->setPosition(designAt(384, 512));
    // The tag is the canvas's state: 1 means empty and waiting for reset() to fill it, 2 means
    // filled and being scratched.
    canvas->setTag(1);
    canvas->setName("creamCanvas");
    addChild(canvas, 11);
    creamCanvas = canvas.get();
    if (eraseBrush) {
        // The brush lands turned to any whole degree: its copies are made on the worker while
        // the cake is still being cut, instead of inside the first stroke.
        const float turn = eraseBrush->getRotation();
        // Draw_Render picks its turn with cRand() % 360, so these 360 whole degrees cover every
        // turn it can ask for.
        for (int deg = 0; deg < 360; ++deg) {
            eraseBrush->setRotation(float(deg));
            creamCanvas->prepareStamps(*eraseBrush);
        }
        eraseBrush->setRotation(turn);
    }

    for (int k = 1; k <= kCoverDots; ++k) {
        auto dot = Sprite::create("p3White_Dot.png");
        dot->setColor({255, 0, 0});
        dot->setPosition(kParkedAt);
        dot->setScale(0.5f * ds.x, 0.5f * ds.y);
        dot->setName("coverDots" + std::to_string(k));
        addChild(dot, -200);
        coverDots[k] = dot.get();
    }

    colourPanel.build(this, cakeparty::kFrostingPanel, background);
}

void phase3_phase4::Choose_icing() {
    const int shape = which_cake >= 1 && which_cake <= kShapes ? which_cake : 1;
    const FrostingRow& row = kFrostings[shape - 1];
    const auto ds = designScale();
    auto sprite = Sprite::create(row.file);
    sprite->setPosition(onCake(row.x, row.y));
    sprite->setScale(ds.x, ds.y);
    sprite->setVisible(false);
    sprite->setName("frostedCake");
    addChild(sprite, 10);
    frostedCake = sprite.get();
}

void phase3_phase4::tint(int colour) {
    const Color3B c = paletteColour(colour);
    creamBlob->setColor(c);
    frostedCake->setColor(c);
}

// --- A pass -------------------------------------------------------------------------------

void phase3_phase4::Continuos_Call() {
    // A pass starts from an empty canvas, parked dots and tools off the stage. The frosting has to
    // be hidden together with the clearing, because an empty canvas no longer covers it.
    frostedCake->setVisible(false);
    creamCanvas->clear(0, 0, 0, 0);
    creamCanvas->setTag(1);
    creamCanvas->setPosition(designAt(384, 512));
    // Both counts start at 1, so the first touching move makes spreadCount 2 and the shrink at 50
    // comes on the 49th; likewise a pass needs kCoverNeeded - 1 dots.
    spreadCount = 1;
    coverCount = 1;
    for (int k = 1; k <= kCoverDots; ++k) {
        Sprite* dot = coverDots[k];
        // A pass started while the last one was arming forgets that arming: coverage never
        // counts in the first 4 s of a pass.
        dot->stopAllActions();
        dot->setPosition(kParkedAt);
        // The point table is one entry shorter than the row of dots, so the last dot is never
        // armed and stays parked.
        if (k < kCoverDots) {
            const Vec2 p = kCoverPoints[k - 1];
            dot->runAction(Sequence::create(DelayTime::create(kCoverArmSeconds), MoveTo::create(0, onCake(p.x, p.y))));
        }
    }
    creamKnife->setPosition(designAt(850, 1200));
    creamBlob->runAction(Sequence::create(ImageChangeAction::create("p4_before_cream_1_1.png", 0),
                                          MoveTo::create(0, blobParked())));
    if (chooserOpen) return;
    creamKnife->runAction(Sequence::create(DelayTime::create(1),
                                           MoveTo::create(0.5f, designAt(kCreamKnifeReady.x, kCreamKnifeReady.y))));
    Cream1_Runaction();
}

void phase3_phase4::Cream1_Runaction() {
    const auto ds = designScale();
    const Vec2 landed = onCake(kBlobOnCake.x, kBlobOnCake.y);
    std::vector<FiniteActionPtr> steps{DelayTime::create(1.5f)};
    auto withSound = [](const char* file, float seconds, FiniteActionPtr move) -> FiniteActionPtr {
        if (auto s = SoundAction::create(file, seconds, false)) return Spawn::create(s, move);
        return move;
    };
    steps.push_back(withSound("Tool Entry.mp3", 0.65f, MoveTo::create(1, landed)));
    // The scales are absolute, so a blob that the last pass shrank to nothing comes back to full
    // size here.
    steps.push_back(ScaleTo::create(0.5f, 0.85f * ds.x, 1.1f * ds.y));
    steps.push_back(Spawn::create(ScaleTo::create(1.2f, ds.x, ds.y), ImageChangeAction::create("p4_before_cream_2_1.png", 0)));
    steps.push_back(withSound("Cream put.mp3", 0.52f, MoveTo::create(0, landed + Vec2{0, -25})));
    creamBlob->runAction(Sequence::create(std::move(steps)));
}

// Fills the canvas once per pass. A second call finds tag 2 and returns, which keeps the strokes
// already made when the knife is picked up again.
void phase3_phase4::reset() {
    if (creamCanvas->getTag() != 1) return;
    frostedCake->setTag(0);
    frostedCake->setVisible(true);
    Node* scene = Director::getInstance()->getRunningScene();
    const float scaleY = scene ? scene->getScaleY() : 1;
    if (scene) scene->setScaleY(1);
    creamCanvas->setTag(2);
    creamCanvas->begin();
    // These are drawn back to front. The frosted cake is not among them: it has just been made
    // visible under the canvas, and the erased holes will show it.
    for (Node* n : {static_cast<Node*>(background), static_cast<Node*>(standShadow), static_cast<Node*>(cakeStand),
                    static_cast<Node*>(plainCake), static_cast<Node*>(creamBlob)})
        creamCanvas->drawNode(*n);
    creamCanvas->end();
    if (scene) scene->setScaleY(scaleY);
}

void phase3_phase4::Draw_Render() {
    const Vec2 delta = brushPoint - lastPoint;
    const float d = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    // A tiny move leaves lastPoint where it was, so slow moves add up until the distance passes
    // one point, and d is never near zero in the division below.
    if (d <= 1) return;
    creamCanvas->begin();
    const int dabs = int(std::floor(d));
    // Dabs lie one point apart. From (0, 0) to (3, 4), d is 5 and the dabs fall 0, 1, 2, 3 and 4
    // points along; the end itself is left to the next stroke, which starts there.
    for (int i = 0; i < dabs; ++i) {
        eraseBrush->setPosition(lastPoint + delta * (float(i) / d));
        eraseBrush->setRotation(float(cRand() % 360));
        creamCanvas->drawNode(*eraseBrush);
    }
    creamCanvas->end();
    lastPoint = brushPoint;
}

// --- The palette knife ----------------------------------------------------------------------

bool phase3_phase4::pickUpCreamKnife(Vec2 p) {
    if (chooserOpen || busy(creamBlob) || !creamKnife->getBoundingBox().containsPoint(p)) return false;
    creamArmed = 1;
    setHeaderVisible(false);
    TapButtonSound();
    if (!busy(background)) {
        // The stroke has to start where the brush now is, or the first move would erase a line
        // from the end of the previous stroke.
        lastPoint = p + designOffset(kBrushGrip);
        reset();
    }
    return true;
}

void phase3_phase4::spreadAlong(Vec2 p) {
    creamKnife->setPosition(p + designOffset(kCreamKnifeGrip));
    eraseBrush->setPosition(p + designOffset(kBrushGrip));
    brushPoint = p + designOffset(kBrushGrip);
    Draw_Render();
    // Read after Draw_Render, so once a stroke is drawn this is the box of its last dab, turned at
    // random and less than two points short of brushPoint.
    const Rect brush = eraseBrush->getBoundingBox();
    if (brush.intersectsRect(plainCake->getBoundingBox())) {
        ++spreadCount;
        // While the gate is up no new spread sound starts; Mng_cutsound2 lowers it after 0.73 s,
        // so a long stroke repeats the sound without piling it up.
        if (!creamSoundGate) {
            creamSoundGate = 1;
            creamSoundId = cakeparty::playEffect("Cream Spread.mp3");
            scheduleOnce([this](float) { Mng_cutsound2(); }, kCreamSoundSeconds, "Mng_cutsound2");
        }
        // Equality is enough because the count rises by one at a time, and it starts each shrink
        // once. The factors multiply: 0.8, then 0.48, then 0.192, and at 180 nothing is left of
        // the blob.
        for (const ShrinkRow& s : kShrinks)
            if (spreadCount == s.count) creamBlob->runAction(ScaleBy::create(1.5f, s.by));
        for (int k = 1; k <= kCoverDots; ++k) {
            if (!coverDots[k]->getBoundingBox().intersectsRect(brush)) continue;
            // A touched dot is parked so that the next move does not count it again. Points 1 and
            // 2 coincide, so covering that spot adds two.
            coverDots[k]->setPosition(kParkedAt);
            ++coverCount;
        }
    }
    // One move can take several dots, so the count may jump past the mark. It keeps its value
    // until Continuos_Call, so moves must stop coming here once creamArmed is 0.
    if (coverCount >= kCoverNeeded) frostingComplete();
}

void phase3_phase4::frostingComplete() {
    const auto rest = cakeparty::resolveScale(kScaleB);
    setHeaderVisible(true);
    particles->ResetParticle(false, designAt(400, 539), 0.1f);
    frostedCake->setVisible(true);
    frostedCake->setOpacity(255);
    creamBlob->runAction(ScaleBy::create(0.2f, 0));
    creamKnife->setPosition(kParkedAt);
    creamArmed = 0;
    creamCanvas->setPosition(kParkedAt);
    // A later pass (a new colour) completes again while the button already pulses.
    if (!busy(nextButton))
        nextButton->runAction(Sequence::create(DelayTime::create(1), Repeat::create(pulse(rest, 0.3f), kNextPulses)));
    audio().stopEffect(creamSoundId);
    // With its timer gone the gate can be left at 1; tapPanel and resetPhase lower it for the next
    // pass.
    unschedule("Mng_cutsound2");
}

void phase3_phase4::Mng_cutsound2() { creamSoundGate = 0; }

// --- The colour panel --------------------------------------------------------------------------

void phase3_phase4::panel_come() {
    // Page-1 swatches at DesignScaleAvg, squeezed on y like the buttons.
    colourPanel.reveal(kScaleB, {.x = cakeparty::ScaleAxis::Avg, .y = cakeparty::ScaleAxis::Y, .byBtnScaleY = true});
}

void phase3_phase4::Next_Prev_Show() {
    colourPanel.page = panelPage;
    colourPanel.Next_Prev_Show();
}

bool phase3_phase4::tapPanel(Vec2 world) {
    // Arrows and swatches wait while the background runs its lock, and while the chooser shows.
    if (busy(background) || chooserOpen) return false;
    if (colourPanel.tapArrow(world) != cakeparty::ItemPanel::ArrowHit::None) {
        panelPage = colourPanel.page;
        return true;
    }
    // Arrows work while the dollop moves, but a swatch would start its entry again in the middle
    // of the first one.
    if (busy(creamBlob)) return false;
    const int i = colourPanel.itemAt(1, world);
    if (i == 0) return false;
    colourPanel.item(1, i)->runAction(pulse(cakeparty::resolveScale(kScaleB), 0.2f));
    TapButtonSound();
    // This wait does nothing but lock: the busy(background) test above turns further taps away for
    // 1 s.
    background->runAction(DelayTime::create(1));
    P3_4WhichItemSelected = i;
    Continuos_Call();
    creamSoundGate = 0;
    tint(i);
    if (cRand() % 3 == 0) cakeparty::playEffect("Choose your favorite color.mp3");
    return true;
}

// --- Reset: the shape chooser again, without a new cut ---------------------------------------------

void phase3_phase4::resetPhase() {
    const auto ds = designScale();
    const auto b = cakeparty::resolveScale(kScaleB);
    resetPending = 1;
    // Set before Continuos_Call, which then clears the stage but brings in neither knife nor
    // dollop.
    chooserOpen = 1;
    creamSoundGate = 0;
    bringChooser();
    resetButton->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f * ds.x, b.y), ScaleTo::create(0.2f, ds.avg)));
    Continuos_Call();
}
