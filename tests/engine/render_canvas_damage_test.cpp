// A canvas drawn on between screen frames: on a frame of more pixels a point only what the
// drawing changed is drawn again, and the frame's pixels are those of a whole redraw.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;

namespace {

constexpr int kSide = 128;  // the frame, in points
constexpr int kTile = 16;   // damage is kept in whole tiles
constexpr int kCanvas = 40;

void drawFrame(Renderer& r, const std::function<void(Renderer&)>& scene) {
    r.beginFrame();
    r.clear({0, 0, 0, 255});
    scene(r);
    r.endFrame();
}

Image drawnWhole(const std::function<void(Renderer&)>& scene, float scale) {
    Renderer fresh(kSide, kSide, scale);
    fresh.clear({0, 0, 0, 255});
    scene(fresh);
    return fresh.readPixels();
}

PixelBox extent(const std::vector<PixelBox>& boxes) {
    PixelBox out;
    for (const PixelBox& b : boxes) out = out.unite(b);
    return out;
}

// The frame pixels (in whole tiles) that canvas pixels `b` (from its top-left), grown by
// `margin` canvas pixels, land on through `canvasToWorld` at `scale` pixels a point.
PixelBox landsOn(PixelBox b, int margin, const AffineTransform& canvasToWorld, float scale) {
    const AffineTransform m =
        AffineTransform{scale, 0, 0, -scale, 0, kSide * scale}.after(canvasToWorld).after({1, 0, 0, -1, 0, kCanvas});
    const Rect r = m.apply(Rect(float(b.x0 - margin), float(b.y0 - margin), float(b.x1 - b.x0 + 2 * margin),
                                float(b.y1 - b.y0 + 2 * margin)));
    const auto down = [](float v) { return int(std::floor(std::floor(v) / kTile)) * kTile; };
    const auto up = [](float v) { return int(std::ceil(std::ceil(v) / kTile)) * kTile; };
    return PixelBox{down(r.getMinX()), down(r.getMinY()), up(r.getMaxX()), up(r.getMaxY())}.intersect(
        {0, 0, int(kSide * scale), int(kSide * scale)});
}

}  // namespace

