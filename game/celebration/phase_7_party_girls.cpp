// The four girls at the party clap and cheer for ever: four claps (now and then six
// excited ones), a "Wow", and again. The waits run on the scene layer, so leaving the
// scene (which stops the layer's actions) ends the cycle.
#include <algorithm>
#include <string>

#include "engine/core/actions.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/io/random.h"
#include "game/celebration/phase_7.h"
#include "game/toolkit/animation_duration.h"
#include "game/toolkit/sound.h"

using namespace engine;

namespace {

// A gesture the skeleton lacks still takes a moment, so a broken file never spins the cycle.
constexpr float kShortestGesture = 0.5f;

float gestureSeconds(const SkeletonNode* girl, const char* name) {
    return std::max(GetAnimationDuration(girl, name), kShortestGesture);
}

}  // namespace

void phase_7::afterGesture(int g, float seconds, void (phase_7::*next)(int)) {
    runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([this, g, next] { (this->*next)(g); })));
}

void phase_7::Clap_Animation(int g) {
    SkeletonNode* girl = g >= 1 && g <= kGirls ? girls[g] : nullptr;
    if (!girl) return;
    girl->clearTracks();
    // Seven times in eight the plain clap; otherwise the excited one, longer.
    const bool plain = (strongRandom32() & 7u) != 0;
    const char* clap = plain ? "Clap" : "Clap_EB";
    const int times = plain ? 4 : 6;
    for (int i = 0; i < times; ++i) girl->addAnimation(1, clap, false);
    if (g == 1 && !clapSoundStarted) {
        clapSoundStarted = true;
        cakeparty::playEffect("Girl1_Clap.mp3", true);
    }
    afterGesture(g, float(times) * gestureSeconds(girl, clap), &phase_7::Random_Animation);
}

void phase_7::Random_Animation(int g) {
    SkeletonNode* girl = g >= 1 && g <= kGirls ? girls[g] : nullptr;
    if (!girl) return;
    girl->clearTracks();
    girl->addAnimation(1, "Wow", false);
    afterGesture(g, gestureSeconds(girl, "Wow"), &phase_7::Clap_Animation);
}
