// The program in a window under Xvfb: at rest it sends nothing to the display; the close button
// and F11 follow the parent's quit setting; without a display it says so at once.
#include <algorithm>
#include <functional>

#include "e2e_support.h"
#include "x_display.h"

namespace e2e {
namespace {

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }
bool haveXvfbAlone() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// The window playing `scriptText` under Xvfb, its frame times in ft.jsonl.
RunResult window(const fs::path& dir, const fs::path& scriptFile, const std::vector<std::string>& extra = {},
                 const std::string& audioDriver = "dummy") {
    std::vector<std::string> args = {"-a", "-s", "-screen 0 800x1100x24", CAKEPARTY_EXE, "--assets", CAKEPARTY_ASSETS,
                                     "--script", scriptFile.string(), "--shots", dir.string(), "--data",
                                     (dir / "data").string(), "--frame-times", (dir / "ft.jsonl").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runProgram("xvfb-run", args, dir / "err.txt",
                      {"SDL_AUDIODRIVER=" + audioDriver, "ASAN_OPTIONS=detect_leaks=0"});
}

// Frames sent to the display with game time in (from, to).
int shownBetween(const fs::path& frameTimes, double from, double to) {
    int n = 0;
    for (const auto& f : readTrace(frameTimes))
        if (f.value("shown", false) && f["t"].get<double>() > from && f["t"].get<double>() < to) ++n;
    return n;
}

TEST_F(RunnerTest, AWindowAtRestSendsNothingToTheDisplay) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    // Paused over the main screen, whose girls never stop moving: nothing is shown until resumed.
    // (The shot waits for every picture and its frame is shown next, however late a busy
    // machine decodes the rest.)
    auto r = window(dir_, script("0.5 shot warm\n3 pause\n4.5 resume\n5 quit\n"), {"--start", "MainScreen"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(shownBetween(dir_ / "ft.jsonl", 0.5, 3), 0) << "a change is shown";
    EXPECT_EQ(shownBetween(dir_ / "ft.jsonl", 3.1, 4.5), 0) << "paused, nothing is";
    // The splash holds still: once drawn, it is not sent again. (With the sound device SDL
    // picks, which a test machine seldom has: its library says nothing of it.)
    r = window(dir_, script("0.5 shot warm\n2.5 quit\n"), {}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shownBetween(dir_ / "ft.jsonl", 0.6, 2.5), 0);
    EXPECT_EQ(r.err.find("ALSA"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, TheCloseButtonAndF11FollowTheQuitSetting) {
    if (!haveXvfbAlone()) GTEST_SKIP() << "Xvfb is not installed";
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "--quit" : "--no-quit");
        XServer x(800, 1100);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        XClient you(x.display());
        ASSERT_TRUE(you.connected());
        Child game(CAKEPARTY_EXE,
                   {"--assets", CAKEPARTY_ASSETS, "--data", (dir_ / "data").string(), "--windowed",
                    allowed ? "--quit" : "--no-quit"},
                   dir_ / "err.txt",
                   {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                    "ASAN_OPTIONS=detect_leaks=0"});
        // Waits for `done` while the game runs; false when it ended first. (The window and its
        // question are both titled "cakeparty".)
        auto until = [&](const std::function<bool()>& done) {
            while (!done())
                if (!game.running()) return false;
                else ::usleep(10000);
            return true;
        };
        std::vector<unsigned long> shown;
        auto windows = [&](size_t n) {
            return until([&] { return (shown = you.windowsTitled("cakeparty")).size() == n; });
        };
        ASSERT_TRUE(windows(1)) << game.wait().err;
        const unsigned long w = shown[0];

        using Asked = std::vector<bool>;
        you.tapKey(w, "F11");
        ASSERT_TRUE(until([&] { return you.fullScreenRequests(w) == Asked{true}; })) << "F11 asks for full screen";
        you.tapKey(w, "F11");
        if (allowed) {
            ASSERT_TRUE(until([&] { return you.fullScreenRequests(w) == Asked{true, false}; })) << "and to leave it";
            you.clickClose(w);
            EXPECT_FALSE(windows(2)) << "the close button asks nothing";
            const RunResult r = game.wait();
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        // The question shows once the F11 before it was handled: full screen stayed.
        you.clickClose(w);
        ASSERT_TRUE(windows(2)) << "the close button asks a grown-up";
        EXPECT_EQ(you.fullScreenRequests(w), Asked{true}) << "F11 keeps full screen";
        you.tapKey(shown[0] == w ? shown[1] : shown[0], "Escape");  // "Keep playing"
        ASSERT_TRUE(windows(1));
        you.clickClose(w);
        ASSERT_TRUE(windows(2)) << "the game went on, and asks again";
        // A signal is no child's request: it ends the game as signals do.
        game.signal(SIGTERM);
        EXPECT_EQ(game.wait().status, 128 + SIGTERM);
    }
}

TEST_F(RunnerTest, WithoutADisplayTheWindowSaysSoInOneLineAndEnds) {
    // No display at all, and one SDL cannot reach (it would fall back to drawing off screen).
    for (const char* display : {"", ":987"}) {
        std::vector<std::string> args = {"-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "-u", "DISPLAY"};
        if (*display) args.push_back(std::string("DISPLAY=") + display);
        // A hang is cut short, not timed: the program must end on its own well before.
        for (const char* a : {"timeout", "30", CAKEPARTY_EXE, "--assets", CAKEPARTY_ASSETS}) args.push_back(a);
        args.insert(args.end(), {"--data", (dir_ / "data").string()});
        // SDL's session-bus helper keeps a buffer when the display cannot be reached.
        const auto r = runProgram("env", args, dir_ / "err.txt", {"ASAN_OPTIONS=detect_leaks=0"});
        EXPECT_EQ(r.status, 1) << display;
        EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace e2e
