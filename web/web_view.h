// Showing the screen's frame in the page's canvas: the canvas holds the output's pixels (the
// page at its device pixel ratio), the game's picture at its place, the bars beside it, and
// only the rectangles that changed are put into it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/view_fit.h"

namespace cakeparty {

class Screen;

class WebView {
public:
    /// The canvas's size in device pixels as the page lays it out now.
    static void outputSize(int* w, int* h);
    /// Shows everything anew at the next present (the page was resized).
    void invalidate() { whole_ = true; }
    /// Puts into the canvas what changed on `screen` since the last present; false when nothing
    /// had to be shown.
    bool present(Screen& screen);
    /// Makes the canvas's copy of the output for `screen` now, so the first present does not.
    void prepare(const Screen& screen);

private:
    // The output's size for `screen`, and where its frame goes in it.
    static void outputOf(const Screen& screen, int* w, int* h, engine::ViewFit* fit);
    void fitOutput(int w, int h);

    bool whole_ = true;
    engine::ViewFit shownFit_;
    int shownW_ = 0, shownH_ = 0;
    uint64_t shownBars_ = 0;
    std::vector<uint8_t> rgba_;  // the output as the canvas takes it
};

}  // namespace cakeparty
