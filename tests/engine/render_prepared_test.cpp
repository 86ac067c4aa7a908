// Prepared copies: cut and tinted pieces, and placements kept resampled in frame pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/affine_blit.h"
#include "engine/render/renderer.h"
#include "engine/render/surface_cache.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;

namespace {

cairo_surface_t* blank(int w, int h) { return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h); }

// The gradient inside a fully transparent one-pixel border.
TexturePtr framedGradient(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t((x * 7 + y * 3) % 256);
            p[3] = uint8_t(x < w / 2 ? 255 : 160);
        }
    return Texture::fromRGBA(w, h, px);
}

// Flat patches, one opaque and one see-through over part of it, on a clear ground, with single
// texels of other colours where the wide blit's 8 x 8 cells meet (x or y = 8k - 2 .. 8k), so a
// cell taken whole where one texel differs, or a row taking a texel more, shows.
TexturePtr patches(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    const auto put = [&](int x, int y, Color4B c) {
        if (x >= 0 && y >= 0 && x < w && y < h) std::copy_n(&c.r, 4, &px[(size_t(y) * w + x) * 4]);
    };
    for (int y = 3; y < 36; ++y)
        for (int x = 4; x < 44; ++x) put(x, y, {200, 120, 40, 255});
    for (int y = 20; y < 52; ++y)
        for (int x = 28; x < 60; ++x) put(x, y, {30, 160, 220, 128});
    // On cells' first texels, and on the texels just past clear cells each way.
    for (const auto& [x, y] : {std::pair{15, 10}, {31, 7}, {39, 23}, {47, 39}, {56, 12}, {52, 16}, {14, 44}, {12, 38},
                              {0, 0}, {w - 1, h - 1}})
        put(x, y, {250, 250, 90, 255});
    return Texture::fromRGBA(w, h, px);
}

// Draws `s` through `m` (picture pixels -> target pixels) with cairo's bilinear filter, as the
// blit's reference: unclipped with nothing outside the picture, or `cut` to its rectangle
// with the edge padded, as the renderer's cairo path does.
void cairoDraw(Renderer& r, cairo_surface_t* s, const AffineTransform& m, uint8_t opacity, cairo_operator_t op,
               bool cut) {
    cairo_t* cr = r.context();
    cairo_save(cr);
    const cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr, &cm);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_set_operator(cr, op);
    if (cut) {
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
        cairo_clip(cr);
    }
    cairo_paint_with_alpha(cr, opacity / 255.0);
    cairo_restore(cr);
}

}  // namespace

TEST(SurfaceCache, KeepsTheMostRecentWithinItsCountAndBytes) {
    SurfaceCache cache(2, 3 * 10 * 10 * 4);
    cache.put("a", 1, blank(10, 10));
    cache.put("b", 2, blank(10, 10));
    ASSERT_TRUE(cache.find("a"));  // a is now the most recent
    cache.put("c", 1, blank(10, 10));
    EXPECT_FALSE(cache.find("b"));
    EXPECT_TRUE(cache.find("a"));
    EXPECT_TRUE(cache.find("c"));
    // A copy bigger than what is left pushes out the least recent until it fits.
    cache.put("big", 3, blank(10, 20));
    EXPECT_FALSE(cache.find("a"));
    EXPECT_TRUE(cache.find("c"));
    EXPECT_LE(cache.bytes(), size_t(3 * 10 * 10 * 4));
    cache.put("d", 1, blank(5, 5));
    cache.forgetOwner(3);
    EXPECT_FALSE(cache.find("big"));
    EXPECT_TRUE(cache.find("d"));
}

