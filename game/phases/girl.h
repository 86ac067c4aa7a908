// The girl who keeps the child company in the batter and room-decoration scenes: she
// idles with small random gestures, turns sad when nobody has touched the screen for
// a while, and celebrates finished steps. A scene mixes GirlReactions in next to its
// PhaseFrame base and calls initGirlReactions(this, rules) in its set-up.
//
// All reaction timing runs on the host layer: a gesture is queued on the girl's
// track 1 and a delay of its length followed by the next routine runs on the host,
// so stopping the host's actions cancels the chain. One-shot schedules on the host
// use the routines' names as keys.
#pragma once

#include <string>

#include "engine/core/geometry.h"

namespace engine {
class Node;
class SkeletonNode;
}  // namespace engine

namespace cakeparty {

/// Where the scenes' girls differ.
struct GirlRules {
    /// Random_Animation first stops the host's actions.
    bool randomStopsHostActions = true;
    /// The pick that is neither "Happy" nor a listed gesture (a = 3, rand() mod 9 ≠ 0).
    const char* plainIdle = "Idle_EB";
    /// Random_Animation schedules Sad_Animation this many seconds later (0: never).
    float randomSchedulesSadAfter = 0;
    /// Sad_Animation schedules Random_Animation this many seconds later (0: never).
    float sadSchedulesRandomAfter = 50;
    /// The clap sound is heard again after one clap and one second later.
    bool clapSoundThrice = true;
    /// Touch begin cancels the idle reminder.
    bool touchBeginCancelsSad = true;
    /// Touch end restarts the idle reminder (else it cancels it).
    bool touchEndSchedulesSad = true;
};

/// The batter scene's girl.
inline constexpr GirlRules kBatterGirlRules{};
/// The room-decoration scene's girl.
inline constexpr GirlRules kDecorationGirlRules{
    .randomStopsHostActions = false,
    .plainIdle = "Idle",
    .randomSchedulesSadAfter = 60,
    .sadSchedulesRandomAfter = 0,
    .clapSoundThrice = false,
    .touchBeginCancelsSad = false,
    .touchEndSchedulesSad = false,
};

/// Seconds without a touch end (or a tool arrival) before the batter girl turns sad.
inline constexpr float kSadAfterIdle = 120;
/// Seconds a celebration in the decoration scene is protected from a restart.
inline constexpr float kCelebrationLock = 3;

/// Batter girl placement: design point, scale factor of DS, z.
inline constexpr engine::Vec2 kBatterGirlPosition{340, 215};
inline constexpr float kBatterGirlScale = 0.6f;

class GirlReactions {
public:
    virtual ~GirlReactions() = default;

    /// One idle gesture, then itself again when the gesture ends.
    void Random_Animation();
    /// With chance 1 in 3 a sad gesture (then itself again); arranges the return to idling.
    void Sad_Animation();
    /// One celebration (happy jump, wow or three claps), then back to Random_Animation.
    void Tool_Complete_Animation();
    /// Stops the host's actions and a pending Random_Animation, then celebrates.
    void call_toolcomplete_animation();
    /// Clears `reactionLock`.
    void Reset_ani_value();

    /// The decoration scene's celebration: ignored while `reactionLock` is set, else
    /// locks for 3 s and celebrates at once.
    void requestCelebration();
    /// Restarts the 120 s countdown to Sad_Animation.
    void scheduleSadReminder();
    /// Cancels a pending Sad_Animation.
    void cancelSadReminder();
    /// Touch begin and end as the scene's rules want them.
    void girlTouchBegan();
    void girlTouchEnded();

    /// The girl's skeleton file names for a girl number ("Girl3.json", "Girl3.atlas").
    static std::string skeletonFile(int index);
    static std::string atlasFile(int index);

    /// The girl node (null before one is added).
    engine::SkeletonNode* girl = nullptr;
    /// Which of the four girls, 1..4.
    int girlIndex = 1;
    /// The last effect a reaction started, stopped by the next one.
    unsigned girlSoundId = 0;
    /// 1 while a celebration is protected from being restarted (decoration scene).
    int reactionLock = 0;

protected:
    /// Binds the reactions to the host layer (actions and schedules run there).
    void initGirlReactions(engine::Node* host, const GirlRules& rules);
    /// Adds girl `index` to the host at window point `position`, scale (sx, sy), z;
    /// starts "Idle" on track 0 and schedules Random_Animation after its length.
    engine::SkeletonNode* addGirl(int index, engine::Vec2 position, float sx, float sy, int z);
    /// The batter scene's girl: a random number 1..4, at (340, 215), 0.6 × DS, z 0,
    /// with the idle reminder after 120 s.
    engine::SkeletonNode* createBatterGirl();

    const GirlRules& girlRules() const { return rules_; }
    engine::Node* girlHost() const { return host_; }

private:
    /// Clears the girl's tracks and stops the last reaction sound.
    void commonStart();
    /// Queues `gesture` on track 1 (no loop, no delay).
    void playGesture(const char* gesture);
    /// Runs on the host: a delay of `seconds`, then `then`.
    void after(float seconds, void (GirlReactions::*then)());
    float lengthOf(const char* gesture) const;

    engine::Node* host_ = nullptr;
    GirlRules rules_{};
};

}  // namespace cakeparty
