#include <gtest/gtest.h>

#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;

namespace {

// A 40 x 40 frame; world y runs up, so world y maps to row 40 - y.
struct Frame {
    Renderer r{40, 40};
    Image image() { return r.readPixels(); }
};

TexturePtr redWithBlueCorner() { return markedTexture(10, 10, kRed, kBlue); }

const Rect kFull(0, 0, 10, 10);

}  // namespace

TEST(Renderer, PictureLandsOnItsPixelsUnderTranslationScaleRotationAndMirror) {
    struct Case {
        const char* what;
        AffineTransform m;
        int x0, y0, x1, y1;  // covered pixel box, inclusive, rows from the top
        int cornerX, cornerY;  // where the picture's top-left pixel lands
    };
    const Case cases[] = {
        {"translated", AffineTransform::translation(5, 5), 5, 25, 14, 34, 5, 25},
        {"scaled by 2", AffineTransform::translation(10, 10).after(AffineTransform::scaling(2, 2)), 10, 10, 29, 29,
         10, 10},
        // Clockwise: the top-left corner swings round to the top-right.
        {"rotated 90", AffineTransform::translation(20, 20).after(AffineTransform::rotation(90)), 20, 20, 29, 29, 29,
         20},
        {"mirrored", AffineTransform::translation(20, 5).after(AffineTransform::scaling(-1, 1)), 10, 25, 19, 34, 19,
         25},
    };
    auto tex = redWithBlueCorner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        f.r.drawTexture(*tex, kFull, c.m);
        const Image img = f.image();
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                const Color4B p = img.at(x, y);
                if (!inside) {
                    ASSERT_EQ(p.a, 0) << x << "," << y;
                } else if (c.what == std::string("scaled by 2")) {
                    // The corner pixel covers 2 x 2 device pixels; its rim blends with the red.
                    if (x <= 12 && y <= 12 && (x >= 11 || y >= 11)) continue;
                    ASSERT_TRUE(isColor(p, x <= 11 && y <= 11 ? kBlue : kRed)) << x << "," << y;
                } else {
                    ASSERT_TRUE(isColor(p, (x == c.cornerX && y == c.cornerY) ? kBlue : kRed)) << x << "," << y;
                }
            }
    }
}

