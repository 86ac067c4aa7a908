#include "desktop/window.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "desktop/dump.h"
#include "desktop/frame_times.h"
#include "desktop/headless.h"
#include "desktop/screen.h"
#include "desktop/script_player.h"
#include "desktop/session.h"
#include "engine/core/director.h"
#include "engine/core/event_listener.h"
#include "engine/core/frame_clock.h"
#include "engine/render/renderer.h"

namespace cakeparty {

namespace {

/// Window pixels (origin top-left) to design points (origin bottom-left), exact fit.
engine::Vec2 toWorld(SDL_Window* w, float px, float py) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(w, &ww, &wh);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    return {px / float(ww) * win.width, win.height - py / float(wh) * win.height};
}

}  // namespace

int runWindow(const Options& opt) {
    Options o = opt;
    std::error_code ec;
    std::filesystem::create_directories(o.shots, ec);  // as headless does: shots and dumps land there
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "cakeparty: no display (%s); try --headless\n", SDL_GetError());
        return 1;
    }
    // A first window in a comfortable size for the desktop, portrait like the design.
    int w = o.frameGiven ? o.frameWidth : 576, h = o.frameGiven ? o.frameHeight : 768;
    SDL_Window* window = SDL_CreateWindow("cakeparty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!sdl) {
        std::fprintf(stderr, "cakeparty: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GetRendererOutputSize(sdl, &w, &h);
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
            SDL_Texture* tex = nullptr;
            int texW = 0, texH = 0;
            bool down = false, paused = false, fullscreen = false;
            engine::FrameClock clock(director->getAnimationInterval());
            uint64_t last = SDL_GetPerformanceCounter();
            while (!session.quitRequested()) {
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                    auto* events = director->getEventDispatcher();
                    switch (e.type) {
                        case SDL_QUIT: session.requestQuit(); break;
                        case SDL_MOUSEBUTTONDOWN:
                            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                                down = true;
                                events->queueTouchBegan(toWorld(window, float(e.button.x), float(e.button.y)));
                            }
                            break;
                        case SDL_MOUSEMOTION:
                            if (down && e.motion.which != SDL_TOUCH_MOUSEID)
                                events->queueTouchMoved(toWorld(window, float(e.motion.x), float(e.motion.y)));
                            break;
                        case SDL_MOUSEBUTTONUP:
                            if (down && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                                down = false;
                                events->queueTouchEnded(toWorld(window, float(e.button.x), float(e.button.y)));
                            }
                            break;
                        case SDL_FINGERDOWN:
                        case SDL_FINGERMOTION:
                        case SDL_FINGERUP: {
                            int ww = 1, wh = 1;
                            SDL_GetWindowSize(window, &ww, &wh);
                            const engine::Vec2 p = toWorld(window, e.tfinger.x * ww, e.tfinger.y * wh);
                            if (e.type == SDL_FINGERDOWN) events->queueTouchBegan(p);
                            else if (e.type == SDL_FINGERMOTION) events->queueTouchMoved(p);
                            else events->queueTouchEnded(p);
                            break;
                        }
                        case SDL_KEYUP:
                            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                                e.key.keysym.sym == SDLK_AC_BACK)
                                events->queueKeyReleased(engine::KeyCode::kBack);
                            else if (e.key.keysym.sym == SDLK_F11) {
                                fullscreen = !fullscreen;
                                SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                            }
                            break;
                        case SDL_WINDOWEVENT:
                            if ((e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                 e.window.event == SDL_WINDOWEVENT_MINIMIZED) && !paused) {
                                paused = true;
                                session.pause();
                            } else if ((e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                        e.window.event == SDL_WINDOWEVENT_RESTORED) && paused) {
                                paused = false;
                                session.resume();
                            }
                            break;
                        default: break;
                    }
                }
                const uint64_t now = SDL_GetPerformanceCounter();
                // After a stall the clock catches up a little, never all at once, and always in
                // frames of one interval.
                int due = clock.advance(double(now - last) / double(SDL_GetPerformanceFrequency()));
                last = now;
                bool stepped = false;
                times.beginFrame();
                for (; due > 0 && !session.quitRequested(); --due) {
                    if (player) {
                        if (auto end = player->beforeFrame()) {
                            status = *end;
                            session.requestQuit();
                            break;
                        }
                    }
                    director->stepFrame(float(clock.interval()));
                    if (o.until && director->getTotalTime() >= *o.until) session.requestQuit();
                    stepped = true;
                }
                times.stepped();
                if (stepped) {
                    screen.draw(false);
                    times.endFrame();
                    cairo_surface_t* frame = screen.renderer().frame();
                    const int fw = cairo_image_surface_get_width(frame), fh = cairo_image_surface_get_height(frame);
                    const unsigned char* pixels = cairo_image_surface_get_data(frame);
                    const int stride = cairo_image_surface_get_stride(frame);
                    if (!tex || fw != texW || fh != texH) {
                        if (tex) SDL_DestroyTexture(tex);
                        tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fw, fh);
                        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
                        texW = fw;
                        texH = fh;
                        SDL_UpdateTexture(tex, nullptr, pixels, stride);
                        screen.takeChanged();
                    } else {
                        // The texture holds the last frame: only what was drawn anew since goes up.
                        for (const engine::PixelBox& d : screen.takeChanged()) {
                            const SDL_Rect r{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
                            SDL_UpdateTexture(tex, &r, pixels + size_t(d.y0) * stride + size_t(d.x0) * 4, stride);
                        }
                    }
                    SDL_RenderClear(sdl);
                    SDL_RenderCopy(sdl, tex, nullptr, nullptr);  // exact fit: stretched to the window
                    SDL_RenderPresent(sdl);
                } else {
                    SDL_Delay(1);
                }
            }
            if (tex) SDL_DestroyTexture(tex);
            if (outputsFailed(session, times, true)) status = 1;
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace cakeparty
