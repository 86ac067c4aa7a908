// Simulation cost: ten full systems of 500 particles each, advanced one frame at a time.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/fx/particles/particle_emitter.h"
#include "engine/io/plist.h"

namespace {

// Gives the gravity and acceleration keys as well as the radius and rotation ones, so the runs for
// both modes differ in emitterType alone. If no config comes back, a default one stands in.
engine::ParticleConfig benchConfig(int mode) {
    engine::PlistDict keys{
        {"emitterType", mode},         {"maxParticles", 500},       {"particleLifespan", 2.0},
        {"particleLifespanVariance", 0.5}, {"duration", -1.0},      {"angle", 90.0},
        {"angleVariance", 180.0},      {"speed", 120.0},            {"speedVariance", 40.0},
        {"gravityy", -200.0},          {"radialAcceleration", 10.0}, {"tangentialAcceleration", 20.0},
        {"maxRadius", 120.0},          {"minRadius", 10.0},         {"rotatePerSecond", 180.0},
        {"startParticleSize", 16.0},   {"finishParticleSize", 4.0}, {"rotationEnd", 360.0},
        {"startColorAlpha", 1.0},      {"finishColorAlpha", 0.0},   {"sourcePositionVariancex", 20.0}};
    return engine::particleConfigFromPlist(engine::PlistValue(std::move(keys))).value_or(engine::ParticleConfig{});
}

// The 300 untimed frames are 5 s, twice the longest life of 2 + 0.5 s, so the particles of the
// first burst have died and been replaced before timing starts.
void BM_UpdateTenSystems(benchmark::State& state) {
    std::vector<engine::ParticleEmitter> systems;
    for (int i = 0; i < 10; ++i) systems.emplace_back(benchConfig(int(state.range(0))), uint64_t(i + 1));
    // Fill them to their steady state first.
    for (int f = 0; f < 300; ++f)
        for (auto& s : systems) s.step(1.f / 60);
    size_t particles = 0;
    for (auto _ : state) {
        for (auto& s : systems) {
            s.step(1.f / 60);
            // Counts the particles alive after each step instead of assuming 10 x 500. With 5,000
            // alive, an iteration of 50 us would give 50e-6 / (5000 * 1e-9) = 10 ns per particle.
            particles += s.particles().size();
        }
        benchmark::ClobberMemory();
    }
    // time / (particles * 1e-9): nanoseconds per particle update.
    state.counters["ns/particle"] =
        benchmark::Counter(double(particles) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateTenSystems)->Arg(0)->Arg(1)->ArgName("radiusMode");

}  // namespace
