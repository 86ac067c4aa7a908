/*
 * Holds one burst request and, when its delay runs out, plays a sound and adds a particle system
 * as a child of the layer. ResetParticle stores kind and position before scheduling, and burst
 * reads them only on firing, so the latest request decides both.
 */
#include "game/toolkit/particle_setup.h"

#include <string>

#include "engine/core/director.h"
#include "engine/fx/particles/particle_system.h"
#include "game/app/globals.h"
#include "game/toolkit/sound.h"

using namespace engine;

namespace {

constexpr const char* kBurstKey = "particleBurst";

struct Burst {
    const char* name;
    const char* sound;
    const char* file;
    int z;
};

// The order is fixed by burstKind, which indexes this table: 0 is the tool burst, 1 the phase
// burst.
constexpr Burst kBursts[] = {
    {.name = "toolBurst", .sound = "PARTICLE 1.mp3", .file = "ToolCompleteParticle.plist", .z = 10000},
    {.name = "phaseBurst", .sound = "PARTICLE.mp3", .file = "PhaseCompleteParticle.plist", .z = 9990},
};

}  // namespace

std::shared_ptr<ParticleSetup> ParticleSetup::create() { return makeNode<ParticleSetup>(); }

void ParticleSetup::ResetParticle(bool phase, Vec2 position, float delay) {
    burstKind = phase ? 1 : 0;
    burstPosition = position;
    // One key: asking again restarts the countdown instead of adding a second burst.
    scheduleOnce([this](float) { burst(); }, delay, kBurstKey);
}

bool ParticleSetup::isBurstPending() const { return isScheduled(kBurstKey); }

// A phase burst ignores the stored position: a 768 × 1024 window puts it at (384, 1024).
void ParticleSetup::burst() {
    const Burst& b = kBursts[burstKind == 1 ? 1 : 0];
    cakeparty::playEffect(b.sound);
    auto system = ParticleSystem::create(b.file);
    system->setName(b.name);
    const auto ds = cakeparty::designScale();
    system->setScale(ds.x, ds.y);
    const Size win = Director::getInstance()->getWinSize();
    system->setPosition(burstKind == 1 ? Vec2{0.5f * win.width, win.height} : burstPosition);
    addChild(system, b.z);
}