TEST(Texture, PiecesAreViewsOrCutTintedInStepsOfEightAndForgottenWithThePicture) {
    auto tex = markedTexture(8, 8, {200, 100, 40, 255}, kBlue);
    EXPECT_EQ(tex->piece(0, 0, 8, 8, {}), tex->surface());
    EXPECT_EQ(tex->piece(4, 4, 8, 8, {}), nullptr);  // reaches past the picture
    cairo_surface_t* corner = tex->piece(0, 0, 2, 2, {});
    ASSERT_TRUE(corner);
    EXPECT_EQ(cairo_image_surface_get_width(corner), 2);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(corner))[0], 0xff0000ffu);
    // Untinted, a piece is a view of the picture's own pixels: nothing copied or kept.
    const int stride = cairo_image_surface_get_stride(tex->surface());
    EXPECT_EQ(cairo_image_surface_get_data(tex->piece(2, 3, 2, 2, {})),
              cairo_image_surface_get_data(tex->surface()) + 3 * stride + 2 * 4);
    // Colours a step apart share one copy; the copy multiplies by the rounded tint.
    cairo_surface_t* a = tex->tinted({126, 255, 255});
    EXPECT_EQ(tex->tinted({129, 255, 255}), a);
    const uint32_t px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(a))[9];
    EXPECT_EQ((px >> 16) & 255, (200u * 128 + 127) / 255);
    EXPECT_EQ(quantisedTint({253, 3, 4}), (Color3B{255, 0, 8}));
    const size_t before = pieceCache().size();
    tex.reset();
    EXPECT_EQ(pieceCache().size(), before - 1);
}

TEST(Renderer, PlacementsKeptInFramePixelsDrawAsTheDirectPathDoes) {
    // Each placement is drawn three times: directly, into a fresh copy, then from the copy.
    struct Case {
        const char* what;
        AffineTransform m;
        uint8_t opacity;
        Rect src;
        int tolerance;  // a piece's own edge is sampled where the whole picture's is cut
    };
    const Case cases[] = {
        {"scaled between pixels", AffineTransform::translation(3.3f, 4.6f).after(AffineTransform::scaling(1.7f, 0.8f)),
         255, Rect(0, 0, 24, 16), 2},
        {"turned", AffineTransform::translation(30, 10).after(AffineTransform::rotation(33)), 255, Rect(0, 0, 24, 16),
         2},
        {"turned, faded, a piece", AffineTransform::translation(30, 10).after(AffineTransform::rotation(-70)), 140,
         Rect(4, 2, 12, 10), 8},
        {"half outside", AffineTransform::translation(-10.5f, 30).after(AffineTransform::scaling(1.5f, 1.5f)), 255,
         Rect(0, 0, 24, 16), 2},
    };
    auto tex = gradient(24, 16);
    for (const Case& c : cases) {
        Renderer direct(48, 48), cached(48, 48);
        direct.clear(kBlue);
        direct.drawSurface(tex->surface(), c.src, c.m, c.opacity, BlendFunc::normal());
        const Image want = direct.readPixels();
        for (int round = 0; round < 3; ++round) {
            cached.clear(kBlue);
            cached.drawTexture(*tex, c.src, c.m, c.opacity);
            EXPECT_LE(maxDifference(cached.readPixels(), want), c.tolerance) << c.what << ", round " << round;
        }
    }
}

TEST(Renderer, APlacementEarnsItsCopyInDrawingFramesInARowWhateverUnchangedFramesComeBetween) {
    // On a frame of two pixels a point, a picture kept still gets its copy on its third frame
    // in a row; a second look at the same moment (nothing changed, nothing drawn) breaks no row.
    auto tex = gradient(24, 16);
    const AffineTransform m = AffineTransform::translation(3.3f, 4.6f).after(AffineTransform::scaling(1.7f, 0.8f));
    for (const bool looksBetween : {false, true}) {
        Renderer r(48, 48, 2);
        transformedCache().clear();
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(transformedCache().size(), 0u) << "before frame " << frame << (looksBetween ? ", looked again" : "");
            // A new frame colour each frame: the picture is drawn again whole.
            for (int look = 0; look < (looksBetween ? 2 : 1); ++look) {
                r.beginFrame();
                r.clear({uint8_t(40 * frame), 0, 0, 255});
                r.drawTexture(*tex, Rect(0, 0, 24, 16), m);
                r.endFrame();
            }
        }
        EXPECT_EQ(transformedCache().size(), 1u) << (looksBetween ? "looked again" : "");
    }
}

