// Lights off and gifts: the glow pulses through the birthday song, then the gift box hops
// in and leaves a gift on the table while the candles fly off, and eating begins.
// Moments of the scene as a whole are rows of one cue table; each node's own motion is
// its own action chain.
#include <algorithm>
#include <span>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/io/random.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/celebration/party_eating.h"
#include "game/celebration/phase_7.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;
using cakeparty::kParkedAt;

namespace {

// Counted from light_off; finish_light then stops the song, whatever is left of it.
constexpr float kBirthdaySongSeconds = 7;
constexpr int kOverlayZ = 125;
constexpr Vec2 kBannerAt{399, 850};
constexpr Vec2 kBoxStart{-500, 158};
constexpr Vec2 kBoxOnTable{93, 158};
// In the gift box's own coordinates, since the gift is its child; the other positions here are
// design coordinates.
constexpr Vec2 kGiftInBox{70, 100};
constexpr Vec2 kGiftOnTable{100, 158};
constexpr float kFlyAway = 1500;
// Above the big table (z 1), or the gift left on it would stand hidden behind it.
constexpr int kTableGiftZ = 2;

// Moments after finish_light, for the scene as a whole.
constexpr phase_7::PartyCue kFinishLightCues[] = {
    {0.8f, &phase_7::end_sfx_candal},
    {0.8f, &phase_7::fireworksAway},
    {1.7f, &phase_7::giftPopsOut},
    {2.0f, &phase_7::magicIntoBox},
    {2.1f, &phase_7::giftOnTable},
    {4.0f, &phase_7::EnableTouch},
};

// Moments after eating opens (phase_7::eatingOpensAt).
constexpr phase_7::PartyCue kEatingCues[] = {
    {0, &phase_7::placeDotsForEating},
    {0, &phase_7::reset_var_cake_cut},
};

// The candles leave one by one: candle k after kCandleFirstLeaves + kCandleGap * k seconds,
// each flight lasting kCandleFlight.
constexpr float kCandleFirstLeaves = 1, kCandleGap = 0.3f, kCandleFlight = 2;
constexpr float kEatingAtTheEarliest = 4;
constexpr float kBannerShows = 3;
constexpr float kEatVoiceBeforeBanner = 1;

constexpr phase_7::PartyCue kLightOffCues[] = {
    {kBirthdaySongSeconds, &phase_7::finish_light},
};


// The parent owns the new sprite; the returned pointer is valid only as long as the node stays in
// the tree.
Sprite* addSprite(Node* parent, const char* file, const std::string& name, Vec2 at, float scale, int z) {
    auto s = Sprite::create(file);
    s->setName(name);
    s->setPosition(at);
    s->setScale(scale);
    parent->addChild(s, z);
    return s.get();
}

}  // namespace

std::span<const phase_7::PartyCue> phase_7::finishLightCues() { return kFinishLightCues; }

float phase_7::eatingOpensAt(int candles) {
    const float lastCandleGone = kCandleFirstLeaves + kCandleGap * float(candles) + kCandleFlight;
    return std::max(kEatingAtTheEarliest, candles > 0 ? lastCandleGone : 0.f);
}

void phase_7::runCues(std::span<const PartyCue> cues, float after) {
    for (const auto& c : cues) {
        auto run = c.run;
        runAction(Sequence::create(DelayTime::create(after + c.at), CallFunc::create([this, run] { (this->*run)(); })));
    }
}

void phase_7::light_off() {
    const auto win = Director::getInstance()->getWinSize();
    const auto ds = designScale();
    glowOverlay = addSprite(this, "bg-glow.png", "glowOverlay",
                            {0.5f * win.width, 0.5f * win.height + 2.6f * float(I5_Width)}, 1, kOverlayZ);
    glowOverlay->setScale(ds.x, isIphone5 ? 1.3f : ds.y);
    glowOverlay->setOpacity(0);
    glowOverlay->runAction(RepeatForever::create(Sequence::create(FadeTo::create(1.2f, 255), FadeTo::create(1.2f, 150))));
    audio().pauseBackgroundMusic();
    birthdaySongId = cakeparty::playEffect(kBirthdaySong);
    runCues(kLightOffCues);
}

