// A frame drawn at two pixels a point: the same picture as one drawn at one and enlarged, but
// sharp where there are letters and edges.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/layer.h"
#include "engine/render/label.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

using namespace engine;

namespace {

constexpr int kW = 240, kH = 120;

NodePtr scene() {
    auto root = Node::create();
    auto back = LayerColor::create({250, 240, 220, 255});
    back->setContentSize({float(kW), float(kH)});
    root->addChild(back);
    auto label = Label::createWithSystemFont("Happy birthday", "Arial", 22);
    label->setTextColor({120, 60, 20, 255});
    label->setPosition(120, 80);
    root->addChild(label);
    auto card = Sprite::createWithTexture(Texture::solid(40, 30, {40, 120, 220, 255}));
    card->setPosition(60, 35);
    card->setRotation(20);
    root->addChild(card);
    return root;
}

Image drawn(float scale) {
    Renderer r(kW, kH, scale);
    r.clear({0, 0, 0, 255});
    scene()->visit(r, AffineTransform::identity());
    r.flush();
    return r.readPixels();
}

// The one-pixel-a-point frame enlarged twice, smoothly, as a window would show it.
Image enlarged(const Image& small) {
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, small.width, small.height);
    cairo_surface_flush(src);
    unsigned char* d = cairo_image_surface_get_data(src);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            const Color4B p = small.at(x, y);
            auto* px = reinterpret_cast<uint32_t*>(d + size_t(y) * cairo_image_surface_get_stride(src)) + x;
            *px = 0xff000000u | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
        }
    cairo_surface_mark_dirty(src);
    cairo_surface_t* big = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, small.width * 2, small.height * 2);
    cairo_t* cr = cairo_create(big);
    cairo_scale(cr, 2, 2);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    Image out = Image::fromSurface(big);
    cairo_surface_destroy(big);
    cairo_surface_destroy(src);
    return out;
}

// Sum of the absolute second differences of brightness: high for crisp edges, low for soft.
double edgeEnergy(const Image& im, int x0, int y0, int x1, int y1) {
    auto lum = [&](int x, int y) {
        const Color4B p = im.at(x, y);
        return 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
    };
    double e = 0;
    for (int y = y0 + 1; y < y1 - 1; ++y)
        for (int x = x0 + 1; x < x1 - 1; ++x)
            e += std::fabs(4 * lum(x, y) - lum(x - 1, y) - lum(x + 1, y) - lum(x, y - 1) - lum(x, y + 1));
    return e;
}

}  // namespace

TEST(DeviceScaleTest, TwoPixelsAPointDrawTheSamePictureSharper) {
    const Image sharp = drawn(2), soft = enlarged(drawn(1));
    ASSERT_EQ(sharp.width, 2 * kW);
    ASSERT_EQ(sharp.height, 2 * kH);
    ASSERT_EQ(soft.width, sharp.width);
    // Same picture: same places and colours, within what bilinear enlarging blurs.
    double diff = 0;
    for (int y = 0; y < sharp.height; ++y)
        for (int x = 0; x < sharp.width; ++x) {
            const Color4B a = sharp.at(x, y), b = soft.at(x, y);
            diff += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    EXPECT_LT(diff / (3.0 * sharp.width * sharp.height), 6) << "mean difference per channel";
    // Sharper where the letters (top half) and the turned card's edges (bottom left) are.
    const double textSharp = edgeEnergy(sharp, 0, 0, 2 * kW, kH), textSoft = edgeEnergy(soft, 0, 0, 2 * kW, kH);
    EXPECT_GT(textSharp, 1.4 * textSoft);
    const double cardSharp = edgeEnergy(sharp, 0, kH, kW, 2 * kH), cardSoft = edgeEnergy(soft, 0, kH, kW, 2 * kH);
    EXPECT_GT(cardSharp, 1.2 * cardSoft);
}