TEST(AffineBlit, TurnedPicturesMatchCairosBilinearDrawing) {
    struct Case {
        const char* what;
        AffineTransform m;  // picture pixels -> target pixels
        uint8_t opacity;
        cairo_operator_t op;
    };
    const auto turn = [](float tx, float ty, float deg, float s) {
        return AffineTransform::translation(tx, ty).after(AffineTransform::rotation(deg)).after(AffineTransform::scaling(s, s));
    };
    const Case cases[] = {
        {"turned 30", turn(20, 4, 30, 1), 255, CAIRO_OPERATOR_OVER},
        {"turned -100, shrunk", turn(30.4f, 40.7f, -100, 0.6f), 255, CAIRO_OPERATOR_OVER},
        {"turned 200, grown, faded", turn(40, 30, 200, 1.7f), 120, CAIRO_OPERATOR_OVER},
        {"turned 45, added", turn(10, 10, 45, 1), 255, CAIRO_OPERATOR_ADD},
        {"mirrored and turned", AffineTransform{-0.8f, 0.5f, 0.5f, 0.8f, 30, 5}, 200, CAIRO_OPERATOR_OVER},
        {"mostly off the target", turn(-20, 40, 10, 1), 255, CAIRO_OPERATOR_OVER},
    };
    auto tex = gradient(24, 16);
    // Every way of drawing: plain, vector, and the four-pixel steps where the processor has them.
    const BlitPath was = setBlitPath(BlitPath::wide);
    for (const BlitPath path : {BlitPath::plain, BlitPath::vector, BlitPath::wide}) {
        setBlitPath(path);
        for (const Case& c : cases) {
            Renderer want(48, 48), got(48, 48);
            want.clear({20, 60, 200, 180});
            got.clear({20, 60, 200, 180});
            cairoDraw(want, tex->surface(), c.m, c.opacity, c.op, false);
            ASSERT_TRUE(blitAffine(got.target(), tex->surface(), c.m, c.opacity, c.op)) << c.what;
            EXPECT_LE(maxDifference(got.readPixels(), want.readPixels()), 3) << c.what << ", way " << int(blitPath());
        }
    }
    setBlitPath(was);
    Renderer r(8, 8);
    EXPECT_FALSE(blitAffine(r.target(), tex->surface(), AffineTransform::rotation(10), 255, CAIRO_OPERATOR_DEST_OUT));
}

