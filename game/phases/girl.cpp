/*
 * Keeps an animated girl busy on a host node. A gesture plays on the skeleton while a delayed
 * action on the host waits out its length and starts the next, so random gestures form a chain.
 * Named timers on the host bring in the sad reminder, and a celebration stops the host's actions
 * before starting its own gesture, which then leads back to the random ones. initGirlReactions has
 * to come first, since addGirl returns null without a host.
 */
#include "game/phases/girl.h"

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/io/random.h"
#include "game/app/globals.h"
#include "game/toolkit/animation_duration.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

namespace cakeparty {
namespace {

constexpr int kGestureTrack = 1;
constexpr int kClapsPerCelebration = 3;
constexpr float kClapSoundSeconds = 1.0f;
constexpr int kClapSoundRepeats = 2;

constexpr const char* kListedGestures[3] = {"Lookaround_Happy", "Random2", "Lipsing"};

std::string girlSound(int index, const char* what) { return "Girl" + std::to_string(index) + "_" + what + ".mp3"; }

}  // namespace

std::string GirlReactions::skeletonFile(int index) { return "Girl" + std::to_string(index) + ".json"; }
std::string GirlReactions::atlasFile(int index) { return "Girl" + std::to_string(index) + ".atlas"; }

void GirlReactions::initGirlReactions(engine::Node* host, const GirlRules& rules) {
    host_ = host;
    rules_ = rules;
}

engine::SkeletonNode* GirlReactions::addGirl(int index, engine::Vec2 position, float sx, float sy, int z) {
    if (!host_) return nullptr;
    girlIndex = index;
    auto node = engine::SkeletonNode::createWithFile(skeletonFile(index), atlasFile(index), 1);
    node->setScale(sx, sy);
    node->setPosition(position);
    node->setName("girl");
    host_->addChild(node, z);
    girl = node.get();
    girl->setAnimation(0, "Idle", false);
    // The first link of the chain is a timer rather than an action, so stopping the host's actions
    // does not cancel it.
    host_->scheduleOnce([this](float) { Random_Animation(); }, lengthOf("Idle"), "Random_Animation");
    return girl;
}

engine::SkeletonNode* GirlReactions::createBatterGirl() {
    // The low two bits give 0 to 3, so the girl's number is 1 to 4.
    const int index = static_cast<int>(engine::strongRandom32() & 3u) + 1;
    const auto ds = designScale();
    auto* node = addGirl(index, {kBatterGirlPosition.x * ds.x, kBatterGirlPosition.y * ds.y},
                         kBatterGirlScale * ds.x, kBatterGirlScale * ds.y, 0);
    scheduleSadReminder();
    return node;
}

float GirlReactions::lengthOf(const char* gesture) const { return GetAnimationDuration(girl, gesture); }

// Clearing the tracks lets the next queued gesture start at once instead of waiting behind the old
// one. A sound id of 0 means there is nothing to stop.
void GirlReactions::commonStart() {
    if (girl) girl->clearTracks();
    if (girlSoundId != 0) engine::audio().stopEffect(girlSoundId);
}

void GirlReactions::playGesture(const char* gesture) {
    if (girl) girl->addAnimation(kGestureTrack, gesture, false, 0);
}

// Waits as an action on the host, which is why stopAllActions there breaks the chain of gestures.
void GirlReactions::after(float seconds, void (GirlReactions::*then)()) {
    if (!host_) return;
    host_->runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                              engine::CallFunc::create([this, then] { (this->*then)(); })));
}

void GirlReactions::Random_Animation() {
    if (!host_) return;
    if (rules_.randomStopsHostActions) host_->stopAllActions();
    commonStart();
    // About one call in three uses the listed gestures. Otherwise four cases are equally likely,
    // and the last gives "Happy" once in nine, so about 1 in 54 overall through this path.
    const int r = engine::cRand() % 3;
    const uint32_t a = engine::strongRandom32();
    const char* gesture = nullptr;
    if (r == 0) {
        gesture = kListedGestures[a % 3];
    } else {
        switch (a % 4) {
            case 0: gesture = "Idle"; break;
            case 1: gesture = "Idle_EB"; break;
            case 2: gesture = "Happy_EB"; break;
            default: gesture = engine::cRand() % 9 == 0 ? "Happy" : rules_.plainIdle; break;
        }
    }
    playGesture(gesture);
    after(lengthOf(gesture), &GirlReactions::Random_Animation);
    if (rules_.randomSchedulesSadAfter > 0) {
        host_->scheduleOnce([this](float) { Sad_Animation(); }, rules_.randomSchedulesSadAfter, "Sad_Animation");
    }
}

