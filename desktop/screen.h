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
    /// Draws the running scene into the frame, cleared to black first.
    void draw();
    /// Writes the last drawn frame as a PNG (RGB). False when it cannot be written.
    bool save(const std::string& path) const;
    engine::Renderer& renderer() { return *renderer_; }

private:
    std::unique_ptr<engine::Renderer> renderer_;
};

}  // namespace cakeparty