TEST(AffineBlit, EveryWayDrawsThePlainWaysPixels) {
    // The plain C++ rows are the reference: the vector rows (SSE2 here, WebAssembly SIMD in the
    // browser) and the four-pixel steps (where the processor has AVX2) must match them exactly.
    const BlitPath was = setBlitPath(BlitPath::wide);
    struct Case {
        const char* what;
        AffineTransform m;  // picture pixels -> target pixels
        uint8_t opacity;
        cairo_operator_t op;
        Color3B tint;
        bool clipped;
        BlitEdge edge = BlitEdge::clear;
    };
    const auto turn = [](float tx, float ty, float deg, float s) {
        return AffineTransform::translation(tx, ty).after(AffineTransform::rotation(deg)).after(AffineTransform::scaling(s, s));
    };
    const Case cases[] = {
        {"turned 30", turn(20, 4, 30, 1), 255, CAIRO_OPERATOR_OVER, {}, false},
        {"turned -100, shrunk, clipped", turn(30.4f, 40.7f, -100, 0.6f), 255, CAIRO_OPERATOR_OVER, {}, true},
        {"turned 200, grown, faded", turn(40, 30, 200, 1.7f), 120, CAIRO_OPERATOR_OVER, {}, false},
        {"turned 45, added, tinted", turn(10, 10, 45, 1), 200, CAIRO_OPERATOR_ADD, {200, 96, 40}, false},
        {"turned 3, tinted, clipped", turn(5.5f, 2.25f, 3, 1.3f), 255, CAIRO_OPERATOR_OVER, {90, 250, 10}, true},
        {"mirrored and turned", AffineTransform{-0.8f, 0.5f, 0.5f, 0.8f, 30, 5}, 200, CAIRO_OPERATOR_OVER, {}, false},
        {"half off the target's corner", turn(-8, -6, 75, 2.2f), 255, CAIRO_OPERATOR_OVER, {}, false},
        {"upright, scaled between pixels", {1.7f, 0, 0, 0.8f, 3.3f, 4.6f}, 255, CAIRO_OPERATOR_OVER, {}, false},
        {"upright on whole columns, squeezed, faded", {1, 0, 0, 1.3f, 5, 3.4f}, 150, CAIRO_OPERATOR_OVER, {}, false},
        {"on whole texels, added, tinted", {1, 0, 0, 1, 7, 9}, 255, CAIRO_OPERATOR_ADD, {200, 96, 40}, false},
        {"cut, mirrored, clipped", {-1.2f, 0, 0, 1.1f, 40.4f, 2.2f}, 255, CAIRO_OPERATOR_OVER, {}, true, BlitEdge::cut},
        {"cut, shrunk, tinted, faded", {0.6f, 0, 0, 0.6f, 20.5f, 8.25f}, 200, CAIRO_OPERATOR_OVER, {90, 250, 10}, false,
         BlitEdge::cut},
        // Magnified, where rows skip what is clear.
        {"magnified across an edge", {5, 0, 0, 5, -20.3f, -12.6f}, 255, CAIRO_OPERATOR_OVER, {}, false},
        {"magnified, cut, clipped", {5, 0, 0, 5, -20.3f, -12.6f}, 180, CAIRO_OPERATOR_OVER, {}, true, BlitEdge::cut},
        {"magnified near lone texels, cut", {4.2f, 0, 0, 4.2f, -50.5f, -190.1f}, 255, CAIRO_OPERATOR_OVER, {}, false,
         BlitEdge::cut},
        {"magnified past the picture's end, added", {6.5f, 0, 0, 4.5f, -300.2f, -100.7f}, 255, CAIRO_OPERATOR_ADD,
         {200, 96, 40}, false},
        {"magnified, cut, from the left and top edges", {7, 0, 0, 7, 10.5f, 8.5f}, 255, CAIRO_OPERATOR_OVER, {}, false,
         BlitEdge::cut},
        {"magnified, cut, to the right and bottom edges", {9, 0, 0, 9, -190.5f, -120.5f}, 255, CAIRO_OPERATOR_OVER, {},
         false, BlitEdge::cut},
        // Magnified rows mix each texel column once, for all the pixels between it and the next.
        {"twice on whole pixels, faded", {2, 0, 0, 2, -6, -4}, 90, CAIRO_OPERATOR_OVER, {}, false, BlitEdge::cut},
        {"a little magnified, added, clipped", {1.1f, 0, 0, 1.3f, 2.3f, 1.7f}, 255, CAIRO_OPERATOR_ADD, {}, true},
        {"magnified and mirrored", {-2.5f, 0, 0, 2.5f, 44.2f, -3.1f}, 255, CAIRO_OPERATOR_OVER, {}, false},
    };
    const PixelBox box{7, 5, 29, 40};
    for (const TexturePtr& tex :
         {gradient(24, 16), framedGradient(24, 16), gradient(1, 9), gradient(2, 2), patches(64, 56)}) {
        for (const Case& c : cases) {
            const auto draw = [&](BlitPath path) {
                setBlitPath(path);
                Renderer r(48, 48);
                r.clear({20, 60, 200, 180});
                EXPECT_TRUE(blitAffine(r.target(), tex->surface(), c.m, c.opacity, c.op, c.tint, c.clipped ? &box : nullptr,
                                       c.edge))
                    << c.what;
                return r.readPixels();
            };
            const Image plain = draw(BlitPath::plain);
            for (const BlitPath path : {BlitPath::vector, BlitPath::wide}) {
                const Image drawn = draw(path);
                if (blitPath() != path) continue;  // not on this processor
                EXPECT_EQ(maxDifference(drawn, plain), 0)
                    << c.what << ", " << tex->width() << " x " << tex->height() << ", way " << int(path);
            }
        }
    }
    setBlitPath(was);
}

