// The bundled walkthrough, headless: game seconds played per wall-clock second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#ifndef CAKEPARTY_EXE
#define CAKEPARTY_EXE "cakeparty"
#endif
#ifndef CAKEPARTY_WALKTHROUGH
#define CAKEPARTY_WALKTHROUGH "assets/walkthrough.script"
#endif

static void BM_Walkthrough(benchmark::State& state) {
    const bool drawEveryFrame = state.range(0) != 0;
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + CAKEPARTY_EXE +
                            "' --headless --seed 1 --script '" + CAKEPARTY_WALKTHROUGH +
                            "' --shots /tmp/cakeparty-bench-shots --data /tmp/cakeparty-bench-data" +
                            (drawEveryFrame ? " --draw-every-frame" : "") + " >/dev/null 2>&1";
    double gameSeconds = 0;  // the time of the walkthrough's last line
    {
        std::ifstream in(CAKEPARTY_WALKTHROUGH);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') gameSeconds = std::max(gameSeconds, std::atof(line.c_str()));
    }
    double wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("the walkthrough failed");
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["game_s_per_wall_s"] = gameSeconds * double(state.iterations()) / wall;
}
BENCHMARK(BM_Walkthrough)->Arg(0)->Arg(1)->ArgName("draw_every_frame")->Unit(benchmark::kMillisecond)->Iterations(3);
