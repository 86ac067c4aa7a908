// Showing the screen's frame in a window: the game's picture at its place in the window's
// pixels, the bars beside it, and only what changed sent to the display.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "engine/platform/view_fit.h"

namespace cakeparty {

class Screen;

class WindowView {
public:
    explicit WindowView(SDL_Window* window) : window_(window) {}
    ~WindowView();
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;

    /// The window's drawable size in pixels.
    void outputSize(int* w, int* h) const;
    /// A window point (SDL's mouse coordinates) -> output pixel.
    void toPixels(float x, float y, float* px, float* py) const;
    /// Shows everything anew at the next present (the window was resized or uncovered).
    void invalidate() { whole_ = true; }
    /// Sends to the window what changed on `screen` since the last present; false when nothing
    /// had to be shown (nothing is sent then).
    bool present(Screen& screen);
    /// Frames sent to the window so far.
    uint64_t presents() const { return presents_; }

private:
    SDL_Window* window_;
    bool whole_ = true;
    engine::ViewFit shownFit_;
    int shownW_ = 0, shownH_ = 0;
    uint64_t shownBars_ = 0, presents_ = 0;
    // The frame stretched onto its place, for a launch frame taller than the design.
    SDL_Surface* stretched_ = nullptr;
};

}  // namespace cakeparty
