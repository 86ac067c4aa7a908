// A frame shown at another size: stretched smoothly over the whole output, its pixels replacing
// what the output held.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>

#include "engine/render/frame_stretch.h"

namespace {

cairo_surface_t* filled(int w, int h, uint32_t argb) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    for (int i = 0; i < w * h; ++i) px[i] = argb;
    cairo_surface_mark_dirty(s);
    return s;
}

uint32_t at(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

}  // namespace

TEST(FrameStretch, FillsTheWholeOutputSmoothlyAndReplacesWhatWasThere) {
    constexpr uint32_t kRed = 0xffff0000, kHalfBlue = 0x80000080, kGreen = 0xff00ff00;
    // Left half opaque red, right half half-transparent blue (premultiplied).
    cairo_surface_t* frame = filled(4, 2, kRed);
    unsigned char* px = cairo_image_surface_get_data(frame);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            reinterpret_cast<uint32_t*>(px + y * cairo_image_surface_get_stride(frame))[x] = kHalfBlue;
    cairo_surface_mark_dirty(frame);

    struct Case {
        int w, h;
    };
    for (const Case c : {Case{4, 2}, Case{8, 6}, Case{5, 9}}) {
        cairo_surface_t* out = filled(c.w, c.h, kGreen);
        engine::stretchFrame(frame, out);
        EXPECT_EQ(at(out, 0, 0), kRed) << c.w << "x" << c.h;
        EXPECT_EQ(at(out, 0, c.h - 1), kRed) << c.w << "x" << c.h;
        // Not blended over the green that was there: the frame's own pixel, alpha included.
        EXPECT_EQ(at(out, c.w - 1, c.h - 1), kHalfBlue) << c.w << "x" << c.h;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) EXPECT_EQ(at(out, x, y) & 0x0000ff00, 0u) << x << "," << y;
        if (c.w == 8) {
            const uint32_t seam = at(out, 4, 3);  // where red meets blue: a mix of the two
            EXPECT_NE(seam, kRed);
            EXPECT_NE(seam, kHalfBlue);
        }
        cairo_surface_destroy(out);
    }
    cairo_surface_destroy(frame);
}
