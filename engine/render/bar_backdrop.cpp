/*
 * Averages two opposite edges of a game frame into strips of opaque, dimmed pixels and stretches
 * those strips over the bars around the game's rectangle. makeBarBackdrop is the step that reads
 * the frame; paintBars needs just its result, so one backdrop can be painted again and again.
 * touches tells whether a change reaches the edges, and must use the same depth as strip or stale
 * strips would go unnoticed.
 */
#include "engine/render/bar_backdrop.h"

#include <algorithm>
#include <cstring>

#include "engine/render/frame_stretch.h"

namespace engine {

namespace {

// How deep into the game an edge band reaches, as a share of the frame's width or height.
constexpr int kDepthDivisor = 12;
// The bars are the game's colours, dimmed so the eye stays on the game.
constexpr int kDimPercent = 55;

// Averages the band rectangles of `frame` (premultiplied ARGB32) into one opaque pixel each.
Image strip(cairo_surface_t* frame, bool sides, bool firstEdge) {
    const int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    const unsigned char* px = cairo_image_surface_get_data(frame);
    const int n = BarBackdrop::kBands;
    Image out;
    out.width = sides ? 1 : n;
    out.height = sides ? n : 1;
    out.rgba.assign(size_t(n) * 4, 0);
    if (!px || w <= 0 || h <= 0) return out;
    const int depth = std::max(1, (sides ? w : h) / kDepthDivisor);
    const int along = sides ? h : w;
    for (int i = 0; i < n; ++i) {
        // The bands split the edge without gaps: 100 pixels along give 0 to 4, 4 to 8, and so on,
        // the last ending at 100. On an edge shorter than the band count the max keeps a band one
        // pixel long, so neighbours may share a pixel.
        const int a0 = int(int64_t(along) * i / n), a1 = std::max(a0 + 1, int(int64_t(along) * (i + 1) / n));
        PixelBox box = sides ? PixelBox{firstEdge ? 0 : w - depth, a0, firstEdge ? depth : w, a1}
                             : PixelBox{a0, firstEdge ? 0 : h - depth, a1, firstEdge ? depth : h};
        box = box.intersect({0, 0, w, h});
        uint64_t sum[3] = {0, 0, 0}, count = 0;
        // Every other pixel is plenty for an average.
        for (int y = box.y0; y < box.y1; y += 2)
            for (int x = box.x0; x < box.x1; x += 2) {
                uint32_t v;
                std::memcpy(&v, px + size_t(y) * stride + size_t(x) * 4, 4);
                // Alpha is not read: colours are premultiplied, so a transparent pixel counts as
                // black and darkens its band.
                sum[0] += (v >> 16) & 255;
                sum[1] += (v >> 8) & 255;
                sum[2] += v & 255;
                ++count;
            }
        uint8_t* o = &out.rgba[size_t(i) * 4];
        // The average is taken first and then dimmed, in whole numbers: an average of 200 gives
        // 200 * 55 / 100 = 110.
        for (int c = 0; c < 3; ++c) o[c] = uint8_t(count ? sum[c] / count * kDimPercent / 100 : 0);
        o[3] = 255;
    }
    return out;
}

void paintStrip(cairo_t* cr, const Image& s, const PixelBox& bar) {
    if (s.empty() || bar.empty()) return;
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height);
    // Cairo needs a flush before its pixels are written directly and a mark_dirty after, or it may
    // paint from older contents.
    cairo_surface_flush(src);
    unsigned char* d = cairo_image_surface_get_data(src);
    const int stride = cairo_image_surface_get_stride(src);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* p = &s.rgba[(size_t(y) * s.width + x) * 4];
            const uint32_t v = 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            std::memcpy(d + size_t(y) * stride + size_t(x) * 4, &v, 4);
        }
    cairo_surface_mark_dirty(src);
    paintStretched(cr, src, bar);
    cairo_surface_destroy(src);
}

}  // namespace

bool BarBackdrop::touches(const PixelBox& changed, int frameW, int frameH) const {
    const int depth = std::max(1, (sides ? frameW : frameH) / kDepthDivisor);
    // With side bars and a frame 1200 wide the depth is 100, so a change within columns 100 to
    // 1099 leaves the strips valid.
    const PixelBox a = sides ? PixelBox{0, 0, depth, frameH} : PixelBox{0, 0, frameW, depth};
    const PixelBox b = sides ? PixelBox{frameW - depth, 0, frameW, frameH} : PixelBox{0, frameH - depth, frameW, frameH};
    return changed.meets(a) || changed.meets(b);
}

BarBackdrop makeBarBackdrop(cairo_surface_t* frame, bool sides) {
    // Drawing still pending must reach the pixels before strip reads them directly.
    cairo_surface_flush(frame);
    BarBackdrop b;
    b.sides = sides;
    b.first = strip(frame, sides, true);
    b.second = strip(frame, sides, false);
    return b;
}

void paintBars(cairo_t* cr, const PixelBox& game, int outputW, int outputH, const BarBackdrop& bars) {
    if (bars.sides) {
        paintStrip(cr, bars.first, {0, 0, game.x0, outputH});
        paintStrip(cr, bars.second, {game.x1, 0, outputW, outputH});
    } else {
        paintStrip(cr, bars.first, {0, 0, outputW, game.y0});
        paintStrip(cr, bars.second, {0, game.y1, outputW, outputH});
    }
}

}  // namespace engine