TEST(AffineBlit, PlainCellsTakenWholeDrawExactlyTheTwoPixelSteps) {
    // The wide path gives whole runs of one-colour cells their colour: every turn (each way
    // along and across the rows), scale, opacity, tint and operator must match texel by texel.
    const bool wide = setWideBlit(true);
    if (!setWideBlit(true)) GTEST_SKIP() << "no AVX2 here";
    struct Look {
        uint8_t opacity;
        cairo_operator_t op;
        Color3B tint;
    };
    const Look looks[] = {{255, CAIRO_OPERATOR_OVER, {}},
                          {140, CAIRO_OPERATOR_OVER, {}},
                          {255, CAIRO_OPERATOR_OVER, {90, 250, 10}},
                          {200, CAIRO_OPERATOR_ADD, {200, 96, 40}}};
    auto tex = patches(64, 56);
    int k = 0;
    for (const float deg : {3.f, -8.f, 30.f, 97.f, 176.f, 250.f, -60.f})
        for (const float scale : {0.45f, 1.f, 1.36f, 2.3f}) {
            const Look& look = looks[k++ % std::size(looks)];
            // The picture's middle on the target's.
            const auto m = AffineTransform::translation(96, 96)
                               .after(AffineTransform::rotation(deg))
                               .after(AffineTransform::scaling(scale, k % 5 ? scale : -scale))
                               .after(AffineTransform::translation(-32, -28));
            Image drawn[2];
            for (const bool four : {false, true}) {
                setWideBlit(four);
                Renderer r(192, 192);
                r.clear({20, 60, 200, 180});
                ASSERT_TRUE(blitAffine(r.target(), tex->surface(), m, look.opacity, look.op, look.tint));
                drawn[four] = r.readPixels();
            }
            EXPECT_EQ(maxDifference(drawn[0], drawn[1]), 0) << "turned " << deg << ", scaled " << scale << ", look " << (k - 1) % 4;
        }
    setWideBlit(wide);
}

TEST(AffineBlit, PicturesDrawnOnAfterABlitAreBlittedAsTheyAreNow) {
    // The wide path keeps a map of the picture's plain cells on it; drawing on the picture,
    // through cairo or by hand, must leave the next blit as the two-pixel path draws it.
    const bool wide = setWideBlit(true);
    if (!setWideBlit(true)) GTEST_SKIP() << "no AVX2 here";
    auto tex = patches(64, 56);
    cairo_surface_t* pic = tex->surface();
    const auto m = AffineTransform::translation(36, 36).after(AffineTransform::rotation(25));
    const auto draw = [&](bool four) {
        setWideBlit(four);
        Renderer r(128, 128);
        r.clear({20, 60, 200, 180});
        EXPECT_TRUE(blitAffine(r.target(), pic, m, 255, CAIRO_OPERATOR_OVER));
        EXPECT_TRUE(blitAffine(r.target(), pic, m, 140, CAIRO_OPERATOR_OVER, {90, 250, 10}));  // the map as kept
        return r.readPixels();
    };
    const Image before = draw(true);
    EXPECT_EQ(maxDifference(before, draw(true)), 0);
    // Through cairo: a spot on the clear ground and another inside the opaque patch.
    cairo_t* cr = cairo_create(pic);
    cairo_set_source_rgba(cr, 0.1, 0.9, 0.3, 1);
    cairo_rectangle(cr, 50, 6, 5, 5);
    cairo_rectangle(cr, 20, 14, 6, 6);
    cairo_fill(cr);
    cairo_destroy(cr);
    const Image painted = draw(true);
    EXPECT_GT(maxDifference(painted, before), 100);
    EXPECT_EQ(maxDifference(painted, draw(false)), 0);
    draw(true);  // kept again
    // By hand, as cairo asks: flushed, written, marked dirty.
    cairo_surface_flush(pic);
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(pic) + 26 * cairo_image_surface_get_stride(pic));
    std::fill_n(row + 12, 4, 0xff000000u);
    cairo_surface_mark_dirty(pic);
    const Image written = draw(true);
    EXPECT_GT(maxDifference(written, painted), 100);
    EXPECT_EQ(maxDifference(written, draw(false)), 0);
    setWideBlit(wide);
}

