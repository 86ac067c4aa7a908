// Small fixtures shared by the renderer tests.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace render_test {

// The tolerance is inclusive and applies to each channel by itself, alpha too: with 12, a channel
// of 243 matches 255 and 242 does not. The channels are compared as ints, so the differences can
// go below zero without wrapping.
inline bool isColor(engine::Color4B p, engine::Color4B want, int tol = 12) {
    auto close = [tol](int a, int b) { return a - b <= tol && b - a <= tol; };
    return close(p.r, want.r) && close(p.g, want.g) && close(p.b, want.b) && close(p.a, want.a);
}

inline constexpr engine::Color4B kRed{255, 0, 0, 255};
inline constexpr engine::Color4B kBlue{0, 0, 255, 255};
inline constexpr engine::Color4B kClear{0, 0, 0, 0};

/// w x h of `fill`, with the top-left pixel `corner`.
inline engine::TexturePtr markedTexture(int w, int h, engine::Color4B fill, engine::Color4B corner) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        // Offset 0 is the first pixel of the top row, and the rest get `fill`.
        const engine::Color4B c = i == 0 ? corner : fill;
        px[i] = c.r; px[i + 1] = c.g; px[i + 2] = c.b; px[i + 3] = c.a;
    }
    return engine::Texture::fromRGBA(w, h, px);
}

/// A fresh empty folder for one test.
inline std::filesystem::path tempDir(const std::string& name) {
    // The process id keeps test programs running at the same time out of each other's folders.
    // Within one process, reusing a name wipes the earlier folder.
    auto d = std::filesystem::temp_directory_path() / ("cakeparty_render_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

/// Writes a w x h PNG of one colour through cairo.
inline void writeSolidPng(const std::string& path, int w, int h, engine::Color4B c) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    // SOURCE stores the colour with its alpha instead of blending it over what is there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// Binary mode keeps zero bytes and line endings as they are. A file that cannot be opened gives an
// empty string.
inline std::string readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A picture with detail everywhere, so any resampling difference shows; its right half is
// `rightAlpha` opaque.
inline engine::TexturePtr gradient(int w, int h, uint8_t rightAlpha = 160) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t((x * 7 + y * 3) % 256);
            p[3] = x < w / 2 ? 255 : rightAlpha;
        }
    return engine::Texture::fromRGBA(w, h, px);
}

/// The largest difference of any channel of any pixel of two pictures of one size.
inline int maxDifference(const engine::Image& a, const engine::Image& b) {
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const engine::Color4B p = a.at(x, y), q = b.at(x, y);
            for (int d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a}) worst = std::max(worst, std::abs(d));
        }
    return worst;
}

}  // namespace render_test
