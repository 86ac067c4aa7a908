// Drawing the running scene into a picture of the design canvas at the output's pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/platform/view_fit.h"
#include "engine/render/bar_backdrop.h"
#include "engine/render/image.h"

namespace engine { class Renderer; }

namespace cakeparty {

class Screen {
public:
    Screen();
    ~Screen();
    /// The pixels the frame is shown in (a window's output, a shot's frame); until set, the
    /// design canvas at one pixel per point. The game keeps its place (fit()) in it; a change
    /// only changes the fit, drawn whole at the next draw().
    void setOutput(int width, int height);
    int outputWidth() const { return outputW_; }
    int outputHeight() const { return outputH_; }
    /// Where the game's picture goes in the output and its pixels per point, for the running
    /// design canvas and launch frame.
    engine::ViewFit fit() const;
    /// Draws the running scene into the frame, cleared to black first, redrawing only what
    /// changed since the last frame. Without `waitForPictures` a frame that would lack pictures
    /// still being decoded is not shown: the last frame stays.
    void draw(bool waitForPictures = true);
    /// Makes the frame for the output as it is now, as the next draw() would: the first touch of
    /// a large frame's memory is paid for here (the page's start) rather than by a frame.
    void prepare();
    /// Writes the output as last drawn as a PNG (RGB): the frame, with its bars when the output
    /// has another shape. False when it cannot be written.
    bool save(const std::string& path) const;
    /// The output as last drawn, as save() writes it.
    engine::Image outputImage() const;
    /// The renderer holding the frame last shown (the game's picture, fit().scale pixels a point).
    engine::Renderer& renderer() { return *renderer_; }
    /// The frame pixels changed since the last call (by any draw, a shot's too), as rectangles
    /// that may overlap; a copy of the frame kept up to date with them is the frame.
    std::vector<engine::PixelBox> takeChanged();
    /// The bars' backdrop for the frame as last drawn, and a count that moves whenever it changes.
    const engine::BarBackdrop& bars() const { return bars_; }
    uint64_t barsVersion() const { return barsVersion_; }

private:
    std::unique_ptr<engine::Renderer> renderer_;
    std::vector<engine::PixelBox> changed_;
    int outputW_ = 0, outputH_ = 0;
    engine::BarBackdrop bars_;
    uint64_t barsVersion_ = 0;
    bool barsKnown_ = false;  // bars_ is of the frame as it is drawn now
};

}  // namespace cakeparty
