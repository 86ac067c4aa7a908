// The particle simulation alone: emission, motion, ageing. No node, no drawing,
// so it can be stepped and checked on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/fx/particles/particle_config.h"

namespace engine {

/// One live particle. Positions are relative to the emitter's origin, in points.
struct Particle {
    Vec2 pos;
    Color4F color, deltaColor;  ///< colour now, change per second
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;  ///< degrees, clockwise
    float timeToLive = 0;                   ///< seconds left
    // Gravity mode.
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // Radius mode.
    float angle = 0, degreesPerSecond = 0;  ///< radians, radians per second
    float radius = 0, deltaRadius = 0;
    Vec2 center;  ///< the circle's centre
};

/// Small, fast, seedable generator (PCG32) so runs repeat under a seed.
class ParticleRandom {
public:
    explicit ParticleRandom(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t next();
    /// Uniform in [-1, 1].
    float signedUnit() { return float(next() >> 8) * (2.f / 16777215.f) - 1.f; }

private:
    uint64_t state_ = 0;
};

class ParticleEmitter {
public:
    /// An emitter that emits nothing (maxParticles 0).
    ParticleEmitter() = default;
    explicit ParticleEmitter(ParticleConfig config, uint64_t seed = 1);

    /// Advances by dt seconds: ages and moves particles, removes the dead, emits new ones
    /// at emissionRate() while active, and stops emitting when the duration has elapsed.
    /// Non-positive or non-finite dt does nothing.
    void step(float dt);
    /// Stops emitting; live particles play out their lives.
    void stop();
    /// Removes every particle and starts emitting afresh from time 0.
    void reset();
    /// True while emitting.
    bool isActive() const { return active_; }
    /// Seconds since the last reset.
    float elapsed() const { return float(elapsed_); }
    const std::vector<Particle>& particles() const { return particles_; }
    const ParticleConfig& config() const { return config_; }
    /// Restarts the random sequence from `seed`.
    void setSeed(uint64_t seed) { random_.reseed(seed); }

private:
    void emit(int count);
    void initParticle(Particle& p);
    void move(Particle& p, float dt) const;

    ParticleConfig config_;
    ParticleRandom random_;
    std::vector<Particle> particles_;
    float rate_ = 0;
    float emitCounter_ = 0;
    double elapsed_ = 0;
    bool active_ = true;
};

}  // namespace engine