void phase_7::finish_light() {
    audio().stopEffect(birthdaySongId);
    audio().resumeBackgroundMusic();
    if (glowOverlay) {
        glowOverlay->setOpacity(0);
        glowOverlay->stopAllActions();
    }
    const float avg = designScale().avg;

    // Eating, its banner and its voice wait until no candle stands on the cake any more.
    const float eatAt = eatingOpensAt(placedCandleCount);
    tapToEatBanner = addSprite(this, "p9_Tap_to_eat.png", "tapToEatBanner", designAt(kBannerAt), 0, kOverlayZ);
    tapToEatBanner->runAction(Sequence::create(DelayTime::create(eatAt), ScaleTo::create(0.2f, 1.2f * avg),
                                               DelayTime::create(kBannerShows),
                                               MoveTo::create(0.5f, designAt({-1500, kBannerAt.y}))));
    if (auto voice = SoundAction::create("Time to eat the cake.mp3", 2.5f, false))
        tapToEatBanner->runAction(Sequence::create(DelayTime::create(eatAt - kEatVoiceBeforeBanner), voice));

    giftBox = addSprite(this, "gift_Box2.png", "giftBox", designAt(kBoxStart), 1, kOverlayZ);
    giftBox->setScale(designScale().x, designScale().y);
    giftBox->runAction(Sequence::create(
        DelayTime::create(0.5f), JumpTo::create(0.5f, designAt(kBoxOnTable), 50, 1), ScaleTo::create(0.3f, 1, 0.8f),
        ScaleTo::create(0.3f, 1, 1), DelayTime::create(0.5f), MoveTo::create(0.5f, designAt({-1500, kBoxStart.y}))));
    chosenGift = int(strongRandom32() % 5) + 1;
    for (int i = 1; i <= 5; ++i) {
        const std::string file = "gift_" + std::to_string(i) + ".png";
        boxGifts[i] = addSprite(giftBox, file.c_str(), "boxGift" + std::to_string(i), kGiftInBox, 0, 0);
        tableGifts[i] = addSprite(this, file.c_str(), "tableGift" + std::to_string(i), designAt(kGiftOnTable), 0,
                                  kTableGiftZ);
    }
    boxGifts[chosenGift]->setScale(0.5f);
    const Size box = giftBox->getContentSize();
    const Vec2 centre{box.width / 2, box.height / 2};
    auto magic = ParticleSystem::create("magic.plist");
    magic->setName("giftMagic");
    magic->setPosition(kParkedAt);
    giftBox->addChild(magic);
    giftMagic = magic.get();
    giftFront = addSprite(giftBox, "gift_Box3.png", "giftFront", centre, 1, 0);
    giftLid = addSprite(giftBox, "gift_Box1.png", "giftLid", {centre.x - 10, centre.y + 60}, 1, 0);

    // Each candle in turn, 0.3 s apart, blown off upwards with its puff of sound.
    for (int k = 1; k <= placedCandleCount; ++k) {
        Node* candle = plantedCandle(k);
        if (!candle) continue;
        // Filled by push_back: GCC 12 warns wrongly about a one-element list grown in place.
        std::vector<FiniteActionPtr> away;
        away.push_back(MoveBy::create(kCandleFlight, {0, kFlyAway * designScale().y}));
        if (auto puff = SoundAction::create("Candle Out.mp3", 0.31f, true)) away.push_back(puff);
        candle->runAction(Sequence::create(DelayTime::create(kCandleFirstLeaves + kCandleGap * float(k)),
                                           Spawn::create(std::move(away))));
    }
    runCues(kFinishLightCues);
    runCues(kEatingCues, eatAt);
}

// Stopping all effects also cuts the girls' clapping, so it is started again here. At 0.8 s this
// comes before the first candle puff and the voice, which it would otherwise silence.
void phase_7::end_sfx_candal() {
    audio().stopAllEffects();
    cakeparty::playEffect("Girl1_Clap.mp3", true);
}

void phase_7::fireworksAway() {
    const Vec2 up{0, kFlyAway * designScale().y};
    for (int k = 1; k <= placedCandleCount; ++k) {
        if (ParticleSystem* f = candleFireworks[k]) {
            f->setPosition(f->getPosition() + up);
            f->stopSystem();  // out of sight for good: no use drawing sparks nobody sees
        }
        if (Node* f = fireworkSprites[k]) f->setPosition(f->getPosition() + up);
    }
}

// The jump ends where it began, so the gift hops 130 up out of the box and drops back while
// growing from half to full size.
void phase_7::giftPopsOut() {
    if (Sprite* gift = chosenGift ? boxGifts[chosenGift] : nullptr)
        gift->runAction(Spawn::create(JumpTo::create(0.4f, kGiftInBox, 130, 1), ScaleTo::create(0.4f, 1)));
    if (giftLid) giftLid->runAction(MoveTo::create(0.4f, {giftLid->getPositionX(), 2500}));
}

void phase_7::magicIntoBox() {
    if (!giftMagic || !giftBox) return;
    const Size box = giftBox->getContentSize();
    // As a child of the box the magic travels off with it from 2.1 s.
    giftMagic->setPosition({box.width / 2, box.height / 2});
}

// The table copy appears just as the box starts to leave, carrying its own copy of the gift away.
void phase_7::giftOnTable() {
    if (Sprite* gift = chosenGift ? tableGifts[chosenGift] : nullptr) gift->setScale(designScale().x, designScale().y);
}

// Dots are numbered from 1, so the unused slot 0 is skipped.
void phase_7::placeDotsForEating() { cakeparty::placeEatDots(std::span(eatDots).subspan(1)); }
