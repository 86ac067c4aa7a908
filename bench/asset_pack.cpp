// Building the whole asset pack from the manifest on two cores, as a fresh build does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef CAKEPARTY_ASSETGEN
#define CAKEPARTY_ASSETGEN "assetgen"
#endif
#ifndef CAKEPARTY_MANIFEST
#define CAKEPARTY_MANIFEST "assets/manifest"
#endif

static void BM_AssetPackOnTwoCores(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path out = fs::temp_directory_path() / "cakeparty-bench-pack";
    // Pinned to two cores where taskset is there; the generator runs two workers.
    const std::string pin = std::system("command -v taskset >/dev/null 2>&1") == 0 ? "taskset -c 0,1 " : "";
    const std::string cmd = pin + "'" + CAKEPARTY_ASSETGEN + "' --manifest '" + CAKEPARTY_MANIFEST + "' --out '" +
                            out.string() + "' --jobs 2 >/dev/null 2>&1";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(out, ec);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("the asset generator failed");
    }
    std::error_code ec;
    fs::remove_all(out, ec);
}
BENCHMARK(BM_AssetPackOnTwoCores)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
