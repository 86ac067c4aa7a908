// Memory over many games in one process: the walkthrough's game (main screen to home) played
// once, twice and ten times over by the headless program; peak resident memory of each (the
// median of three runs), and how much the ten games add.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifndef CAKEPARTY_EXE
#define CAKEPARTY_EXE "cakeparty"
#endif
#ifndef CAKEPARTY_WALKTHROUGH
#define CAKEPARTY_WALKTHROUGH "assets/walkthrough.script"
#endif

extern char** environ;

namespace {

// Scratch files of this bench process, so two benches running at once keep apart.
std::string scratch(const char* what) { return "/tmp/cakeparty-bench-games-" + std::to_string(::getpid()) + what; }

// One game of the walkthrough runs from the play button to the yes that goes home; the next
// game's play button comes this much later.
constexpr double kGameStart = 10.5, kGameEnd = 196.5, kGamePeriod = 192.5;

// The walkthrough's launch and `games` copies of its first game, without shots or dumps.
// Every run holds the script of kMostGames games and quits after its own number: the runner
// keeps its script in memory, and a longer one would count as growth.
constexpr int kMostGames = 10;
std::string gamesScript(int games) {
    std::ifstream in(CAKEPARTY_WALKTHROUGH);
    std::vector<std::pair<double, std::string>> lines;
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '#') continue;
        std::istringstream s(l);
        double t;
        std::string verb, rest;
        s >> t >> verb;
        std::getline(s, rest);
        if (verb == "shot" || verb == "dump" || verb == "quit") continue;
        lines.emplace_back(t, verb + rest);
    }
    std::ostringstream out;
    out.precision(10);
    for (const auto& [t, cmd] : lines)
        if (t < kGameStart) out << t << " " << cmd << "\n";
    const double quitAt = kGameStart + games * kGamePeriod;
    for (int g = 0; g < kMostGames; ++g) {
        if (g == games) out << quitAt << " quit\n";
        for (const auto& [t, cmd] : lines)
            if (t >= kGameStart && t <= kGameEnd) out << t + g * kGamePeriod << " " << cmd << "\n";
    }
    if (games >= kMostGames) out << quitAt << " quit\n";
    return out.str();
}

// Peak resident memory of one headless run of `script`, in MB (negative when it failed);
// `extra` arguments are added to the program's.
double peakMegabytes(const std::string& script, const std::vector<std::string>& extra = {}) {
    const std::string file = scratch(".script");
    std::ofstream(file) << script;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> args = {CAKEPARTY_EXE, "--headless", "--seed", "1", "--script", file,
                                     "--data", scratch("-data")};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (err != 0) return -1;
    int status = 0;
    rusage use{};
    if (::wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return double(use.ru_maxrss) / 1024.0;
}

// The median peak of three runs: the background worker's timing moves a run's peak by a few
// MB either way (which pictures are decoded while two scenes live side by side), more than
// the growth being looked for.
double medianPeakMegabytes(const std::string& script) {
    double peaks[3];
    for (double& p : peaks)
        if ((p = peakMegabytes(script)) < 0) return -1;
    std::sort(std::begin(peaks), std::end(peaks));
    return peaks[1];
}

void BM_TenGamesInOneProcess(benchmark::State& state) {
    double one = 0, two = 0, ten = 0;
    for (auto _ : state) {
        one = medianPeakMegabytes(gamesScript(1));
        two = medianPeakMegabytes(gamesScript(2));
        ten = medianPeakMegabytes(gamesScript(10));
        if (one < 0 || two < 0 || ten < 0) state.SkipWithError("a run failed");
    }
    state.counters["peak_1_game_MB"] = one;
    state.counters["peak_2_games_MB"] = two;
    state.counters["peak_10_games_MB"] = ten;
    // The first trip home is the first time the party and a new main screen live side by
    // side through the fade: a peak every later trip repeats, not growth.
    state.counters["growth_1_to_10_MB"] = ten - one;
    state.counters["growth_2_to_10_MB"] = ten - two;
    state.SetLabel("goal: growth < 2 MB");
}
BENCHMARK(BM_TenGamesInOneProcess)->Unit(benchmark::kSecond)->Iterations(1);

// Ten games in one process drawing every frame as the window does, each game's own peak taken
// from the frame-times file's per-frame high-water marks: growth is then game 10's peak against
// game 2's within one run, free of the few MB separate runs differ by.
void BM_PeakOfEachGame(benchmark::State& state) {
    constexpr int kGames = kMostGames;
    const std::string times = scratch(".frames");
    std::vector<double> peak(kGames, 0);
    for (auto _ : state) {
        if (peakMegabytes(gamesScript(kGames), {"--draw-every-frame", "--frame-times", times}) < 0) {
            state.SkipWithError("the run failed");
            return;
        }
        std::ifstream in(times);
        for (std::string line; std::getline(in, line);) {
            double t = 0, kb = 0;
            if (std::sscanf(line.c_str(), "{\"t\":%lf", &t) != 1) continue;
            const size_t at = line.find("\"peak_kb\":");
            if (at == std::string::npos || std::sscanf(line.c_str() + at + 10, "%lf", &kb) != 1 || kb <= 0) continue;
            const int game = int((t - kGameStart) / kGamePeriod);
            if (t >= kGameStart && game >= 0 && game < kGames) peak[game] = std::max(peak[game], kb / 1024);
        }
    }
    for (int g = 0; g < kGames; ++g) state.counters["game_" + std::to_string(g + 1) + "_peak_MB"] = peak[g];
    state.counters["growth_2_to_10_MB"] = peak[kGames - 1] - peak[1];
    state.counters["worst_later_game_over_2_MB"] = *std::max_element(peak.begin() + 2, peak.end()) - peak[1];
    state.SetLabel("goal: growth < 2 MB");
}
BENCHMARK(BM_PeakOfEachGame)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
