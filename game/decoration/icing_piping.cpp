// Piping the icing: the dollops along the icing path, the guide lines, the bag and the
// nozzle probe, the two sound gates and the praise voices.
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/io/random.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/decoration/cake_topping_view.h"
#include "game/toolkit/particle_setup.h"
#include "game/toolkit/sound.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;

namespace {

/// One dollop of the icing path: default place, type-1 turn, type-5 place and turn (type 5
/// uses only dollops 1 to 23).
struct DollopRow {
    float x, y, turn1;
    // Rows 24 to 30 leave these at 0; they are never read, because type 5 stops at dollop 23.
    float x5 = 0, y5 = 0, turn5 = 0;
};

// Row n - 1 belongs to dollop n, in design units and degrees. Dollop 1 sits at (168, 478), turned
// by 55 for type 1; for type 5 it sits at (164, 470), turned by 42. The remaining types use the
// default place without a turn.
constexpr DollopRow kDollopRows[Cake_Topping_View::kDollops] = {
    {168, 478, 55, 164, 470, 42},  {199, 438, 29, 226, 423, 25},  {243, 414, 14, 290, 395, 8},
    {293, 400, 14, 364, 383, 0},   {342, 386, 8, 438, 381, 350},  {396, 383, 8, 515, 396, 335},
    {444, 382, 0, 589, 424, 314},  {495, 390, 339, 640, 473, 269}, {543, 412, 330, 174, 563, 38},
    {595, 435, 314, 233, 515, 21}, {631, 471, 285, 299, 491, 6},  {203, 537, 22, 365, 481, 6},
    {253, 515, 15, 436, 483, 350}, {307, 499, 12, 509, 494, 333}, {362, 492, 3, 580, 524, 317},
    {418, 489, 0, 634, 578, 263},  {473, 491, 343, 608, 639, 35}, {530, 503, 328, 538, 684, 12},
    {584, 530, 314, 463, 700, 357}, {624, 569, 272, 387, 705, 348}, {623, 627, 36, 311, 697, 335},
    {578, 667, 15, 246, 669, 315}, {524, 694, 1, 185, 631, 297},  {468, 710, 1},
    {410, 717, 353},               {350, 714, 353},               {292, 700, 334},
    {233, 681, 329},               {184, 642, 297},               {170, 583, 39},
};
// Must stay one below the dollopLimit of choice 5 in cake_topping_view.cpp.
constexpr int kType5Dollops = 23;

// Appreciation_Sound draws an index with % 12, so the count there has to follow the length of this
// list.
constexpr const char* kPraise[12] = {
    "All time favorite.mp3", "Awesome.mp3",          "Delicious.mp3",   "Great.mp3",
    "Hmmmm Good One.mp3",    "I like it.mp3",        "Looking fantastic.mp3", "My favorite.mp3",
    "Superb.mp3",            "Tasty.mp3",            "Wonderful.mp3",   "Yummy.mp3",
};

/// A piped dollop carries the tag n + 10.
constexpr int kPipedTagOffset = 10;
constexpr Vec2 kBagRest{255, 702};
constexpr Vec2 kCompleteBurst{394, 622};

}  // namespace

// Needs icingType to be set, since it is part of the picture's name: type 3 loads
// ph_caketoppings3.png. Dollops start hidden, and piping later just shows them.
void Cake_Topping_View::Topping_create() {
    const auto ds = designScale();
    const std::string picture = "ph_caketoppings" + std::to_string(icingType) + ".png";
    for (int n = 1; n <= kDollops; ++n) {
        auto s = Sprite::create(picture);
        s->setScale(ds.avg);
        s->setVisible(false);
        s->setName("dollop" + std::to_string(n));
        addChild(s, 10);
        dollops[size_t(n)] = s.get();
    }
    for (int n = 1; n <= kDollops; ++n) {
        const auto& row = kDollopRows[n - 1];
        dollops[size_t(n)]->setPosition(designAt(row.x, row.y));
    }
    // Type 5 replaces the default places of dollops 1 to 23. Dollops 24 to 30 keep theirs but stay
    // hidden, because pipe() stops below dollopLimit.
    if (icingType == 5) {
        for (int n = 1; n <= kType5Dollops; ++n) dollops[size_t(n)]->setRotation(kDollopRows[n - 1].turn5);
        for (int n = 1; n <= kType5Dollops; ++n) {
            const auto& row = kDollopRows[n - 1];
            dollops[size_t(n)]->setPosition(designAt(row.x5, row.y5));
        }
    } else if (icingType == 1) {
        for (int n = 1; n <= kDollops; ++n) dollops[size_t(n)]->setRotation(kDollopRows[n - 1].turn1);
    }
    pipingBag->setColor(colourOf(colourIndex));
}

void Cake_Topping_View::HintCall() {
    const auto ds = designScale();
    auto line = [&](const char* picture, float x, float y) {
        auto s = Sprite::create(picture);
        s->setPosition(designAt(x, y));
        s->setScale(ds.x, ds.y);
        // Drawn at 12, above the dollops at 10, so the guide stays readable over icing already
        // piped.
        addChild(s, 12);
        // One blink cycle lasts 13 s: 5 s shown, then 8 s hidden.
        s->runAction(RepeatForever::create(Sequence::create(Show::create(), DelayTime::create(5.0f), Hide::create(),
                                                            DelayTime::create(8.0f))));
        return s.get();
    };
    // Both pointers are kept so that checkComplete can stop the blinking.
    roundLine = line("ph5_roundline.png", 405, 587);
    curveLine = line("ph5_curveline2.png", 404, 431);
    Panel_Selected_Effect();
}

