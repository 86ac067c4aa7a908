// How long the settings store takes to write out and to set a value when it holds many keys.
#include "engine/io/user_default.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// mkdtemp makes the directory and writes its name over the X's in place, so it needs a string's
// writable buffer, not a literal. On success the directory is new, so a run does not start from
// another run's file.
std::string scratchStore() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cakeparty-bench-XXXXXX").string();
    char* dir = ::mkdtemp(tmpl.data());
    return dir ? std::string(dir) + "/UserDefault.xml" : std::string("UserDefault.xml");
}

// Spreads the keys over four value types by i % 4, the same way on each call: key 9 is a bool (9 %
// 4 = 1) and true (9 % 3 = 0), key 10 is the float 2.5.
void fillStore(engine::UserDefault& ud, int keys) {
    for (int i = 0; i < keys; ++i) {
        std::string k = "SpineDataFlag_entry" + std::to_string(i);
        switch (i % 4) {
        case 0: ud.setIntegerForKey(k, i); break;
        case 1: ud.setBoolForKey(k, i % 3 == 0); break;
        case 2: ud.setFloatForKey(k, static_cast<float>(i) * 0.25f); break;
        default: ud.setStringForKey(k, "value number " + std::to_string(i)); break;
        }
    }
}

void removeStore(const std::string& path) {
    // Taking ec makes a failed clean-up report there instead of throwing out of the benchmark.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
}

void BM_FlushStore(benchmark::State& state) {
    auto& ud = engine::UserDefault::getInstance();
    std::string path = scratchStore();
    ud.setStorePath(path);
    fillStore(ud, static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        // The value changes before each flush, so the store differs from what the last flush saw.
        ud.setIntegerForKey("SpineIndex", ++n);
        benchmark::DoNotOptimize(ud.flush());
    }
    state.SetComplexityN(state.range(0));
    removeStore(path);
}
BENCHMARK(BM_FlushStore)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SetInLargeStore(benchmark::State& state) {
    auto& ud = engine::UserDefault::getInstance();
    std::string path = scratchStore();
    ud.setStorePath(path);
    fillStore(ud, static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        ++n;
        // Cycles through entry0 to entry999, which fillStore() has already set, so the loop adds
        // no keys however long it runs.
        ud.setIntegerForKey("SpineDataFlag_entry" + std::to_string(n % 1000), n);
    }
    removeStore(path);
}
BENCHMARK(BM_SetInLargeStore)->Arg(10000);

void BM_ReloadStore(benchmark::State& state) {
    auto& ud = engine::UserDefault::getInstance();
    std::string path = scratchStore();
    ud.setStorePath(path);
    fillStore(ud, static_cast<int>(state.range(0)));
    // Written out before the timed loop, so that reload() has the filled store to read.
    ud.flush();
    for (auto _ : state) {
        ud.reload();
        benchmark::DoNotOptimize(ud.getIntegerForKey("SpineDataFlag_entry0"));
    }
    removeStore(path);
}
BENCHMARK(BM_ReloadStore)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