TEST(Renderer, AlignedPicturesStayCrispAndOthersAreSmoothed) {
    // A 2 x 1 red|blue picture: at a whole-pixel place each half keeps its colour exactly.
    auto tex = Texture::fromRGBA(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    ASSERT_TRUE(tex);
    Frame f;
    f.r.drawTexture(*tex, Rect(0, 0, 2, 1), AffineTransform::translation(3, 3));
    Image img = f.image();
    EXPECT_EQ(img.at(3, 36), kRed);
    EXPECT_EQ(img.at(4, 36), kBlue);

    // Stretched eight times, the middle blends the two colours.
    Frame g;
    g.r.drawTexture(*tex, Rect(0, 0, 2, 1), AffineTransform::translation(0, 0).after(AffineTransform::scaling(8, 8)));
    img = g.image();
    const Color4B mid = img.at(8, 36);
    EXPECT_GT(mid.r, 30);
    EXPECT_GT(mid.b, 30);
}

TEST(Renderer, OpacityAndTintScaleThePicture) {
    auto white = Texture::solid(10, 10, {255, 255, 255, 255});
    Frame f;
    f.r.drawTexture(*white, kFull, AffineTransform::translation(0, 0), 255, Color3B{0, 255, 0});
    f.r.drawTexture(*white, kFull, AffineTransform::translation(20, 0), 128, Color3B{255, 128, 0});
    const Image img = f.image();
    EXPECT_TRUE(isColor(img.at(5, 35), {0, 255, 0, 255}, 2));
    EXPECT_TRUE(isColor(img.at(25, 35), {255, 128, 0, 128}, 3));
    // The untinted picture itself is unchanged by the tinted copies.
    EXPECT_EQ(white->pixelAt(5, 5), (Color4B{255, 255, 255, 255}));
}

TEST(Renderer, EraseClearsAlphaWhereTheSourceIsOpaqueOnly) {
    // A brush: opaque 4 x 4 middle, half-transparent ring, clear border.
    std::vector<uint8_t> px(10 * 10 * 4, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const int a = (x >= 3 && x < 7 && y >= 3 && y < 7) ? 255 : (x >= 2 && x < 8 && y >= 2 && y < 8) ? 128 : 0;
            px[(y * 10 + x) * 4 + 3] = uint8_t(a);
        }
    auto brush = Texture::fromRGBA(10, 10, px);
    Frame f;
    f.r.clear(kBlue);
    f.r.drawTexture(*brush, kFull, AffineTransform::translation(0, 30), 255, {}, BlendFunc::erase());
    const Image img = f.image();
    EXPECT_EQ(img.at(5, 5).a, 0);                        // opaque middle: gone
    EXPECT_NEAR(img.at(2, 2).a, 127, 2);                 // half brush: half left
    EXPECT_TRUE(isColor(img.at(2, 2), {0, 0, 255, 127}, 3));
    EXPECT_EQ(img.at(0, 0), kBlue);                      // clear border: untouched
    EXPECT_EQ(img.at(20, 20), kBlue);                    // elsewhere: untouched
}

TEST(Renderer, AdditiveAddsAndNormalCovers) {
    auto dim = Texture::solid(10, 10, {100, 0, 0, 255});
    auto glass = Texture::solid(10, 10, {0, 0, 255, 128});
    Frame f;
    f.r.clear({100, 0, 0, 255});
    f.r.drawTexture(*dim, kFull, AffineTransform::translation(0, 0), 255, {}, BlendFunc::additive());
    f.r.drawTexture(*glass, kFull, AffineTransform::translation(20, 0));
    const Image img = f.image();
    EXPECT_TRUE(isColor(img.at(5, 35), {200, 0, 0, 255}, 2));
    EXPECT_TRUE(isColor(img.at(25, 35), {50, 0, 128, 255}, 3));
}

TEST(Renderer, ScaledFrameAndPushedTargets) {
    Renderer r(10, 10, 2.f);
    EXPECT_EQ(r.pixelWidth(), 20);
    EXPECT_EQ(r.pixelHeight(), 20);
    auto red = Texture::solid(5, 5, kRed);
    r.drawTexture(*red, Rect(0, 0, 5, 5), AffineTransform::identity());
    Image img = r.readPixels();
    EXPECT_EQ(img.at(0, 19), kRed);
    EXPECT_EQ(img.at(9, 10), kRed);
    EXPECT_EQ(img.at(10, 9).a, 0);

    // Drawing goes to a pushed canvas until it is popped.
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    r.pushTarget(canvas);
    r.clear(kBlue);
    r.popTarget();
    r.popTarget();  // the frame stays
    EXPECT_EQ(Image::fromSurface(canvas).at(3, 3), kBlue);
    EXPECT_EQ(r.readPixels().at(15, 2).a, 0);
    cairo_surface_destroy(canvas);
}

TEST(Renderer, DegenerateInputDrawsNothing) {
    auto red = Texture::solid(10, 10, kRed);
    Frame f;
    f.r.drawTexture(*red, kFull, AffineTransform::scaling(0, 1));
    f.r.drawTexture(*red, Rect(20, 20, 5, 5), AffineTransform::identity());  // outside the picture
    f.r.drawTexture(*red, Rect(0, 0, -3, 4), AffineTransform::identity());
    f.r.drawTexture(*red, kFull, AffineTransform::translation(NAN, 0));
    f.r.fillRect(Rect(0, 0, 40, 40), AffineTransform::identity(), {0, 255, 0, 0});
    const Image img = f.image();
    for (size_t i = 3; i < img.rgba.size(); i += 4) ASSERT_EQ(img.rgba[i], 0);
    EXPECT_FALSE(Texture::fromRGBA(3, 3, std::vector<uint8_t>(5)));
    EXPECT_FALSE(Texture::solid(0, 4, kRed));
}

TEST(Renderer, AbsurdScalesDrawWithoutOverflowingPixelNumbers) {
    // A squeeze the shell should never send, or a node scaled past any screen: whatever lands
    // on the frame is drawn, and no coordinate is taken beyond what an int holds.
    auto red = Texture::solid(10, 10, kRed);
    for (const float s : {1e7f, -1e7f, 2.1e7f, 1e30f, 3e38f}) {
        SCOPED_TRACE(s);
        for (const AffineTransform& m :
             {AffineTransform::scaling(s, s), AffineTransform::scaling(1, s), AffineTransform::scaling(s, 1),
              AffineTransform::translation(20, 20).after(AffineTransform::scaling(s, s)),
              AffineTransform::translation(20, 20).after(AffineTransform::rotation(30)).after(AffineTransform::scaling(s, 1)),
              AffineTransform::translation(s, s)}) {
            Frame f;
            auto draw = [&] {
                f.r.drawTexture(*red, kFull, m);
                f.r.drawTexture(*red, Rect(2, 2, 5, 5), m, 128, {255, 255, 255});
                f.r.fillRect(kFull, m, kBlue);
                f.r.drawStamp(*red, m);
            };
            draw();
            f.image();
            // As the screen draws: calls noted, compared with the last frame, redrawn where changed.
            for (int frame = 0; frame < 3; ++frame) {
                f.r.beginFrame();
                f.r.clear(kClear);
                draw();
                f.r.endFrame();
            }
            f.image();
        }
        // A node so scaled, drawn as a scene draws it.
        auto node = Sprite::createWithTexture(red);
        node->setPosition({20, 20});
        node->setScale(s);
        node->setRotation(15);
        auto canvas = RenderTexture::create(40, 40);
        canvas->begin();
        canvas->drawNode(*node);
        canvas->end();
        canvas->newImage();
    }
}
