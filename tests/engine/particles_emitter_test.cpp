// The particle simulation: emission rate and cap, both motion modes, duration, odd files.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/particles/particle_config.h"
#include "engine/fx/particles/particle_emitter.h"
#include "engine/io/plist.h"

namespace engine {
namespace {

// A small gravity-mode emitter with no randomness unless a test adds some.
PlistDict gravityKeys() {
    return {{"emitterType", 0},        {"maxParticles", 20},      {"particleLifespan", 4.0},
            {"duration", -1.0},        {"speed", 0.0},            {"angle", 0.0},
            {"startParticleSize", 8.0}, {"finishParticleSize", -1.0}};
}

ParticleConfig configOf(PlistDict keys) {
    std::optional<ParticleConfig> c = particleConfigFromPlist(PlistValue(std::move(keys)));
    EXPECT_TRUE(c.has_value());
    return c.value_or(ParticleConfig{});
}

void run(ParticleEmitter& e, float seconds, float dt = 1.f / 60) {
    for (float t = 0; t < seconds - dt / 2; t += dt) e.step(dt);
}

TEST(ParticlesEmitter, EmitsAtMaxOverLifeAndNeverMoreThanMax) {
    // 20 particles over a 4 s life: 5 per second.
    ParticleEmitter e(configOf(gravityKeys()));
    EXPECT_FLOAT_EQ(e.config().emissionRate(), 5.f);
    run(e, 2.f);
    EXPECT_NEAR(e.particles().size(), 10, 1);

    // One long step must not burst past the cap.
    ParticleEmitter big(configOf(gravityKeys()));
    big.step(100.f);
    EXPECT_EQ(big.particles().size(), 20u);
    run(big, 3.f);
    EXPECT_LE(big.particles().size(), 20u);
}

TEST(ParticlesEmitter, GravityModeMovesAlongTheAngleAndFalls) {
    PlistDict keys = gravityKeys();
    keys["speed"] = 100.0;
    keys["angle"] = 0.0;
    keys["gravityy"] = -50.0;
    ParticleEmitter e(configOf(keys));
    run(e, 1.f);
    ASSERT_FALSE(e.particles().empty());
    float farthest = 0;
    for (const Particle& p : e.particles()) {
        EXPECT_GE(p.pos.x, 0);
        EXPECT_LE(p.pos.y, 0) << "gravity pulls down";
        farthest = std::max(farthest, p.pos.x);
    }
    // The first particle was born after the first 0.2 s and has flown ~0.8 s at 100 pt/s.
    EXPECT_NEAR(farthest, 80, 5);
}

TEST(ParticlesEmitter, RadiusModeKeepsParticlesOnTheirCircle) {
    PlistDict keys = gravityKeys();
    keys["emitterType"] = 1;
    keys["maxRadius"] = 40.0;
    keys["minRadius"] = 40.0;
    keys["rotatePerSecond"] = 90.0;
    keys["angleVariance"] = 180.0;
    ParticleEmitter e(configOf(keys));
    run(e, 1.f);
    ASSERT_FALSE(e.particles().empty());
    const std::vector<Particle> before = e.particles();
    e.step(0.5f);
    ASSERT_GE(e.particles().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(e.particles()[i].pos.length(), 40, 1e-3);
        // A quarter turn per second: half a second later each particle is 45 degrees on.
        EXPECT_NEAR(e.particles()[i].pos.distance(before[i].pos), 2 * 40 * std::sin(22.5 * M_PI / 180), 1e-2);
    }

    // A shrinking circle: the oldest particle is nearest the centre.
    keys["maxRadius"] = 80.0;
    keys["minRadius"] = 0.0;
    ParticleEmitter shrink(configOf(keys));
    run(shrink, 2.f);
    float nearest = 1e9f;
    for (const Particle& p : shrink.particles()) nearest = std::min(nearest, p.pos.length());
    EXPECT_NEAR(nearest, 80 - 80 * (2 - 0.2) / 4, 2);
}

TEST(ParticlesEmitter, DurationEndsEmissionAndParticlesDieOut) {
    PlistDict keys = gravityKeys();
    keys["duration"] = 1.0;
    keys["particleLifespan"] = 0.5;  // 40 per second
    ParticleEmitter e(configOf(keys));
    run(e, 1.f);
    EXPECT_FALSE(e.isActive());
    EXPECT_NEAR(e.particles().size(), 20, 1);
    run(e, 0.6f);
    EXPECT_TRUE(e.particles().empty());
    run(e, 2.f);
    EXPECT_TRUE(e.particles().empty()) << "no emission after the duration";

    e.reset();
    EXPECT_TRUE(e.isActive());
    run(e, 0.25f);
    EXPECT_NEAR(e.particles().size(), 10, 1);

    e.stop();
    run(e, 0.6f);
    EXPECT_TRUE(e.particles().empty());
}

TEST(ParticlesEmitter, NonPositiveLifeEmitsNothingAndStaysFinite) {
    for (double life : {0.0, -3.0}) {
        PlistDict keys = gravityKeys();
        keys["particleLifespan"] = life;
        keys["particleLifespanVariance"] = 0.0;
        ParticleEmitter e(configOf(keys));
        EXPECT_EQ(e.config().emissionRate(), 0.f) << life;
        run(e, 1.f);
        e.step(std::nanf(""));
        e.step(-1.f);
        EXPECT_TRUE(e.particles().empty()) << life;
    }
    // A life that the variance can push below zero: such particles are simply not born.
    PlistDict keys = gravityKeys();
    keys["particleLifespan"] = 0.1;
    keys["particleLifespanVariance"] = 1.0;
    keys["maxParticles"] = 200;
    ParticleEmitter e(configOf(keys));
    run(e, 1.f);
    for (const Particle& p : e.particles()) {
        EXPECT_GT(p.timeToLive, 0);
        EXPECT_TRUE(std::isfinite(p.deltaSize) && std::isfinite(p.deltaColor.a));
    }
}

TEST(ParticlesEmitter, SameSeedSameParticles) {
    PlistDict keys = gravityKeys();
    keys["speed"] = 50.0;
    keys["speedVariance"] = 40.0;
    keys["angleVariance"] = 180.0;
    keys["sourcePositionVariancex"] = 30.0;
    ParticleEmitter a(configOf(keys), 7), b(configOf(keys), 7), c(configOf(keys), 8);
    run(a, 1.f);
    run(b, 1.f);
    run(c, 1.f);
    ASSERT_EQ(a.particles().size(), b.particles().size());
    bool differs = false;
    for (size_t i = 0; i < a.particles().size(); ++i) {
        EXPECT_EQ(a.particles()[i].pos, b.particles()[i].pos);
        differs |= !(a.particles()[i].pos == c.particles()[i].pos);
    }
    EXPECT_TRUE(differs);
}

TEST(ParticlesEmitter, SizesColoursAndRotationGoFromStartToFinish) {
    PlistDict keys = gravityKeys();
    keys["maxParticles"] = 1;
    keys["particleLifespan"] = 1.0;
    keys["startParticleSize"] = 10.0;
    keys["finishParticleSize"] = 30.0;
    keys["rotationStart"] = 0.0;
    keys["rotationEnd"] = 90.0;
    keys["startColorAlpha"] = 1.0;
    keys["finishColorAlpha"] = 0.0;
    ParticleEmitter e(configOf(keys));
    e.step(1.f);  // one per second: the first is born at the end of this step
    ASSERT_EQ(e.particles().size(), 1u);
    EXPECT_FLOAT_EQ(e.particles()[0].size, 10);
    e.step(0.5f);
    EXPECT_NEAR(e.particles()[0].size, 20, 1e-3);
    EXPECT_NEAR(e.particles()[0].rotation, 45, 1e-3);
    EXPECT_NEAR(e.particles()[0].color.a, 0.5, 1e-3);
}

}  // namespace
}  // namespace engine
