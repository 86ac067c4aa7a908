// The bundled walkthrough, headless, as whole-game figures:
//   BM_Walkthrough            game seconds played per wall-clock second, drawing or not (2: every
//                             frame drawn at a sharp screen's 1536 x 2048 pixels);
//   BM_WalkthroughFrames      every frame drawn, with its cost per scene (median, p95 and max of
//                             scene building + update + draw, from --frame-times), the worst
//                             frame, frames over 16.7 ms, peak memory, and how the shots compare;
//   BM_SceneBuildFrames       the frames that build a scene and the two after them (the first use
//                             of what was built): per scene the worst, median of 5 runs
//                             (CAKEPARTY_BENCH_RUNS), and how many are over 16.7 ms;
//   BM_LongRunMemory          peak memory of a run left going for the given game seconds.
// Set CAKEPARTY_BASELINE_EXE (and CAKEPARTY_BASELINE_SCRIPT, its own walkthrough) to an older
// build to get its figures side by side in the same run, and its shots compared with ours. Both
// builds play on this build's asset pack, so only the drawing differs.
// Run it on one core: taskset -c N build/bench/bench_walkthrough
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "desktop/frame_times.h"
#include "desktop/shot_compare.h"

#ifndef CAKEPARTY_EXE
#define CAKEPARTY_EXE "cakeparty"
#endif
#ifndef CAKEPARTY_ASSETS
#define CAKEPARTY_ASSETS "build/assets"
#endif
#ifndef CAKEPARTY_WALKTHROUGH
#define CAKEPARTY_WALKTHROUGH "assets/walkthrough.script"
#endif

namespace {
namespace fs = std::filesystem;

struct Build {
    const char* label;
    std::string exe, script;
};

Build current() { return {"current", CAKEPARTY_EXE, CAKEPARTY_WALKTHROUGH}; }

Build baseline() {
    const char* exe = std::getenv("CAKEPARTY_BASELINE_EXE");
    const char* script = std::getenv("CAKEPARTY_BASELINE_SCRIPT");
    return {"baseline", exe ? exe : "", script && *script ? script : CAKEPARTY_WALKTHROUGH};
}

fs::path scratch(const Build& b) { return fs::temp_directory_path() / (std::string("cakeparty-bench-") + b.label); }

double lastScriptTime(const std::string& script) {
    double t = 0;
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') t = std::max(t, std::atof(line.c_str()));
    return t;
}

extern "C" char** environ;

// Runs the program with `args`, fresh data and shot folders; false when it fails. `peakMB`
// gets the run's own peak resident memory.
bool run(const Build& b, const std::string& args, double* peakMB = nullptr) {
    const fs::path dir = scratch(b);
    std::error_code ec;
    fs::remove_all(dir / "data", ec);
    fs::remove_all(dir / "shots", ec);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // exec: the shell becomes the program, so the rusage below is the program's own.
    const std::string cmd = "exec '" + b.exe + "' --headless --seed 1 --shots '" + (dir / "shots").string() +
                            "' --data '" + (dir / "data").string() + "' --assets '" + CAKEPARTY_ASSETS + "' " + args + " >/dev/null 2>&1";
    const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid) return false;
    if (peakMB) *peakMB = double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Walkthrough(benchmark::State& state, Build b) {
    const int64_t draw = state.range(0);
    const std::string args = std::string(draw ? " --draw-every-frame" : "") + (draw == 2 ? " --frame 1536x2048" : "");
    const double gameSeconds = lastScriptTime(b.script);
    double wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!run(b, "--script '" + b.script + "'" + args))
            state.SkipWithError("the walkthrough failed");
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["game_s_per_wall_s"] = gameSeconds * double(state.iterations()) / wall;
}

