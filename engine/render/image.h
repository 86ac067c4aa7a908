// Pixels read back from a canvas: straight-alpha RGBA, rows top-down.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

struct Image {
    int width = 0, height = 0;
    /// width * height * 4 bytes, straight (not premultiplied) alpha.
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    /// Pixel (x, y) from the top-left; transparent outside.
    Color4B at(int x, int y) const;

    /// Copies an ARGB32 or RGB24 image surface.
    static Image fromSurface(cairo_surface_t* surface);

    /// PNG with alpha (colour type 6) or without (colour type 2, transparent parts black), written
    /// to a temporary file and renamed over `path`. False (and a diagnostic) on failure.
    bool saveToFile(const std::string& path, bool withAlpha = true) const;
};

}  // namespace engine