// Ends the random chain. About one call in three plays a sad gesture and then calls this again;
// otherwise the girl gets no gesture here, and it takes a timer or another call to move her.
void GirlReactions::Sad_Animation() {
    if (!host_) return;
    host_->stopAllActions();
    commonStart();
    if (engine::cRand() % 3 == 0) {
        const char* gesture = (engine::strongRandom32() & 1u) ? "Sad" : "Sad_EB";
        playGesture(gesture);
        after(lengthOf(gesture), &GirlReactions::Sad_Animation);
    }
    if (rules_.sadSchedulesRandomAfter > 0) {
        host_->scheduleOnce([this](float) { Random_Animation(); }, rules_.sadSchedulesRandomAfter, "Random_Animation");
    }
}

void GirlReactions::Tool_Complete_Animation() {
    if (!host_) return;
    commonStart();
    switch (engine::strongRandom32() % 3) {
        case 0:
            girlSoundId = playEffect(girlSound(girlIndex, "Happy_Jump"));
            playGesture("Happy_Jump");
            after(lengthOf("Happy_Jump"), &GirlReactions::Random_Animation);
            break;
        case 1:
            playGesture("Wow");
            after(lengthOf("Wow"), &GirlReactions::Random_Animation);
            break;
        default: {
            const auto clap = girlSound(girlIndex, "Clap");
            girlSoundId = playEffect(clap);
            // Queued on one track, the claps play one after another, so the wait below is three
            // lengths: a clap of 0.8 s would give 2.4 s.
            for (int i = 0; i < kClapsPerCelebration; ++i) playGesture("Clap");
            const float clapLength = lengthOf("Clap");
            after(kClapsPerCelebration * clapLength, &GirlReactions::Random_Animation);
            if (rules_.clapSoundThrice && girl) {
                if (auto sound = SoundAction::create(clap, kClapSoundSeconds, false)) {
                    // The first clap sound was started above; after one clap length two repeats
                    // follow, three in all.
                    girl->runAction(engine::Sequence::create(engine::DelayTime::create(clapLength),
                                                             engine::Repeat::create(sound, kClapSoundRepeats)));
                }
            }
            break;
        }
    }
}

void GirlReactions::call_toolcomplete_animation() {
    if (!host_) return;
    host_->stopAllActions();
    // Removes a waiting timer that would otherwise break into the celebration with a random
    // gesture.
    host_->unschedule("Random_Animation");
    Tool_Complete_Animation();
}

void GirlReactions::Reset_ani_value() { reactionLock = 0; }

// Unlike call_toolcomplete_animation, this drops requests that come while the lock is set; they
// are not queued.
void GirlReactions::requestCelebration() {
    if (!host_ || reactionLock) return;
    reactionLock = 1;
    host_->stopAllActions();
    host_->unschedule("Random_Animation");
    Tool_Complete_Animation();
    // The lock is released by a timer, because an action would be lost at the next stopAllActions
    // and leave it set.
    host_->scheduleOnce([this](float) { Reset_ani_value(); }, kCelebrationLock, "Reset_ani_value");
}

void GirlReactions::scheduleSadReminder() {
    if (host_) host_->scheduleOnce([this](float) { Sad_Animation(); }, kSadAfterIdle, "Sad_Animation");
}

void GirlReactions::cancelSadReminder() {
    if (host_) host_->unschedule("Sad_Animation");
}

void GirlReactions::girlTouchBegan() {
    if (rules_.touchBeginCancelsSad) cancelSadReminder();
}

void GirlReactions::girlTouchEnded() {
    // Depending on the rules, letting go either starts the wait for the sad reminder or calls it
    // off.
    if (rules_.touchEndSchedulesSad) {
        scheduleSadReminder();
    } else {
        cancelSadReminder();
    }
}

}  // namespace cakeparty
