// cakeparty in a web page: the same session, screen and script player as the desktop program,
// driven by the browser's animation frames. The page (web/index.html) passes the options it
// reads from its address as a command line: a script makes it play that script on the virtual
// clock, as the headless runner does, and tell the page when it is over.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "desktop/frame_times.h"
#include "desktop/options.h"
#include "desktop/screen.h"
#include "desktop/script_player.h"
#include "desktop/session.h"
#include "engine/core/background.h"
#include "engine/core/director.h"
#include "engine/core/frame_clock.h"
#include "engine/render/label.h"
#include "engine/platform/view_fit.h"
#include "web/web_view.h"

namespace cakeparty {
namespace {

// clang-format off
EM_JS(void, cakeFinished, (int status), { if (Module.onGameEnd) Module.onGameEnd(status); });
EM_JS(void, cakeSyncStore, (), { if (Module.syncStore) Module.syncStore(); });
// clang-format on

using Clock = std::chrono::steady_clock;

struct Page {
    Options o;
    Session session;
    Screen screen;
    WebView view;
    FrameTimes times;
    std::unique_ptr<ScriptPlayer> player;
    engine::FrameClock clock{1.0 / 60};
    Clock::time_point last = Clock::now();
    bool down = false, paused = false, finished = false;
    int sinceSync = 0;
    uintmax_t storeStamp = 0;  // as last copied to IndexedDB (0: nothing yet)
    double idleOverrun = 0;    // the longest the background work went past its idle time, seconds
};
Page* gPage = nullptr;

void finish(int status) {
    Page& p = *gPage;
    if (p.finished) return;
    p.finished = true;
    emscripten_cancel_main_loop();
    engine::deliverFinishedWork();
    cakeFinished(status);
}

// Gives the background work `seconds` of the frame's idle time. A long job stops between two of
// its steps once the time is up, so only a step can take it past: the longest such overrun is
// kept, since it delays the next frame.
void giveIdleTime(Page& p, double seconds) {
    const auto start = Clock::now();
    engine::waitForBackgroundIdle(seconds);
    p.idleOverrun = std::max(p.idleOverrun, std::chrono::duration<double>(Clock::now() - start).count() - seconds);
}

// A cheap mark of the writable folder's state: the sizes and times of its files.
uintmax_t storeStamp(const std::string& dir) {
    uintmax_t stamp = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const auto t = std::filesystem::last_write_time(e.path(), ec).time_since_epoch().count();
        stamp = stamp * 31 + uintmax_t(t) + std::filesystem::file_size(e.path(), ec);
    }
    return stamp;
}

// The store and the pictures live in IndexedDB: copied there soon after anything changed.
void syncStoreIfChanged(Page& p) {
    if (++p.sinceSync < 30) return;
    p.sinceSync = 0;
    const uintmax_t stamp = storeStamp(p.session.writableDir());
    if (stamp == p.storeStamp) return;
    p.storeStamp = stamp;
    cakeSyncStore();
}

void frame() {
    Page& p = *gPage;
    auto* director = engine::Director::getInstance();
    const auto start = Clock::now();
    int due = 0;
    if (p.player) {
        // The script's run: its frames as fast as the page allows, on the virtual clock, the
        // screen shown once an animation frame.
        due = INT32_MAX;
    } else {
        int ow = 0, oh = 0;
        WebView::outputSize(&ow, &oh);
        if (ow != p.screen.outputWidth() || oh != p.screen.outputHeight()) {
            p.screen.setOutput(ow, oh);
            engine::Label::drawLettersAhead(p.screen.fit().scale);
        }
        due = p.clock.advance(std::chrono::duration<double>(start - p.last).count());
    }
    p.last = start;
    const bool everyFrame = p.player && p.o.drawEveryFrame;
    bool stepped = false;
    if (due > 0 && !everyFrame) p.times.beginFrame();
    for (; due > 0; --due) {
        if (p.player) {
            if (auto end = p.player->beforeFrame()) return finish(*end);
            if (p.player->done()) return finish(0);
            if (Clock::now() - start > std::chrono::milliseconds(12)) break;
        }
        // Timed from here, as the headless runner times its frames: a script's shots are not the frame's.
        if (everyFrame) p.times.beginFrame();
        const auto frameStart = Clock::now();
        director->stepFrame(float(p.clock.interval()));
        stepped = true;
        if (p.session.quitRequested()) return finish(0);
        if (everyFrame) {
            // Every frame drawn and shown, timed as the window's are, and what is left of its
            // 1/60 s given to the background work while it has any, as the window's loop idles.
            p.times.stepped();
            p.screen.draw(false);
            p.times.endFrame(p.view.present(p.screen));
            const double spent = std::chrono::duration<double>(Clock::now() - frameStart).count();
            if (spent < 1.0 / 60) giveIdleTime(p, 1.0 / 60 - spent);
            stepped = false;
        }
    }
    if (stepped) p.times.stepped();
    p.screen.draw(false);
    const bool shown = p.view.present(p.screen);
    if (stepped) p.times.endFrame(shown);
    syncStoreIfChanged(p);
    // What is left of the frame goes to the background work (pictures decoding).
    const double left = 1.0 / 60 - std::chrono::duration<double>(Clock::now() - start).count();
    if (left > 0.002) giveIdleTime(p, left - 0.002);
}

}  // namespace
}  // namespace cakeparty

