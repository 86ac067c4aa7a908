#include "desktop/headless.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "desktop/frame_times.h"
#include "desktop/monkey.h"
#include "desktop/screen.h"
#include "desktop/script_player.h"
#include "desktop/session.h"
#include "engine/core/background.h"
#include "engine/core/director.h"

namespace cakeparty {

int outputsFailed(Session& session, FrameTimes& times, bool finished) {
    const std::string& why = !session.trace().failure().empty() ? session.trace().failure()
                             : finished                        ? times.finish()
                                                               : times.failure();
    if (why.empty()) return 0;
    std::fprintf(stderr, "cakeparty: %s\n", why.c_str());
    return 1;
}

int runHeadless(const Options& o) {
    if (o.script.empty() && !o.until && !o.monkey) {
        std::fprintf(stderr, "cakeparty: --headless needs --script, --until or --monkey\n");
        return 2;
    }
    std::vector<ScriptCommand> script;
    if (!o.script.empty()) {
        auto loaded = ScriptPlayer::load(o.script);
        if (!loaded) return 2;
        script = std::move(*loaded);
    }
    std::error_code ec;
    std::filesystem::create_directories(o.shots, ec);
    Session session;
    FrameTimes times;
    std::string error;
    if (!times.open(o.frameTimes, &error) || !session.start(o, false, &error)) {
        std::fprintf(stderr, "cakeparty: %s\n", error.c_str());
        return 1;
    }
    if (!session.launch()) {
        std::fprintf(stderr, "cakeparty: the game did not start\n");
        return 1;
    }
    Screen screen;
    screen.setOutput(o.frameWidth, o.frameHeight);  // shots at the frame's own pixels
    if (o.monkey) {
        const uint32_t seed = o.seed.value_or(1);
        // Drawn as the window draws, so the renderer's damage and purges are shaken too.
        std::function<void()> draw;
        if (o.drawEveryFrame) draw = [&screen] { screen.draw(false); };
        const MonkeyReport report = runMonkey(session, o.monkey, seed, o.start, draw);
        std::fputs(describe(report, seed).c_str(), stdout);
        if (outputsFailed(session, times, true)) return 1;
        return report.failure.empty() ? 0 : 1;
    }
    ScriptPlayer player(std::move(script), o.script, o.shots, session, screen);
    auto* director = engine::Director::getInstance();
    const uint64_t lastFrame = o.until ? frameAt(*o.until) : UINT64_MAX;
    while (director->getFrameCount() < lastFrame && !session.quitRequested()) {
        if (auto status = player.beforeFrame()) return *status != 0 ? *status : outputsFailed(session, times, true);
        // Without --until the run ends once the script is played out.
        if (!o.until && player.done()) break;
        const auto frameStart = std::chrono::steady_clock::now();
        times.beginFrame();
        director->stepFrame(1.0f / 60);  // the virtual clock, whatever the game asks of the window
        times.stepped();
        if (o.drawEveryFrame) screen.draw(false);
        times.endFrame();
        if (outputsFailed(session, times, false)) return 1;
        // Paced like the window, whose loop idles until the next frame is due: what is left of
        // the frame goes to the background worker, if it has anything to do.
        if (o.drawEveryFrame)
            engine::waitForBackgroundIdle(
                std::chrono::duration<double>(frameStart + std::chrono::microseconds(16667) -
                                              std::chrono::steady_clock::now()).count());
    }
    return outputsFailed(session, times, true);
}

}  // namespace cakeparty