void BM_WalkthroughFrames(benchmark::State& state, Build b) {
    const fs::path times = scratch(b) / "frames.jsonl";
    double peak = 0;
    for (auto _ : state) {
        fs::create_directories(scratch(b));
        if (!run(b, "--script '" + b.script + "' --draw-every-frame --frame-times '" + times.string() + "'", &peak))
            state.SkipWithError("the walkthrough failed");
    }
    std::ifstream in(times);
    double worst = 0;
    size_t over = 0;
    for (const auto& s : cakeparty::summarizeFrameTimes(in)) {
        state.counters[s.name + "_median_ms"] = s.median;
        state.counters[s.name + "_p95_ms"] = s.p95;
        state.counters[s.name + "_max_ms"] = s.max;
        worst = std::max(worst, s.max);
    }
    std::ifstream again(times);
    for (std::string line; std::getline(again, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        if (j.value("build", 0.0) + j.value("update", 0.0) + j.value("draw", 0.0) > 1000.0 / 60) ++over;
        // A build that writes each frame's own peak resets the process's mark every frame, so
        // its peak is the highest of those.
        peak = std::max(peak, j.value("peak_kb", 0.0) / 1024.0);
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["frames_over_16_7ms"] = double(over);
    state.counters["peak_MB"] = peak;
    // The baseline's shots against ours, where both have the shot.
    const Build other = baseline();
    if (!other.exe.empty() && std::string(b.label) == "current") {
        size_t compared = 0, overLimit = 0;
        double worstShare = 0;
        for (const auto& d : cakeparty::compareShotFolders(scratch(other) / "shots", scratch(b) / "shots")) {
            if (d.share < 0) continue;  // a scene the baseline did not have
            ++compared;
            overLimit += d.share > cakeparty::kShotMaxShare;
            worstShare = std::max(worstShare, d.share);
        }
        state.counters["shots_compared"] = double(compared);
        state.counters["shots_over_limit"] = double(overLimit);
        state.counters["worst_shot_pct"] = worstShare * 100;
    }
}

// The frames that build a scene, and the first use of what it built: for each scene, the
// median over the runs of its worst building frame (building + update + draw), and how many
// frames over 16.7 ms each run has among the frames that build and the two after them.
void BM_SceneBuildFrames(benchmark::State& state, Build b) {
    const fs::path times = scratch(b) / "build-frames.jsonl";
    std::map<std::string, std::vector<double>> worstByScene;
    std::vector<double> overPerRun;
    for (auto _ : state) {
        fs::create_directories(scratch(b));
        if (!run(b, "--script '" + b.script + "' --draw-every-frame --frame-times '" + times.string() + "'"))
            state.SkipWithError("the walkthrough failed");
        std::map<std::string, double> worst;
        size_t over = 0;
        int after = 0;  // frames left to count after a building one
        std::ifstream in(times);
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object()) continue;
            const double build = j.value("build", 0.0);
            const double total = build + j.value("update", 0.0) + j.value("draw", 0.0);
            if (build > 0.05) {
                double& w = worst[j.value("name", std::string())];
                w = std::max(w, total);
                after = 3;
            }
            if (after > 0) {
                over += total > 1000.0 / 60;
                --after;
            }
        }
        for (const auto& [name, ms] : worst) worstByScene[name].push_back(ms);
        overPerRun.push_back(double(over));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    for (const auto& [name, v] : worstByScene) state.counters[name + "_build_frame_ms"] = median(v);
    state.counters["build_frames_over_16_7ms"] = median(overPerRun);
}

void BM_LongRunMemory(benchmark::State& state, Build b) {
    double peak = 0;
    for (auto _ : state)
        if (!run(b, "--until " + std::to_string(state.range(0)), &peak)) state.SkipWithError("the run failed");
    state.counters["peak_MB"] = peak;
}

// Each figure of the baseline first, so the current build's shots can be compared with its.
const bool registered = [] {
    for (const Build& b : {baseline(), current()}) {
        if (b.exe.empty()) continue;
        const std::string tag = std::string("/") + b.label;
        benchmark::RegisterBenchmark(("BM_WalkthroughFrames" + tag).c_str(), BM_WalkthroughFrames, b)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        const char* runs = std::getenv("CAKEPARTY_BENCH_RUNS");
        benchmark::RegisterBenchmark(("BM_SceneBuildFrames" + tag).c_str(), BM_SceneBuildFrames, b)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(runs && std::atoi(runs) > 0 ? std::atoi(runs) : 5);
        benchmark::RegisterBenchmark(("BM_Walkthrough" + tag).c_str(), BM_Walkthrough, b)
            ->Arg(0)
            ->Arg(1)
            ->Arg(2)
            ->ArgName("draw_every_frame")
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    for (const Build& b : {baseline(), current()}) {
        if (b.exe.empty()) continue;
        benchmark::RegisterBenchmark((std::string("BM_LongRunMemory/") + b.label).c_str(), BM_LongRunMemory, b)
            ->Arg(600)
            ->Arg(14400)
            ->ArgName("game_seconds")
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
