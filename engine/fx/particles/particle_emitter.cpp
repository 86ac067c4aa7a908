/*
 * Simulates particles on the CPU, drawing nothing. Each step() ages and moves the living, then
 * turns elapsed time into a count of newcomers, then advances the clock that ends emission.
 * Newcomers are therefore not moved until the following step, and slots freed by deaths can be
 * refilled at once. Random draws come from one seeded generator, so equal seeds, configs and step
 * sizes repeat a run.
 */
#include "engine/fx/particles/particle_emitter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

Color4F clampColour(Color4F c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)}; }

}  // namespace

// Advancing once before and once after adding the seed mixes it into the state before the first
// number is handed out.
void ParticleRandom::reseed(uint64_t seed) {
    state_ = 0;
    next();
    state_ += seed;
    next();
}

// The output is derived from the old state, whose top five bits choose the rotation; the
// multiplication wraps modulo 2^64 by design.
uint32_t ParticleRandom::next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = uint32_t(old >> 59u);
    // Masking with 31 turns the left shift into 0 when rot is 0, since shifting a 32-bit value by
    // 32 is undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// rate_ is computed from config_, not from the moved-from parameter, which relies on config_ being
// declared before rate_.
ParticleEmitter::ParticleEmitter(ParticleConfig config, uint64_t seed)
    : config_(std::move(config)), random_(seed), rate_(config_.emissionRate()) {
    particles_.reserve(size_t(config_.maxParticles));
}

void ParticleEmitter::stop() { active_ = false; }

// The random sequence is not rewound, so a second run differs from the first unless setSeed() is
// called too.
void ParticleEmitter::reset() {
    particles_.clear();
    emitCounter_ = 0;
    elapsed_ = 0;
    active_ = true;
}

void ParticleEmitter::step(float dt) {
    // Written as a negation so that NaN is rejected as well.
    if (!(dt > 0) || !std::isfinite(dt)) return;

    // Age and move the living; swap-remove the dead (drawing order among particles does not matter).
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // i stays put, so the particle moved into this slot is still aged and moved in this
            // step.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        move(p, dt);
        ++i;
    }

    if (active_ && rate_ > 0) {
        // Emit only for the part of this step that lies inside the duration.
        float emitTime = dt;
        // With duration 1, elapsed 0.95 and dt 0.1, only 0.05 s emits; a negative duration uses
        // the whole dt.
        if (config_.duration >= 0) emitTime = float(std::clamp(double(config_.duration) - elapsed_, 0.0, double(dt)));
        // Fractions carry over: at 50 per second and dt 1/60 the counter gets 0.833, then 1.667,
        // which emits one and keeps 0.667. The 1e-4 lets a sum such as 0.99995 count as 1, and the
        // max() stops the remainder from going negative.
        emitCounter_ += emitTime * rate_;
        const float whole = std::floor(emitCounter_ + 1e-4f);
        emitCounter_ = std::max(0.f, emitCounter_ - whole);
        const int room = config_.maxParticles - int(particles_.size());
        // Whole particles that find no room are dropped, not saved up for a later burst. Capping
        // in float first keeps the conversion to int in range.
        emit(std::min(room, int(std::min(whole, float(config_.maxParticles)))));
    }

    elapsed_ += dt;
    // A little slack so a duration reached by summing frame steps counts as reached.
    if (config_.duration >= 0 && elapsed_ >= double(config_.duration) - 1e-6) active_ = false;
}

void ParticleEmitter::emit(int count) {
    for (int i = 0; i < count; ++i) {
        Particle p;
        initParticle(p);
        // A particle that draws no lifetime uses up its share of the count but is not stored.
        if (p.timeToLive > 0) particles_.push_back(p);
    }
}

void ParticleEmitter::initParticle(Particle& p) {
    const ParticleConfig& c = config_;
    // Draws a number even when var is 0, so the order of these calls decides what a given seed
    // produces.
    auto vary = [this](float base, float var) { return base + var * random_.signedUnit(); };

    p.timeToLive = std::max(0.f, vary(c.life, c.lifeVar));
    if (!(p.timeToLive > 0)) return;
    // Deltas are per second over the particle's own life.
    const float perLife = 1.f / p.timeToLive;

    // Only the variance is applied; the base source position is left to the owner of the emitter.
    p.pos = {c.sourcePositionVar.x * random_.signedUnit(), c.sourcePositionVar.y * random_.signedUnit()};

    const Color4F start = clampColour({vary(c.startColor.r, c.startColorVar.r), vary(c.startColor.g, c.startColorVar.g),
                                       vary(c.startColor.b, c.startColorVar.b), vary(c.startColor.a, c.startColorVar.a)});
    const Color4F end =
        clampColour({vary(c.finishColor.r, c.finishColorVar.r), vary(c.finishColor.g, c.finishColorVar.g),
                     vary(c.finishColor.b, c.finishColorVar.b), vary(c.finishColor.a, c.finishColorVar.a)});
    p.color = start;
    // Red going from 1 to 0 over a 2 s life gives -0.5 per second.
    p.deltaColor = {(end.r - start.r) * perLife, (end.g - start.g) * perLife, (end.b - start.b) * perLife,
                    (end.a - start.a) * perLife};

    p.size = std::max(0.f, vary(c.startSize, c.startSizeVar));
    if (c.finishSize == -1) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.f, vary(c.finishSize, c.finishSizeVar));
        p.deltaSize = (endSize - p.size) * perLife;
    }

    p.rotation = vary(c.rotationStart, c.rotationStartVar);
    p.deltaRotation = (vary(c.rotationEnd, c.rotationEndVar) - p.rotation) * perLife;

    const float angle = vary(c.angle, c.angleVar) * kDegToRad;
    if (c.mode == EmitterMode::Gravity) {
        const float speed = vary(c.speed, c.speedVar);
        p.dir = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAccel = vary(c.radialAccel, c.radialAccelVar);
        p.tangentialAccel = vary(c.tangentialAccel, c.tangentialAccelVar);
    } else {
        const float startRadius = vary(c.maxRadius, c.maxRadiusVar);
        const float endRadius = vary(c.minRadius, c.minRadiusVar);
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * perLife;
        p.angle = angle;
        // Holds radians per second despite its name, to match p.angle.
        p.degreesPerSecond = vary(c.rotatePerSecond, c.rotatePerSecondVar) * kDegToRad;
        // The circle is centred where the variance put the particle.
        p.center = p.pos;
        p.pos = p.center + Vec2{std::cos(angle) * p.radius, std::sin(angle) * p.radius};
    }
}

void ParticleEmitter::move(Particle& p, float dt) const {
    if (config_.mode == EmitterMode::Gravity) {
        Vec2 radial;
        const float len = p.pos.length();
        // At the origin there is no outward direction to normalise, and dividing by len would
        // fail.
        if (len > 0) radial = p.pos * (1.f / len);
        const Vec2 tangential{-radial.y, radial.x};
        const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
        // Velocity changes before position, so the new velocity already acts in this step;
        // swapping the two lines would alter the paths.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = p.center + Vec2{std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius};
    }
    p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt, p.color.b + p.deltaColor.b * dt,
               p.color.a + p.deltaColor.a * dt};
    p.color = clampColour(p.color);
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

}  // namespace engine
