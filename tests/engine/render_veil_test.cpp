// A veil blended over a kept picture gives exactly what copying it and cairo's fill give.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/render/veil_blend.h"

using namespace engine;

namespace {

// Random premultiplied pixels: clear, opaque or between.
cairo_surface_t* randomPicture(int w, int h, unsigned seed) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // The generator's sequence depends only on the seed, so two calls with the same size and seed
    // give identical pictures.
    std::mt19937 rng(seed);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Of the four kinds, 0 is clear, 1 is opaque, and 2 and 3 both draw an alpha from 0 to
            // 255, so about half the pixels are usually translucent.
            const unsigned kind = rng() % 4;
            const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : rng() % 256;
            // Premultiplied colour may not exceed its alpha: with a = 128 each channel falls in
            // 0..128, and a clear pixel gets zero in all three.
            const auto c = [&] { return a ? rng() % (a + 1) : 0u; };
            reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] = a << 24 | c() << 16 | c() << 8 | c();
        }
    // The pixels were written behind cairo's back, so it must be told before it next uses the
    // surface.
    cairo_surface_mark_dirty(s);
    return s;
}

// The first pixel where `a` and `b` differ, "" when none.
std::string difference(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    // One size and stride serve both surfaces, so `b` must have the format and dimensions of `a`.
    const int stride = cairo_image_surface_get_stride(a);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto at = [&](cairo_surface_t* s) {
                return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + size_t(y) * stride)[x];
            };
            if (at(a) != at(b)) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): %08x, cairo %08x", x, y, at(a), at(b));
                return text;
            }
        }
    return "";
}

}  // namespace

TEST(VeilBlend, MatchesCopyingAndCairosFill) {
    constexpr int kW = 45, kH = 13;
    struct Case {
        const char* what;
        Color3B color;
        std::vector<PixelBox> boxes;
    };
    const Case cases[] = {
        {"black, whole", {0, 0, 0}, {{0, 0, kW, kH}}},
        {"white, whole", {255, 255, 255}, {{0, 0, kW, kH}}},
        {"a colour, two boxes at odd columns", {37, 201, 118}, {{1, 0, 8, 5}, {9, 4, 42, 13}}},
        {"a colour, a box past the edges", {250, 3, 128}, {{-4, -2, 30, 20}}},
    };
    // Every alpha a layer's opacity gives, and some a fill's own alpha scales further.
    std::vector<double> alphas;
    for (int a = 1; a <= 255; ++a) alphas.push_back(a / 255.0);
    // These land between the 8-bit steps: 128 / 255 * 200 / 255 is about 100.39 / 255, so rounding
    // of the alpha is tested too.
    for (const int a : {3, 77, 128, 254}) alphas.push_back(a / 255.0 * (200 / 255.0));
    // A different seed from the destinations' 9, so a picture that was not copied shows up as a
    // difference.
    cairo_surface_t* under = randomPicture(kW, kH, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const double alpha : alphas) {
            SCOPED_TRACE(alpha);
            // Both destinations start out the same, and the whole surfaces are compared, so a
            // pixel changed outside the boxes fails as well.
            cairo_surface_t* ours = randomPicture(kW, kH, 9);
            cairo_surface_t* theirs = randomPicture(kW, kH, 9);
            ASSERT_TRUE(blendVeil(ours, under, veilPixel(c.color, alpha), c.boxes));
            // Copied box by box, then each box filled with the colour.
            cairo_t* cr = cairo_create(theirs);
            for (const PixelBox& b : c.boxes) {
                // Boxes hold corners, not sizes: {9, 4, 42, 13} becomes 33 wide and 9 high. Cairo
                // clips the box that starts at (-4, -2) to the surface.
                cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_set_source_surface(cr, under, 0, 0);
                // Keeps the rectangle as the current path, so the colour fill below covers exactly
                // the copied pixels.
                cairo_fill_preserve(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                cairo_set_source_rgba(cr, c.color.r / 255.0, c.color.g / 255.0, c.color.b / 255.0, alpha);
                cairo_fill(cr);
            }
            cairo_destroy(cr);
            EXPECT_EQ(difference(ours, theirs), "");
            cairo_surface_destroy(ours);
            cairo_surface_destroy(theirs);
        }
    }
    cairo_surface_destroy(under);
}

TEST(VeilBlend, RefusesSurfacesItCannotBlend) {
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_t* smaller = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 7);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
    // The box fits the 8 x 8 frame, but the other surface is one row short.
    EXPECT_FALSE(blendVeil(frame, smaller, 0x80000000u, {{0, 0, 8, 8}}));
    // Sizes agree here; only the A8 format differs, tried first as the picture beneath and then as
    // the destination.
    EXPECT_FALSE(blendVeil(frame, mask, 0x80000000u, {{0, 0, 8, 8}}));
    EXPECT_FALSE(blendVeil(mask, frame, 0x80000000u, {{0, 0, 8, 8}}));
    for (cairo_surface_t* s : {frame, smaller, mask}) cairo_surface_destroy(s);
}
