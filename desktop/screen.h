// Drawing the running scene into a picture of the design canvas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace engine { class Renderer; }

namespace cakeparty {

class Screen {
public:
    Screen();
    ~Screen();
    /// Draws the running scene into the frame, cleared to black first, redrawing only what
    /// changed since the last frame. Without `waitForPictures` a frame that would lack pictures
    /// still being decoded is not shown: the last frame stays.
    void draw(bool waitForPictures = true);
    /// Writes the last drawn frame as a PNG (RGB). False when it cannot be written.
    bool save(const std::string& path) const;
    /// The renderer holding the frame last shown.
    engine::Renderer& renderer() { return *renderer_; }
    /// The frame pixels changed since the last call (by any draw, a shot's too), as rectangles
    /// that may overlap; a copy of the frame kept up to date with them is the frame.
    std::vector<engine::PixelBox> takeChanged();

private:
    std::unique_ptr<engine::Renderer> renderer_;
    std::vector<engine::PixelBox> changed_;
};

}  // namespace cakeparty