TEST(CanvasDamage, ACanvasDrawnOnIsDrawnAgainOnlyWhereItChangedWithTheWholeRedrawsPixels) {
    const TexturePtr back = gradient(kSide, kSide, 255), art = gradient(kCanvas, kCanvas, 200);
    auto over = Sprite::createWithTexture(Texture::solid(10, 30, {250, 240, 60, 200}));
    auto bite = Sprite::createWithTexture(gradient(6, 6, 255));
    // A bite drawn as an eraser, at canvas pixels 14-20 from the left, 12-18 from the top.
    bite->setBlendFunc(BlendFunc::erase());
    const PixelBox bitten{14 - 2, 12 - 2, 20 + 2, 18 + 2};  // with the margin drawing may reach
    struct Place {
        const char* what;
        AffineTransform canvasToWorld;  // the canvas's node space (y up, its bottom-left at 0)
        int rounding;                   // cairo resamples a scaled picture cut to a clip a little apart
    };
    const Place places[] = {
        {"upright", AffineTransform::translation(30, 20), 0},
        {"scaled between pixels",
         AffineTransform::translation(20.3f, 12.6f).after(AffineTransform::scaling(1.7f, 1.6f)), 1},
        {"turned and scaled", AffineTransform::translation(60, 10).after(AffineTransform::rotation(30)).after(
                                  AffineTransform::scaling(1.3f, 1.3f)), 0},
    };
    struct Drawing {
        const char* what;
        std::function<void(RenderTexture&)> draw;
        bool whole;  // the whole canvas changes
    };
    const auto bites = [&](RenderTexture& c, int n) {
        for (int i = 0; i < n; ++i) {
            bite->setPosition(17, kCanvas - 15.f);
            c.begin();
            c.drawNode(*bite);
            c.end();
        }
    };
    const Drawing drawings[] = {
        {"a bite", [&](RenderTexture& c) { bites(c, 1); }, false},
        {"a clear", [&](RenderTexture& c) { c.clear(0.2f, 0.5f, 0.9f, 0.8f); }, true},
        {"drawing by hand", [&](RenderTexture& c) {
             cairo_t* cr = c.renderer()->context();
             cairo_rectangle(cr, 1, 1, 3, 3);
             cairo_fill(cr);
             c.end();
         }, true},
        {"more bites than are remembered", [&](RenderTexture& c) { bites(c, 30); }, true},
    };
    for (const float scale : {1.f, 2.f})
        for (const Place& p : places)
            for (const Drawing& d : drawings) {
                const std::string what = std::string(d.what) + ", " + p.what + ", at " + std::to_string(scale);
                auto canvas = RenderTexture::create(kCanvas, kCanvas);
                auto picture = Sprite::createWithTexture(art);
                picture->setPosition(kCanvas / 2.f, kCanvas / 2.f);
                canvas->drawNode(*picture);
                const auto scene = [&](Renderer& r) {
                    r.drawTexture(*back, Rect(0, 0, kSide, kSide), AffineTransform::identity());
                    r.drawTexture(*canvas->getTexture(), Rect(0, 0, kCanvas, kCanvas), p.canvasToWorld);
                    // Something over the bitten part, so its redraw is cut to the damage.
                    over->setPosition(p.canvasToWorld.apply(Vec2{17, kCanvas - 15.f}));
                    over->visit(r, AffineTransform::identity());
                };
                Renderer r(kSide, kSide, scale);
                drawFrame(r, scene);
                drawFrame(r, scene);
                EXPECT_TRUE(r.damage().empty()) << what;
                d.draw(*canvas);
                drawFrame(r, scene);
                EXPECT_LE(maxDifference(r.readPixels(), drawnWhole(scene, scale)), p.rounding) << what;
                // Beyond what changed, only at one pixel a point, where the canvas is drawn whole.
                const bool only = !d.whole && scale > 1;
                const PixelBox canvasBox = landsOn({0, 0, kCanvas, kCanvas}, 0, p.canvasToWorld, scale);
                const PixelBox drawn = extent(r.damage());
                if (only) EXPECT_EQ(drawn.intersect(landsOn(bitten, 2, p.canvasToWorld, scale)), drawn) << what;
                else EXPECT_EQ(drawn.intersect(canvasBox), canvasBox) << what;
            }
}

TEST(CanvasDamage, ACanvasOverTheFrameIsNoOverlayWhileDrawnOnInPlaces) {
    // A canvas over all of the frame, bitten frame after frame, over many calls: those are not
    // kept drawn apart as under an overlay coming in. Cleared, it is one.
    const TexturePtr back = gradient(kSide, kSide, 255), a = gradient(20, 16, 180);
    auto bite = Sprite::createWithTexture(Texture::solid(8, 8, kRed));
    bite->setBlendFunc(BlendFunc::erase());
    auto picture = Sprite::createWithTexture(gradient(kSide, kSide, 230));
    picture->setPosition(kSide / 2.f, kSide / 2.f);
    struct Case {
        const char* what;
        bool clear;
    };
    for (const Case c : {Case{"bitten", false}, Case{"cleared", true}}) {
        auto canvas = RenderTexture::create(kSide, kSide);
        canvas->drawNode(*picture);
        int n = 0;
        const auto scene = [&](Renderer& r) {
            r.drawTexture(*back, Rect(0, 0, kSide, kSide), AffineTransform::identity());
            for (int i = 0; i < 6; ++i)
                r.drawTexture(*a, Rect(0, 0, 20, 16), AffineTransform::translation(8.f + 18 * i, 50));
            r.drawTexture(*canvas->getTexture(), Rect(0, 0, kSide, kSide), AffineTransform::identity());
            const AffineTransform moving = AffineTransform::translation(10.f + 3 * n, 90).after(AffineTransform::rotation(8.f * n));
            r.drawTexture(*a, Rect(0, 0, 20, 16), moving);
        };
        Renderer r(kSide, kSide, 2);
        drawFrame(r, scene);
        for (n = 1; n <= 4; ++n) {
            if (c.clear) canvas->clear(0.1f * n, 0.4f, 0.6f, 0.5f);
            bite->setPosition(20.f * n, 30);
            canvas->drawNode(*bite);
            drawFrame(r, scene);
            EXPECT_EQ(r.keepsDrawnUnder(), c.clear) << c.what << ", frame " << n;
            EXPECT_EQ(maxDifference(r.readPixels(), drawnWhole(scene, 2)), 0) << c.what << ", frame " << n;
        }
    }
}

