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

// A picture with detail everywhere, so any resampling difference shows.
TexturePtr gradient(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t((x * 7 + y * 3) % 256);
            p[3] = uint8_t(x < w / 2 ? 255 : 160);
        }
    return Texture::fromRGBA(w, h, px);
}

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

int maxDifference(const Image& a, const Image& b) {
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Color4B p = a.at(x, y), q = b.at(x, y);
            for (int d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a}) worst = std::max(worst, std::abs(d));
        }
    return worst;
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

TEST(Texture, PiecesAreCutTintedInStepsOfEightAndForgottenWithThePicture) {
    auto tex = markedTexture(8, 8, {200, 100, 40, 255}, kBlue);
    EXPECT_EQ(tex->piece(0, 0, 8, 8, {}), tex->surface());
    EXPECT_EQ(tex->piece(4, 4, 8, 8, {}), nullptr);  // reaches past the picture
    cairo_surface_t* corner = tex->piece(0, 0, 2, 2, {});
    ASSERT_TRUE(corner);
    EXPECT_EQ(cairo_image_surface_get_width(corner), 2);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(corner))[0], 0xff0000ffu);
    // Colours a step apart share one copy; the copy multiplies by the rounded tint.
    cairo_surface_t* a = tex->tinted({126, 255, 255});
    EXPECT_EQ(tex->tinted({129, 255, 255}), a);
    const uint32_t px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(a))[9];
    EXPECT_EQ((px >> 16) & 255, (200u * 128 + 127) / 255);
    EXPECT_EQ(quantisedTint({253, 3, 4}), (Color3B{255, 0, 8}));
    const size_t before = pieceCache().size();
    tex.reset();
    EXPECT_EQ(pieceCache().size(), before - 2);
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
    for (const Case& c : cases) {
        Renderer want(48, 48), got(48, 48);
        want.clear({20, 60, 200, 180});
        got.clear({20, 60, 200, 180});
        cairo_t* cr = want.context();
        cairo_save(cr);
        const cairo_matrix_t cm{c.m.a, c.m.b, c.m.c, c.m.d, c.m.tx, c.m.ty};
        cairo_set_matrix(cr, &cm);
        cairo_set_source_surface(cr, tex->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_set_operator(cr, c.op);
        cairo_paint_with_alpha(cr, c.opacity / 255.0);
        cairo_restore(cr);
        ASSERT_TRUE(blitAffine(got.target(), tex->surface(), c.m, c.opacity, c.op)) << c.what;
        EXPECT_LE(maxDifference(got.readPixels(), want.readPixels()), 3) << c.what;
    }
    Renderer r(8, 8);
    EXPECT_FALSE(blitAffine(r.target(), tex->surface(), AffineTransform::rotation(10), 255, CAIRO_OPERATOR_DEST_OUT));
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