TEST(AffineBlit, TintedDrawingMatchesDrawingTheTintedCopy) {
    struct Case {
        const char* what;
        AffineTransform m;  // node -> world
        uint8_t opacity;
        BlendFunc blend;
    };
    const auto place = [](float tx, float ty, float deg, float s) {
        return AffineTransform::translation(tx, ty).after(AffineTransform::rotation(deg)).after(AffineTransform::scaling(s, s));
    };
    const BlendFunc added{blend::SRC_ALPHA, blend::ONE};
    const Case cases[] = {
        {"shrunk between pixels", place(10.3f, 12.6f, 0, 0.6f), 255, BlendFunc::normal()},
        {"grown and faded", place(4, 6, 0, 1.7f), 140, BlendFunc::normal()},
        {"shrunk and added", place(20.5f, 8.25f, 0, 0.8f), 200, added},
        {"turned 30", place(20, 4, 30, 1), 255, BlendFunc::normal()},
        {"turned -100, added", place(30.4f, 40.7f, -100, 0.6f), 180, added},
    };
    const Color3B tint{200, 96, 40};
    for (const TexturePtr& tex : {framedGradient(24, 16), gradient(24, 16)}) {
        for (const Case& c : cases) {
            Renderer want(48, 48), got(48, 48);
            want.clear({20, 60, 200, 180});
            got.clear({20, 60, 200, 180});
            want.drawSurface(tex->tinted(tint), Rect(0, 0, 24, 16), c.m, c.opacity, c.blend);
            got.drawTexture(*tex, Rect(0, 0, 24, 16), c.m, c.opacity, tint, c.blend);
            EXPECT_LE(maxDifference(got.readPixels(), want.readPixels()), 3) << c.what;
        }
    }
}

TEST(AffineBlit, UprightPicturesCutToTheirOutlineMatchCairosPaddedFill) {
    // cairo's drawing of an upright picture: a padded bilinear source filled through the
    // picture's rectangle, the rectangle's partly covered pixels taking their share.
    struct Case {
        const char* what;
        AffineTransform m;  // picture pixels -> target pixels
        uint8_t opacity;
        cairo_operator_t op;
        Color3B tint;
    };
    const Case cases[] = {
        {"squeezed in height only, on whole columns", {1, 0, 0, 1.3f, 5, 3.4f}, 255, CAIRO_OPERATOR_OVER, {}},
        {"squeezed in height, faded", {1, 0, 0, 0.7f, 12, 20.25f}, 150, CAIRO_OPERATOR_OVER, {}},
        {"moved between pixels", {1, 0, 0, 1, 10.3f, 7.6f}, 255, CAIRO_OPERATOR_OVER, {}},
        {"scaled both ways", {1.7f, 0, 0, 0.8f, 3.3f, 4.6f}, 255, CAIRO_OPERATOR_OVER, {}},
        {"shrunk, added, tinted", {0.6f, 0, 0, 0.6f, 20.5f, 8.25f}, 200, CAIRO_OPERATOR_ADD, {200, 96, 40}},
        {"mirrored", {-1.2f, 0, 0, 1.1f, 40.4f, 2.2f}, 255, CAIRO_OPERATOR_OVER, {}},
        {"half outside the target", {1.5f, 0, 0, 1.5f, -10.5f, 30}, 255, CAIRO_OPERATOR_OVER, {}},
        {"grown past the target", {3.1f, 0, 0, 3.1f, -20.2f, -9.7f}, 180, CAIRO_OPERATOR_OVER, {}},
    };
    auto tex = gradient(24, 16);
    for (const Case& c : cases) {
        Renderer want(48, 48), got(48, 48);
        want.clear({20, 60, 200, 180});
        got.clear({20, 60, 200, 180});
        cairoDraw(want, tex->tinted(c.tint), c.m, c.opacity, c.op, true);
        ASSERT_TRUE(blitAffine(got.target(), tex->surface(), c.m, c.opacity, c.op, c.tint, nullptr, BlitEdge::cut))
            << c.what;
        EXPECT_LE(maxDifference(got.readPixels(), want.readPixels()), 3) << c.what;
        // Clipped, the pixels inside the clip are exactly those of the whole blit.
        Renderer clipped(48, 48);
        clipped.clear({20, 60, 200, 180});
        const PixelBox box{7, 5, 29, 40};
        ASSERT_TRUE(blitAffine(clipped.target(), tex->surface(), c.m, c.opacity, c.op, c.tint, &box, BlitEdge::cut));
        const Image whole = got.readPixels(), part = clipped.readPixels();
        int outside = 0, differ = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const bool in = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
                const Color4B p = part.at(x, y), q = in ? whole.at(x, y) : Color4B{20, 60, 200, 180};
                if (!(p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a)) ++(in ? differ : outside);
            }
        EXPECT_EQ(differ, 0) << c.what;
        EXPECT_EQ(outside, 0) << c.what;
    }
    Renderer r(8, 8);
    EXPECT_FALSE(blitAffine(r.target(), tex->surface(), AffineTransform::rotation(10), 255, CAIRO_OPERATOR_OVER, {},
                            nullptr, BlitEdge::cut));
}

