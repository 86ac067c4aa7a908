// A hostile manifest: every picture missing and listed at the largest size a picture may have.
// What the stand-ins cost to make and to hold while a scene shows them all.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/texture_cache.h"

namespace {

// Resident memory now, in MB.
double residentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// 100 pictures a scene holds at once; range(0) 1: all of one size, 0: each of its own size.
void HostileManifestStandIns(benchmark::State& state) {
    const bool oneSize = state.range(0) != 0;
    auto& cache = engine::TextureCache::getInstance();
    cache.setStandIns([oneSize](const std::string& f) -> std::optional<engine::Size> {
        const float n = oneSize ? 0.f : float(std::atoi(f.c_str() + 1));
        return engine::Size{8192 - n, 2048};
    });
    double held = 0;
    std::fclose(std::freopen("/dev/null", "w", stderr));  // one line a picture
    for (auto _ : state) {
        cache.removeAllTextures();
        const double before = residentMegabytes();
        std::vector<engine::TexturePtr> shown;
        for (int i = 0; i < 100; ++i) shown.push_back(cache.addImage(std::to_string(i).insert(0, 1, 'p') + ".png"));
        held = residentMegabytes() - before;
        benchmark::DoNotOptimize(shown.data());
    }
    cache.setStandIns({});
    state.counters["held_MB"] = held;
    state.SetLabel(oneSize ? "one size" : "100 sizes");
}
BENCHMARK(HostileManifestStandIns)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
