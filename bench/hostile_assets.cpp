// Hostile assets load in time linear in their size, and a particle file asking for two
// billion particles costs what the engine's cap allows, not more.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/fx/particles/particle_config.h"
#include "engine/fx/particles/particle_emitter.h"
#include "engine/fx/skeleton/skeleton_data.h"
#include "engine/fx/skeleton/skeleton_inspect.h"
#include "engine/io/plist.h"

namespace {

std::string manyBones(int n) {
    std::string j = R"({"bones": [{"name": "b0"})";
    for (int i = 1; i < n; ++i)
        j += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i - 1) + "\"}";
    return j + "]}";
}

void SkeletonWithManyBones(benchmark::State& state) {
    const std::string json = manyBones(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(engine::parseSkeletonJson(json));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SkeletonWithManyBones)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void InspectAtlasWithManyRegions(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("cakeparty-bench-" + std::to_string(::getpid()) + ".atlas")).string();
    {
        std::ofstream out(path);
        out << "\npage.png\nsize: 64,64\n";
        for (int64_t i = 0; i < state.range(0); ++i) out << "r" << i << "\n  xy: 0, 0\n  size: 1, 1\n";
    }
    for (auto _ : state) benchmark::DoNotOptimize(engine::inspectAtlasFile(path));
    std::filesystem::remove(path);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(InspectAtlasWithManyRegions)->RangeMultiplier(10)->Range(3000, 300000)->Unit(benchmark::kMillisecond)->Complexity();

// One second of frames of a system whose file asks for 2e9 particles living a second each: the cap, 2000, all alive by the end.
void ParticlesAskingForTwoBillion(benchmark::State& state) {
    const auto root = engine::parsePlist(
        "<plist><dict><key>maxParticles</key><real>2e9</real><key>particleLifespan</key><real>1</real>"
        "<key>duration</key><real>-1</real><key>speed</key><real>10</real></dict></plist>");
    const auto config = engine::particleConfigFromPlist(*root);
    for (auto _ : state) {
        engine::ParticleEmitter emitter(*config, 1);
        for (int f = 0; f < 60; ++f) emitter.step(1.f / 60);
        benchmark::DoNotOptimize(emitter.particles().size());
    }
}
BENCHMARK(ParticlesAskingForTwoBillion)->Unit(benchmark::kMillisecond);

}  // namespace