TEST(AffineBlit, OneColourPicturesLaidWithoutSamplingDrawTheSampledPixels) {
    // A shade over the room: its rows laid as one colour must be the pixels sampling gives,
    // partly covered edges, opacity, clips and every way of drawing included.
    struct Case {
        const char* what;
        AffineTransform m;  // picture pixels -> target pixels
        uint8_t opacity;
        bool clipped;
    };
    const Case cases[] = {
        {"grown between pixels", {1.6f, 0, 0, 1.6f, 3.3f, 4.6f}, 255, false},
        {"squeezed, faded, clipped", {0.7f, 0, 0, 1.3f, 10.25f, 2.5f}, 120, true},
        {"mirrored, past the target", {-3.1f, 0, 0, 2.2f, 50.2f, -9.7f}, 200, false},
        {"on whole pixels", {2, 0, 0, 2, 6, 8}, 255, true},
    };
    const PixelBox box{7, 5, 29, 40};
    const BlitPath was = blitPath();
    for (const Color4B colour : {Color4B{40, 20, 90, 140}, Color4B{200, 120, 40, 255}, Color4B{0, 0, 0, 0}}) {
        const std::vector<uint8_t> px = [&] {
            std::vector<uint8_t> v(20 * 14 * 4);
            for (size_t i = 0; i < v.size(); i += 4) std::copy_n(&colour.r, 4, &v[i]);
            return v;
        }();
        const TexturePtr tex = Texture::fromRGBA(20, 14, px);
        for (const Case& c : cases)
            for (const BlitPath path : {BlitPath::plain, BlitPath::vector}) {
                setBlitPath(path);
                const auto draw = [&](bool oneColour) {
                    Renderer r(48, 48);
                    r.clear({20, 60, 200, 180});
                    EXPECT_TRUE(blitAffine(r.target(), tex->surface(), c.m, c.opacity, CAIRO_OPERATOR_OVER, {},
                                           c.clipped ? &box : nullptr, BlitEdge::cut, oneColour));
                    return r.readPixels();
                };
                EXPECT_EQ(maxDifference(draw(true), draw(false)), 0)
                    << c.what << ", alpha " << int(colour.a) << ", way " << int(path);
            }
    }
    setBlitPath(was);
}

