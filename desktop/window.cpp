#include "desktop/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "desktop/frame_times.h"
#include "desktop/headless.h"
#include "desktop/screen.h"
#include "desktop/script_player.h"
#include "desktop/session.h"
#include "desktop/window_icon.h"
#include "desktop/window_view.h"
#include "engine/core/director.h"
#include "engine/core/event_listener.h"
#include "engine/core/frame_clock.h"

namespace cakeparty {

namespace {

constexpr const char* kNoDisplay = "cakeparty: no display to open a window on; run it with --headless\n";

// Whether SDL could only offer a stand-in for a display (Debian's SDL falls back to drawing off
// screen when there is none): a window nobody sees. Asked for by name, it is what was wanted.
bool onlyOffScreen() {
    if (SDL_getenv("SDL_VIDEODRIVER")) return false;
    const char* d = SDL_GetCurrentVideoDriver();
    return !d || std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0;
}

// Seconds of the performance counter between two readings.
double seconds(uint64_t from, uint64_t to) { return double(to - from) / double(SDL_GetPerformanceFrequency()); }

// The game's one touch from the mouse or a finger, through the view's fit: a touch that starts on
// a bar reaches nothing; one that moves onto a bar stays at the game's edge.
class Pointer {
public:
    Pointer(const WindowView& view, const Screen& screen) : view_(view), screen_(screen) {}