TEST(CanvasDamage, WhatChangedInPlaceHoldsEveryFramePixelTheChangeTouches) {
    // The canvas alone drawn whole before and after some of its pixels change (and are marked
    // so exactly): every frame pixel that differs lies in the box, which stays near them.
    const TexturePtr art = gradient(kCanvas, kCanvas, 230);
    struct Place {
        const char* what;
        AffineTransform canvasToWorld;
        float scale;
    };
    const Place places[] = {
        {"upright", AffineTransform::translation(30, 20), 1},
        {"upright, two pixels a point", AffineTransform::translation(30, 20), 2},
        {"scaled between pixels",
         AffineTransform::translation(20.3f, 12.6f).after(AffineTransform::scaling(1.7f, 1.6f)), 2},
        {"squeezed", AffineTransform::translation(40.5f, 30.25f).after(AffineTransform::scaling(0.6f, 0.45f)), 1},
        {"turned and scaled",
         AffineTransform::translation(60, 10).after(AffineTransform::rotation(30)).after(
             AffineTransform::scaling(1.3f, 1.3f)),
         2},
    };
    const PixelBox changes[] = {{17, 20, 19, 21}, {0, 37, 3, 40}, {30, 6, 31, 7}};  // one at the corner
    for (const Place& p : places)
        for (const PixelBox& change : changes) {
            auto canvas = RenderTexture::create(kCanvas, kCanvas);
            auto picture = Sprite::createWithTexture(art);
            picture->setPosition(kCanvas / 2.f, kCanvas / 2.f);
            canvas->drawNode(*picture);
            Texture& tex = *canvas->getTexture();
            const auto shown = [&] {
                Renderer r(kSide, kSide, p.scale);
                r.clear({0, 0, 0, 255});
                r.drawTexture(tex, Rect(0, 0, kCanvas, kCanvas), p.canvasToWorld);
                return r.readPixels();
            };
            const auto call = [&] {
                DrawCommand c;
                c.texture = &tex;
                c.picture = tex.id();
                c.version = tex.version();
                c.src = Rect(0, 0, kCanvas, kCanvas);
                c.nodeToWorld = p.canvasToWorld;
                c.box = {0, 0, int(kSide * p.scale), int(kSide * p.scale)};
                return c;
            };
            const Image before = shown();
            const DrawCommand was = call();
            cairo_t* cr = cairo_create(tex.surface());
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_rectangle(cr, change.x0, change.y0, change.x1 - change.x0, change.y1 - change.y0);
            cairo_fill(cr);
            cairo_destroy(cr);
            tex.markModified(change);
            const Image after = shown();
            const AffineTransform toFrame{p.scale, 0, 0, -p.scale, 0, kSide * p.scale};
            const std::optional<PixelBox> box = changedInPlace(was, call(), toFrame);
            const std::string what = std::string(p.what) + ", changed at " + std::to_string(change.x0) + ", " +
                                     std::to_string(change.y0);
            ASSERT_TRUE(box) << what;
            int outside = 0;
            for (int y = 0; y < after.height; ++y)
                for (int x = 0; x < after.width; ++x)
                    outside += !(after.at(x, y) == before.at(x, y)) && !box->meets({x, y, x + 1, y + 1});
            EXPECT_EQ(outside, 0) << what;
            EXPECT_LT(box->area() * 4, landsOn({0, 0, kCanvas, kCanvas}, 0, p.canvasToWorld, p.scale).area()) << what;
        }
}