using cakeparty::gPage;

extern "C" {

// The page's one touch (pointer events: touch, pen or mouse, the first finger only) in canvas
// pixels: 0 down, 1 move, 2 up or cancelled. A touch that starts on a bar reaches nothing.
EMSCRIPTEN_KEEPALIVE void cake_touch(int phase, float px, float py) {
    if (!gPage || gPage->player) return;
    auto& p = *gPage;
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    const engine::Size design = engine::Director::getInstance()->getWinSize();
    engine::FitPoint at = engine::outputToDesign(p.screen.fit(), design, px, py);
    at.point.x = std::clamp(at.point.x, 0.f, design.width);
    at.point.y = std::clamp(at.point.y, 0.f, design.height);
    if (phase == 0) {
        if (at.onBar) return;
        p.down = true;
        events->queueTouchBegan(at.point);
    } else if (p.down && phase == 1) {
        events->queueTouchMoved(at.point);
    } else if (p.down) {
        p.down = false;
        events->queueTouchEnded(at.point);
    }
}

// The back key: Escape, Backspace, or the browser's back gesture.
EMSCRIPTEN_KEEPALIVE void cake_back() {
    if (gPage && !gPage->player) engine::Director::getInstance()->getEventDispatcher()->queueKeyReleased(engine::KeyCode::kBack);
}

// The game's clock, seconds since launch (for the page's test, which waits on it).
EMSCRIPTEN_KEEPALIVE double cake_game_time() { return gPage ? engine::Director::getInstance()->getTotalTime() : 0; }

// The longest the background work went past the idle time a frame gave it, milliseconds.
EMSCRIPTEN_KEEPALIVE double cake_idle_overrun_ms() { return gPage ? gPage->idleOverrun * 1000 : 0; }

// The page hidden (another tab, the tablet's home button) or shown again.
EMSCRIPTEN_KEEPALIVE void cake_visible(int visible) {
    if (!gPage || gPage->player || gPage->paused == !visible) return;
    gPage->paused = !visible;
    if (visible) {
        gPage->session.resume();
        gPage->clock = engine::FrameClock(gPage->clock.interval());
        gPage->last = cakeparty::Clock::now();
    } else {
        gPage->session.pause();
    }
}

}  // extern "C"

int main(int argc, char** argv) {
    using namespace cakeparty;
    // The page's own option, not the runner's: a script's run drawn at the page's pixels.
    std::vector<const char*> args(argv, argv + argc);
    const auto pageScreen = std::find(args.begin(), args.end(), std::string_view("--page-screen"));
    const bool atPagePixels = pageScreen != args.end();
    if (atPagePixels) args.erase(pageScreen);
    std::string error;
    auto o = parseOptions(int(args.size()), args.data(), &error);
    if (!o) {
        std::fprintf(stderr, "cakeparty: %s\n", error.c_str());
        return 2;
    }
    gPage = new Page;
    Page& p = *gPage;
    p.o = *o;
    std::vector<ScriptCommand> script;
    if (!p.o.script.empty()) {
        auto loaded = ScriptPlayer::load(p.o.script);
        if (!loaded) {
            cakeFinished(2);
            return 2;
        }
        script = std::move(*loaded);
    }
    std::error_code ec;
    std::filesystem::create_directories(p.o.shots, ec);
    if (!p.o.frameGiven && p.o.script.empty()) {
        // The launch lays the game out for the page it opens in.
        WebView::outputSize(&p.o.frameWidth, &p.o.frameHeight);
    }
    if (!p.times.open(p.o.frameTimes, &error) || !p.session.start(p.o, p.o.script.empty(), &error) ||
        !p.session.launch()) {
        std::fprintf(stderr, "cakeparty: %s\n", error.empty() ? "the game did not start" : error.c_str());
        cakeFinished(1);
        return 1;
    }
    if (!script.empty()) {
        p.player = std::make_unique<ScriptPlayer>(std::move(script), p.o.script, p.o.shots, p.session, p.screen);
    }
    if (!p.player || atPagePixels) {
        int ow = 0, oh = 0;
        WebView::outputSize(&ow, &oh);
        p.screen.setOutput(ow, oh);
    }
    // The frame and the canvas's copy of it are large at a high pixel ratio: made before the
    // first frame, which would otherwise pay for touching all that memory first.
    p.screen.prepare();
    p.view.prepare(p.screen);
    // The page's background work runs between frames on this thread, where the browser can draw
    // text: a scene's labels are drawn there at the screen's pixels before its first frame.
    engine::Label::drawLettersAhead(p.screen.fit().scale);
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
