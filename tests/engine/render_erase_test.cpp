// Erasing by an alpha mask on whole pixels gives exactly what cairo's erasing paint gives.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <vector>
#include <random>

#include "engine/render/erase_blit.h"

using namespace engine;

namespace {

// A premultiplied picture of random pixels (alpha 0, 255 or between), or a random mask; with
// `runs`, the mask's values come in runs of up to 20 of one kind, as a brush's do.
cairo_surface_t* randomSurface(cairo_format_t format, int w, int h, unsigned seed, bool runs = false) {
    cairo_surface_t* s = cairo_image_surface_create(format, w, h);
    std::mt19937 rng(seed);
    // The bytes are written straight into cairo's memory, so rows are stepped by the stride, which
    // can exceed the width: A8 rows are padded to a multiple of four, so a 21 pixel mask has 24
    // bytes a row.
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned kind = 0, left = 0;
    // Kind 0 gives clear, 1 gives solid, and 2 and 3 both give a random value, so about half the
    // pixels fall in between. `kind` and `left` live outside the lambda so that a run carries on
    // from call to call, even over the end of a row. Without `runs`, `left` is 1 and a new kind is
    // drawn each time.
    const auto alpha = [&] {
        if (!runs || left == 0) {
            kind = rng() % 4;
            left = runs ? 1 + rng() % 20 : 1;
        }
        --left;
        return kind == 0 ? 0u : kind == 1 ? 255u : rng() % 256;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (format == CAIRO_FORMAT_A8) {
                data[size_t(y) * stride + x] = uint8_t(alpha());
                continue;
            }
            const uint32_t a = alpha();
            // Premultiplied colour may not exceed its alpha: with a = 128 a channel lands in 0 to
            // 128, and a clear pixel is all zero.
            const auto c = [&] { return a ? rng() % (a + 1) : 0u; };
            reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] = a << 24 | c() << 16 | c() << 8 | c();
        }
    cairo_surface_mark_dirty(s);
    return s;
}

// Height and stride are read from `a` alone, so both surfaces must have the same size and format.
bool samePixels(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int h = cairo_image_surface_get_height(a), stride = cairo_image_surface_get_stride(a);
    return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), size_t(h) * stride) == 0;
}

}  // namespace

TEST(EraseBlit, MatchesCairosErasingPaint) {
    struct Case {
        const char* what;
        int x, y;
        uint8_t opacity;
        std::vector<PixelBox> clips;  // none: unclipped
        bool runs = false;            // a mask of long clear and solid runs
    };
    // The mask is 21 by 17 and the picture 50 by 40, so at (40, 30) a 10 by 10 corner overlaps, at
    // (-9, -4) 12 by 13 pixels do, and at (80, 2) none.
    const Case cases[] = {
        {"inside, full strength", 7, 5, 255, {}},
        {"inside, half strength", 7, 5, 128, {}},
        {"over the top-left corner", -9, -4, 255, {}},
        {"over the bottom-right corner, faint", 40, 30, 31, {}},
        {"clipped to two boxes", 3, 2, 200, {{10, 8, 16, 20}, {18, 4, 30, 12}}},
        {"wholly outside", 80, 2, 255, {}},
        {"runs, full strength", 7, 5, 255, {}, true},
        {"runs, faint, over the left edge", -5, 3, 90, {}, true},
        {"runs, clipped at odd columns", 2, 1, 255, {{3, 2, 14, 15}, {17, 6, 25, 18}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cairo_surface_t* mask = randomSurface(CAIRO_FORMAT_A8, 21, 17, 1, c.runs);
        cairo_surface_t* ours = randomSurface(CAIRO_FORMAT_ARGB32, 50, 40, 2);
        // The same seed as `ours` gives both pictures equal pixels to start from.
        cairo_surface_t* theirs = randomSurface(CAIRO_FORMAT_ARGB32, 50, 40, 2);
        // The call must return true even where the mask misses the picture.
        ASSERT_TRUE(eraseByMask(ours, mask, c.x, c.y, c.opacity, c.clips.empty() ? nullptr : &c.clips));
        cairo_t* cr = cairo_create(theirs);
        for (const PixelBox& b : c.clips) cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        // The boxes form one path, so the clip is their union. Clipping to an empty path would
        // shut out all drawing, hence the check.
        if (!c.clips.empty()) cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
        cairo_set_source_surface(cr, mask, c.x, c.y);
        cairo_rectangle(cr, c.x, c.y, 21, 17);
        // This second clip intersects with the boxes and keeps the paint to the mask's rectangle.
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, c.opacity / 255.0);
        cairo_destroy(cr);
        EXPECT_TRUE(samePixels(ours, theirs));
        for (cairo_surface_t* s : {mask, ours, theirs}) cairo_surface_destroy(s);
    }
}

TEST(EraseBlit, TakesOnlyAnAlphaMaskOverColour) {
    cairo_surface_t* argb = randomSurface(CAIRO_FORMAT_ARGB32, 8, 8, 3);
    cairo_surface_t* a8 = randomSurface(CAIRO_FORMAT_A8, 8, 8, 4);
    // A colour surface is refused as the mask, and below an alpha surface is refused as the
    // target.
    EXPECT_FALSE(eraseByMask(argb, argb, 0, 0, 255));
    EXPECT_FALSE(eraseByMask(a8, a8, 0, 0, 255));
    cairo_surface_destroy(argb);
    cairo_surface_destroy(a8);
}
