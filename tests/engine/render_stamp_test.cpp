// Stamps: a picture repeated along a path draws like a plain sprite (places within a
// quarter pixel), the same copy serves every whole-pixel place, and erasing stamps remove
// what a plain erasing sprite removes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/background.h"
#include "engine/render/render_texture.h"
#include "engine/render/stamp_copies.h"
#include "engine/render/sprite.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;

namespace {

/// A soft round dot: opaque in the middle, fading out to its edge, white.
TexturePtr softDot(int side) {
    std::vector<uint8_t> px(size_t(side) * side * 4);
    const float r = side / 2.f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            uint8_t* p = &px[(size_t(y) * side + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(255 * std::clamp(1.5f - 1.5f * d, 0.f, 1.f)));
        }
    return Texture::fromRGBA(side, side, px);
}

/// The dot as an eraser scaled like the frosting brush.
SpritePtr eraser(const TexturePtr& dot, bool stamp) {
    auto brush = Sprite::createWithTexture(dot);
    brush->setBlendFunc(BlendFunc::erase());
    brush->setStamp(stamp);
    brush->setScale(3.5f, 3);
    return brush;
}

/// A red canvas with the dot drawn once at (x, y), turned and scaled like the frosting brush.
Image erasedAt(const TexturePtr& dot, bool stamp, float x, float y, float degrees) {
    auto canvas = RenderTexture::create(120, 100);
    canvas->beginWithClear(1, 0, 0, 1);
    auto brush = eraser(dot, stamp);
    brush->setRotation(degrees);
    brush->setPosition(x, y);
    canvas->drawNode(*brush);
    canvas->end();
    return canvas->newImage();
}

TEST(Stamp, ErasesWhatAPlainEraserErasesAndReusesItsCopyAtEveryWholePixel) {
    const TexturePtr dot = softDot(16);
    struct Case {
        float x, y, degrees;
    };
    for (const Case c : {Case{40.3f, 50.6f, 0}, Case{41.8f, 48.2f, 37}, Case{60, 50, 90}, Case{39.5f, 52.5f, 215}}) {
        const Image plain = erasedAt(dot, false, c.x, c.y, c.degrees);
        const Image stamped = erasedAt(dot, true, c.x, c.y, c.degrees);
        long plainErased = 0, stampErased = 0;
        int worst = 0;
        for (int py = 0; py < plain.height; ++py)
            for (int px = 0; px < plain.width; ++px) {
                const int a = plain.at(px, py).a, b = stamped.at(px, py).a;
                plainErased += 255 - a;
                stampErased += 255 - b;
                worst = std::max(worst, std::abs(a - b));
            }
        ASSERT_GT(plainErased, 255 * 500) << "the dot erased a patch";
        // Placed to a quarter pixel of the exact place: the same hole, edges a little apart.
        EXPECT_NEAR(double(stampErased), double(plainErased), 0.03 * plainErased) << c.degrees;
        EXPECT_LE(worst, 64) << c.degrees;
        EXPECT_EQ(stamped.at(int(c.x), 100 - int(c.y)).a, 0) << "the middle is gone";
    }
    // One whole pixel to the right: the same pixels, one column on (the copy is reused).
    const Image a = erasedAt(dot, true, 50.3f, 50.2f, 23), b = erasedAt(dot, true, 51.3f, 50.2f, 23);
    for (int py = 0; py < a.height; ++py)
        for (int px = 0; px + 1 < a.width; ++px) ASSERT_EQ(a.at(px, py), b.at(px + 1, py)) << px << "," << py;
}

TEST(Stamp, DrawsOverWithItsTintLikeASpriteAndNothingWhenParkedOrOutside) {
    auto draw = [](bool stamp, Vec2 at) {
        Renderer screen(40, 40);
        screen.clear(kBlue);
        auto s = Sprite::createWithTexture(markedTexture(6, 4, {255, 255, 255, 255}, kRed));
        s->setStamp(stamp);
        s->setColor({255, 128, 0});
        s->setPosition(at);
        s->visit(screen, AffineTransform::identity());
        return screen.readPixels();
    };
    EXPECT_EQ(draw(true, {20, 20}).rgba, draw(false, {20, 20}).rgba);
    const Image blue = [] {
        Renderer screen(40, 40);
        screen.clear(kBlue);
        return screen.readPixels();
    }();
    EXPECT_EQ(draw(true, {100000, 100000}).rgba, blue.rgba);
    EXPECT_EQ(draw(true, {-30, 20}).rgba, blue.rgba);
}

TEST(Stamp, CopiesPreparedAheadDrawTheSameStrokeWhetherTheWorkerMadeThemOrNot) {
    // A stroke of dabs at whole-degree turns and every half-pixel place, with a picture of its
    // own each time so no copy is left over from an earlier stroke.
    auto stroke = [](bool prepare, bool waitForWorker) {
        const TexturePtr dot = softDot(16);
        auto canvas = RenderTexture::create(160, 120);
        canvas->beginWithClear(1, 0, 0, 1);
        auto brush = eraser(dot, true);
        brush->setPosition(100000, 100000);  // parked, as the game keeps it between strokes
        if (prepare)
            for (int deg = 0; deg < 360; deg += 7) {
                brush->setRotation(float(deg));
                canvas->prepareStamps(*brush);
            }
        // However long the lowest-priority worker takes on a busy machine: every copy is its.
        if (waitForWorker)
            while (!waitForBackgroundIdle(1)) {
            }
        const size_t prepared = preparedStampCopies();
        if (prepare) {
            EXPECT_EQ(prepared, 4u * 52);
        }
        for (int i = 0; i < 40; ++i) {
            brush->setRotation(float((i * 7 * 13) % 360 / 7 * 7));
            brush->setPosition(30 + 2.25f * i, 40 + 1.5f * i);
            canvas->drawNode(*brush);
        }
        canvas->end();
        if (prepare) {
            EXPECT_LT(preparedStampCopies(), prepared) << "the stroke took prepared copies";
        }
        return canvas->newImage();
    };
    const Image plain = stroke(false, false);
    EXPECT_EQ(stroke(true, true).rgba, plain.rgba) << "made by the worker";
    EXPECT_EQ(stroke(true, false).rgba, plain.rgba) << "taken before the worker got to them";
    EXPECT_EQ(preparedStampCopies(), 0u) << "a picture's copies go with it";
    // Preparing draws nothing.
    auto canvas = RenderTexture::create(40, 40);
    canvas->beginWithClear(0, 0, 1, 1);
    auto brush = Sprite::createWithTexture(softDot(16));
    brush->setStamp(true);
    brush->setPosition(20, 20);
    canvas->prepareStamps(*brush);
    canvas->end();
    EXPECT_EQ(canvas->newImage().at(20, 20), (Color4B{0, 0, 255, 255}));
}

}  // namespace