    void handle(const SDL_Event& e) {
        auto* events = engine::Director::getInstance()->getEventDispatcher();
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    begin(events, fromWindow(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (down_ && e.motion.which != SDL_TOUCH_MOUSEID)
                    events->queueTouchMoved(fromWindow(float(e.motion.x), float(e.motion.y)).point);
                break;
            case SDL_MOUSEBUTTONUP:
                if (down_ && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    down_ = false;
                    events->queueTouchEnded(fromWindow(float(e.button.x), float(e.button.y)).point);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int ow = 1, oh = 1;
                view_.outputSize(&ow, &oh);
                const engine::FitPoint p = fromPixels(e.tfinger.x * float(ow), e.tfinger.y * float(oh));
                if (e.type == SDL_FINGERDOWN) begin(events, p);
                else if (!down_) break;
                else if (e.type == SDL_FINGERMOTION) events->queueTouchMoved(p.point);
                else {
                    down_ = false;
                    events->queueTouchEnded(p.point);
                }
                break;
            }
            default: break;
        }
    }

private:
    void begin(engine::EventDispatcher* events, const engine::FitPoint& p) {
        if (p.onBar) return;
        down_ = true;
        events->queueTouchBegan(p.point);
    }
    engine::FitPoint fromWindow(float x, float y) const {
        float px = 0, py = 0;
        view_.toPixels(x, y, &px, &py);
        return fromPixels(px, py);
    }
    engine::FitPoint fromPixels(float px, float py) const {
        const engine::Size design = engine::Director::getInstance()->getWinSize();
        engine::FitPoint p = engine::outputToDesign(screen_.fit(), design, px, py);
        p.point.x = std::clamp(p.point.x, 0.f, design.width);
        p.point.y = std::clamp(p.point.y, 0.f, design.height);
        return p;
    }
    const WindowView& view_;
    const Screen& screen_;
    bool down_ = false;
};

}  // namespace

int runWindow(const Options& opt) {
    Options o = opt;
    std::error_code ec;
    std::filesystem::create_directories(o.shots, ec);  // as headless does: shots and dumps land there
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    // The window's own pixels, sent to the display only where they changed; SDL would otherwise
    // copy them through a GL texture, all of them, every time (on a software GL, a core's worth).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // With no Wayland display, trying one only adds its library's complaint to ours.
    if (!SDL_getenv("WAYLAND_DISPLAY")) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    // A signal (logout, shutdown, kill) is no child's request: with quitting off it ends the
    // program as signals do, instead of arriving as a close request that asks a grown-up.
    if (!o.settings.quit) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || onlyOffScreen()) {
        std::fputs(kNoDisplay, stderr);
        SDL_Quit();
        return 1;
    }
    // A first window in a comfortable size for the desktop, portrait like the design.
    int w = o.frameGiven ? o.frameWidth : 576, h = o.frameGiven ? o.frameHeight : 768;
    bool fullscreen = o.settings.fullscreen;
    SDL_Window* window =
        SDL_CreateWindow("cakeparty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (window) setWindowIcon(window, o.assets.empty() ? defaultAssetsDir() : o.assets);
    if (!window || !SDL_GetWindowSurface(window)) {
        std::fprintf(stderr, "cakeparty: cannot open a window: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    WindowView view(window);
    // The launch lays the game out for the window it opens in; later sizes only change the fit.
    view.outputSize(&w, &h);
    o.frameWidth = w;
    o.frameHeight = h;

    int status = 0;
    {
        Session session;
        FrameTimes times;
        std::string error;
        if (!times.open(o.frameTimes, &error) || !session.start(o, true, &error) || !session.launch()) {
            std::fprintf(stderr, "cakeparty: %s\n", error.empty() ? "the game did not start" : error.c_str());
            status = 1;
        } else {
            auto* director = engine::Director::getInstance();
            Screen screen;
            screen.setOutput(w, h);
            Pointer pointer(view, screen);
            std::unique_ptr<ScriptPlayer> player;
            if (!o.script.empty()) {
                auto script = ScriptPlayer::load(o.script);
                if (!script) {
                    status = 2;
                    session.requestQuit();
                } else {
                    player = std::make_unique<ScriptPlayer>(std::move(*script), o.script, o.shots, session, screen);
                }
            }
            bool focusPaused = false, redraw = true;
            // Frames to go on drawing after the last sign of change: a paused game that showed
            // nothing new for these sleeps until an event or its next scripted line.
            constexpr int kSettle = 2;
            int restless = kSettle;
            const double interval = director->getAnimationInterval();
            engine::FrameClock clock(interval);
            uint64_t last = SDL_GetPerformanceCounter();
            const uint64_t untilFrame = o.until ? frameAt(*o.until) : UINT64_MAX;
            auto handle = [&](const SDL_Event& e) {
                restless = kSettle;
                switch (e.type) {
                    case SDL_QUIT:
                        if (session.quitGate().allows(QuitRequest::CloseWindow)) session.requestQuit();
                        break;
                    case SDL_KEYUP:
                        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                            e.key.keysym.sym == SDLK_AC_BACK)
                            director->getEventDispatcher()->queueKeyReleased(engine::KeyCode::kBack);
                        else if (e.key.keysym.sym == SDLK_F11 &&
                                 !(fullscreen && !session.quitGate().quitAllowed())) {
                            fullscreen = !fullscreen;
                            SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                        }
                        break;
                    case SDL_WINDOWEVENT:
                        switch (e.window.event) {
                            case SDL_WINDOWEVENT_FOCUS_LOST:
                            case SDL_WINDOWEVENT_MINIMIZED:
                                if (!focusPaused) {
                                    focusPaused = true;
                                    session.pause();
                                }
                                break;
                            case SDL_WINDOWEVENT_FOCUS_GAINED:
                            case SDL_WINDOWEVENT_RESTORED:
                                if (focusPaused) {
                                    focusPaused = false;
                                    session.resume();
                                }
                                break;
                            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                                int ow = 0, oh = 0;
                                view.outputSize(&ow, &oh);
                                screen.setOutput(ow, oh);
                                view.invalidate();
                                redraw = true;
                                break;
                            }
                            case SDL_WINDOWEVENT_EXPOSED: view.invalidate(); break;
                            default: break;
                        }
                        break;
                    default: pointer.handle(e); break;
                }
            };
            while (!session.quitRequested()) {
                // Wait for events until the next frame is due; a paused game that has settled
                // sleeps whole until an event or the next frame something is due at.
                const bool asleep = director->isPaused() && restless <= 0;
                const uint64_t wake = std::min(untilFrame, player ? player->nextFrame() : UINT64_MAX);
                const uint64_t frame = director->getFrameCount();
                double wait = interval - clock.lag() - seconds(last, SDL_GetPerformanceCounter());
                if (asleep) wait = wake == UINT64_MAX ? -1 : double(wake - std::min(wake, frame)) * interval + wait;
                SDL_Event e;
                const int ms = wait < 0 && asleep ? -1 : int(std::ceil(std::max(0.0, wait) * 1000));
                if (ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, ms)) {
                    handle(e);
                    while (SDL_PollEvent(&e)) handle(e);
                }
                const uint64_t now = SDL_GetPerformanceCounter();
                int due = 0;
                if (asleep) {
                    // The frames slept through are owed in full, up to what is due, so the
                    // script's lines keep their frames; nothing moves in them.
                    const double slept = seconds(last, now) + clock.lag();
                    const uint64_t owed = uint64_t(std::max(0.0, slept / interval));
                    due = int(std::min<uint64_t>({owed, wake > frame ? wake - frame : 1, 1u << 20}));
                    clock = engine::FrameClock(interval);
                } else {
                    // After a stall the clock catches up a little, never all at once, and always
                    // in frames of one interval.
                    due = clock.advance(seconds(last, now));
                }
                last = now;
                bool stepped = false;
                if (due > 0) times.beginFrame();
                for (; due > 0 && !session.quitRequested(); --due) {
                    if (player) {
                        if (auto end = player->beforeFrame()) {
                            status = *end;
                            session.requestQuit();
                            break;
                        }
                    }
                    director->stepFrame(float(interval));
                    if (o.until && director->getTotalTime() >= *o.until) session.requestQuit();
                    stepped = true;
                }
                if (!stepped && !redraw) {
                    // Uncovered or the like: the frame as it is.
                    view.present(screen);
                    continue;
                }
                if (stepped) times.stepped();
                screen.draw(false);
                const bool shown = view.present(screen);
                if (stepped) times.endFrame(shown);
                redraw = false;
                if (shown || !director->isPaused()) restless = kSettle;
                else --restless;
            }
            if (outputsFailed(session, times, true)) status = 1;
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace cakeparty