void Cake_Topping_View::Appreciation_Sound() {
    audio().stopEffect(lastPraiseId);
    lastPraiseId = cakeparty::playEffect(kPraise[strongRandom32() % 12]);
}

// Called in pairs: takeBag hides the buttons and sceneTouchEnded brings them back. Missing buttons
// are skipped.
void Cake_Topping_View::setHeaderVisible(bool on) {
    for (Node* b : {static_cast<Node*>(nextButton), static_cast<Node*>(resetButton), static_cast<Node*>(homeButton)})
        if (b) b->setVisible(on);
}

bool Cake_Topping_View::takeBag(Vec2 world) {
    const Vec2 p = convertToNodeSpace(world);
    // The bag cannot be taken while it is held or still moving, for instance while it drops in
    // after a colour change or glides back to its rest.
    if (pipingFlag || !pipingBag->getBoundingBox().containsPoint(p) || pipingBag->getNumberOfRunningActions() > 0)
        return false;
    const float avg = designScale().avg;
    TapButtonSound();
    // This squeeze lasts 0.4 s, and sceneTouchMoved ignores moves while the bag has running
    // actions, so piping starts when it is over.
    pipingBag->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f * avg), ScaleTo::create(0.2f, avg)));
    setHeaderVisible(false);
    pipingFlag = 1;
    return true;
}

void Cake_Topping_View::sceneTouchMoved(Vec2 world) {
    if (pipingFlag != 1 || pipingBag->getNumberOfRunningActions() > 0) return;
    pipe(convertToNodeSpace(world));
}

void Cake_Topping_View::pipe(Vec2 p) {
    const auto ds = designScale();
    pipingBag->setPosition(p);
    // Places the hit box left of and below the touch point. At a design scale of 1, a touch at
    // (400, 600) puts the probe at (380, 555).
    probe->setPosition(p.x - 20 * ds.x, p.y - 45 * ds.y);
    // Before a type is chosen the limit is 0, and until Topping_create has run the dollops are
    // null; the loop and checkComplete both rely on this return.
    if (dollopLimit < 2 || !dollops[1]) return;

    const Rect nozzle = probe->getBoundingBox();
    // Runs in path order, so if the nozzle touches several dollops the lowest number is served.
    for (int n = 1; n <= dollopLimit - 1; ++n) {
        Sprite* d = dollops[size_t(n)];
        // Takes hidden dollops and those piped earlier, which carry their own tag: dollop 7 has
        // tag 17. That is what lets a piped dollop be coloured again.
        const bool open = !d->isVisible() || d->getTag() == n + kPipedTagOffset;
        if (!open || !nozzle.intersectsRect(d->getBoundingBox())) continue;
        // The two gates space out the sounds, since moves arrive far more often: the piping sound
        // starts at most once in 0.52 s and a praise voice once in 5 s. Passing over a piped
        // dollop triggers them too.
        if (soundGateA == 0) {
            soundGateA = 1;
            cakeparty::playEffect("Icing put.mp3");
            scheduleOnce([this](float) { Mng_sound(); }, 0.52f, "Mng_sound");
        }
        if (soundGateB == 0) {
            soundGateB = 1;
            Appreciation_Sound();
            scheduleOnce([this](float) { Mng_sound2(); }, 5.0f, "Mng_sound2");
        }
        if (!d->isVisible()) {
            d->setVisible(true);
            d->setTag(n + kPipedTagOffset);
            // Starts the pulse once per scene; without the flag, each new dollop would add another
            // endless action to the button.
            if (nextShown == 0) {
                nextShown = 1;
                nextButton->runAction(RepeatForever::create(
                    Sequence::create(ScaleTo::create(0.3f, 0.9f * ds.avg), ScaleTo::create(0.3f, ds.avg))));
            }
        }
        // Outside the block above on purpose of effect: a dollop that is already visible also
        // takes the current colour.
        d->setColor(colourOf(colourIndex));
        break;  // at most one dollop per move
    }
    checkComplete();
}

void Cake_Topping_View::checkComplete() {
    // Walks the path and stops at the first hidden dollop, so the body gets past its first line
    // only when all of them are visible. For type 5 that is at n = 23, for the others at n = 30.
    for (int n = 1; !icingComplete && n <= dollopLimit - 1 && dollops[size_t(n)]->isVisible(); ++n) {
        if (n < dollopLimit - 1) continue;
        // Their blinking would bring them back over the finished icing.
        for (Sprite* line : {roundLine, curveLine}) {
            if (!line) continue;
            line->stopAllActions();
            line->setVisible(false);
        }
        // Ends the loop and keeps later moves from starting the burst again.
        icingComplete = 1;
        if (particles) particles->ResetParticle(false, designAt(kCompleteBurst.x, kCompleteBurst.y), 0);
    }
}

void Cake_Topping_View::sceneTouchEnded(Vec2) {
    if (pipingFlag != 1) return;
    setHeaderVisible(true);
    // takeBag refuses the bag until this 0.5 s glide is over.
    pipingBag->runAction(MoveTo::create(0.5f, designAt(kBagRest.x, kBagRest.y)));
    // Lets headerButtonAllowed accept the header buttons again.
    pipingFlag = 0;
}
