// Drawing the running scene into a picture of the design canvas.
#pragma once

#include <memory>
#include <string>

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
    /// The renderer holding the frame last shown; its damage() is what the last draw changed.
    engine::Renderer& renderer() { return *renderer_; }

private:
    std::unique_ptr<engine::Renderer> renderer_;
};

}  // namespace cakeparty