TEST(Renderer, BigPicturesSqueezedOrFadedDrawAsCairoDoes) {
    // The renderer's own paths for whole pictures (the blit, an opaque picture copied) against
    // cairo's drawing of the same, on a frame the size of a phone screen's strip.
    // Smooth colours, half of them see-through, and an opaque copy.
    std::vector<uint8_t> px(96 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            uint8_t* p = &px[(size_t(y) * 96 + x) * 4];
            p[0] = uint8_t(x * 255 / 96), p[1] = uint8_t(y * 255 / 64), p[2] = uint8_t((x + y) * 255 / 160);
            p[3] = x < 48 ? 255 : 160;
        }
    auto soft = Texture::fromRGBA(96, 64, px);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    auto solid = Texture::fromRGBA(96, 64, px);
    EXPECT_TRUE(solid->opaque());
    EXPECT_FALSE(soft->opaque());
    struct Case {
        const char* what;
        const TexturePtr* tex;
        AffineTransform m;  // node -> world
        uint8_t opacity;
    };
    const Case cases[] = {
        {"squeezed in height", &solid, {1, 0, 0, 1.04f, 0, -1.3f}, 255},
        {"squeezed and faded", &soft, {1, 0, 0, 1.3f, 0, -9.6f}, 170},
        {"laid on whole pixels, opaque", &solid, {1, 0, 0, 1, 0, 0}, 255},
        {"small and scaled", &soft, {0.5f, 0, 0, 0.6f, 20.3f, 10.7f}, 255},
    };
    for (const Case& c : cases) {
        Renderer direct(96, 64), drawn(96, 64);
        direct.clear(kBlue);
        const AffineTransform m = direct.worldToDevice().after(c.m).after({1, 0, 0, -1, 0, 64});
        cairoDraw(direct, (*c.tex)->surface(), m, c.opacity, CAIRO_OPERATOR_OVER, true);
        // Drawn directly, into a copy kept, then from the copy.
        for (int round = 0; round < 3; ++round) {
            drawn.clear(kBlue);
            drawn.drawTexture(**c.tex, Rect(0, 0, 96, 64), c.m, c.opacity);
            EXPECT_LE(maxDifference(drawn.readPixels(), direct.readPixels()), 3) << c.what << ", round " << round;
        }
    }
}

TEST(Texture, EdgeAndOpacityFindingsFollowThePicturesVersion) {
    auto tex = framedGradient(8, 6);
    EXPECT_TRUE(tex->clearEdge());
    EXPECT_FALSE(tex->opaque());
    EXPECT_FALSE(tex->oneColour());
    // Painted over: the next look sees the new pixels.
    cairo_t* cr = cairo_create(tex->surface());
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    tex->markModified();
    EXPECT_FALSE(tex->clearEdge());
    EXPECT_TRUE(tex->opaque());
    EXPECT_TRUE(tex->oneColour());
}

TEST(Texture, TheOpaqueBoxHoldsOnlyOpaquePixelsInWholeCellsAndIsFoundWithinTheBudget) {
    // 40 x 32: opaque, but a soft left column, a clear pixel at (30, 5), and a half-clear
    // bottom row.
    constexpr int kW = 40, kH = 32;
    std::vector<uint8_t> px(size_t(kW) * kH * 4, 200);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &px[(size_t(y) * kW + x) * 4];
            p[3] = x == 0 ? 128 : (x == 30 && y == 5) ? 0 : y == kH - 1 && x < 20 ? 100 : 255;
        }
    const TexturePtr tex = Texture::fromRGBA(kW, kH, px);
    const auto allOpaque = [&](PixelBox b) {
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                if (tex->pixelAt(x, y).a != 255) return false;
        return true;
    };
    int64_t budget = 0;
    EXPECT_TRUE(tex->opaqueBox({0, 0, kW, kH}, budget).empty()) << "nothing looked at without a budget";
    budget = kW * kH;
    const PixelBox whole = tex->opaqueBox({0, 0, kW, kH}, budget);
    EXPECT_EQ(budget, 0);
    // Cells of 8 from the corner: column 0 and the cell holding (30, 5) are out, and so is the
    // last row of cells on the left; the biggest box left is below the clear pixel.
    EXPECT_EQ(whole, (PixelBox{8, 8, 40, 24}));
    EXPECT_TRUE(allOpaque(whole));
    EXPECT_EQ(tex->opaqueBox({0, 0, kW, kH}, budget), whole) << "found once, kept";
    // A part is looked at in cells from its own corner, and whole while any budget is left.
    budget = 1;
    const PixelBox part = tex->opaqueBox({1, 2, 33, 26}, budget);
    EXPECT_EQ(part, (PixelBox{1, 2, 25, 26}));
    EXPECT_LT(budget, 0);
    EXPECT_TRUE(allOpaque(part));
    // A changed picture has none.
    tex->markModified();
    budget = kW * kH;
    EXPECT_TRUE(tex->opaqueBox({0, 0, kW, kH}, budget).empty());
}
