// Screen frames drawn only where they changed: the pixels are those of a whole redraw, and
// the redrawn part is where something was or is now.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/png_decoder.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;

namespace {

constexpr int kSide = 64;
constexpr Color4B kFrameColor{0, 0, 0, 255};

// Soft round pictures with a colour ramp, so a pixel drawn from the wrong place shows.
TexturePtr ramp(int w, int h, uint8_t seed) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            const int dx = 2 * x + 1 - w, dy = 2 * y + 1 - h;
            p[0] = uint8_t(x * 16 + seed), p[1] = uint8_t(y * 16), p[2] = seed;
            p[3] = dx * dx + dy * dy < w * h ? 255 : dx * dx + dy * dy < 2 * w * h ? 120 : 0;
        }
    return Texture::fromRGBA(w, h, px);
}

// One frame of a scene: its drawing calls for frame number `n`.
using FrameCalls = std::function<void(Renderer&, int n)>;

Image drawnWhole(const FrameCalls& scene, int n) {
    Renderer fresh(kSide, kSide);
    fresh.clear(kFrameColor);
    scene(fresh, n);
    return fresh.readPixels();
}

void drawFrame(Renderer& r, const FrameCalls& scene, int n) {
    r.beginFrame();
    r.clear(kFrameColor);
    scene(r, n);
    r.endFrame();
}

PixelBox wholeFrame() { return {0, 0, kSide, kSide}; }

int64_t damagedArea(const Renderer& r) {
    int64_t a = 0;
    for (const PixelBox& b : r.damage()) a += b.area();
    return a;
}

}  // namespace

TEST(FrameDamage, AMovedThingIsRedrawnWhereItWasAndIsNowWithTheWholeRedrawsPixels) {
    const TexturePtr back = ramp(kSide, kSide, 40), pic = ramp(12, 10, 200), other = ramp(14, 14, 90);
    auto canvas = RenderTexture::create(30, 30);
    canvas->clear(0.2f, 0.6f, 0.9f, 1);
    const auto behind = [&](Renderer& r) {
        r.drawTexture(*back, Rect(0, 0, kSide, kSide), AffineTransform::identity());
        r.drawTexture(*other, Rect(0, 0, 14, 14), AffineTransform::translation(20, 24));
    };
    // Where the moving thing is in frame n (world points).
    const auto at = [](int n) { return AffineTransform::translation(8.f + 9 * n, 10.f + 5 * n); };
    struct Case {
        const char* what;
        AffineTransform shape;  // after the move
        Size size;              // of its node-space rectangle
        std::function<void(Renderer&, const AffineTransform&)> draw;
    };
    const Case cases[] = {
        {"a picture", {}, {12, 10},
         [&](Renderer& r, const AffineTransform& m) { r.drawTexture(*pic, Rect(0, 0, 12, 10), m); }},
        {"a turned picture, blitted", AffineTransform::rotation(33), {12, 10},
         [&](Renderer& r, const AffineTransform& m) { r.drawTexture(*pic, Rect(0, 0, 12, 10), m); }},
        {"a tinted turned particle", AffineTransform::rotation(-50).after(AffineTransform::scaling(0.8f, 0.8f)),
         {12, 10},
         [&](Renderer& r, const AffineTransform& m) {
             r.drawTexture(*pic, Rect(0, 0, 12, 10), m, 200, {255, 120, 40}, BlendFunc::additive());
         }},
        {"a stamp", AffineTransform::translation(0.3f, 0.6f).after(AffineTransform::scaling(0.9f, 0.9f)), {12, 10},
         [&](Renderer& r, const AffineTransform& m) { r.drawStamp(*pic, m); }},
        {"a filled rectangle", AffineTransform::translation(0.5f, 0.25f), {11.5f, 7.25f},
         [&](Renderer& r, const AffineTransform& m) { r.fillRect(Rect(0, 0, 11.5f, 7.25f), m, {250, 240, 10, 160}); }},
        {"erasing over a canvas", {}, {12, 10},
         [&](Renderer& r, const AffineTransform& m) {
             r.drawTexture(*canvas->getTexture(), Rect(0, 0, 30, 30), AffineTransform::translation(4, 6));
             r.drawTexture(*pic, Rect(0, 0, 12, 10), m, 255, {}, BlendFunc::erase());
         }},
    };
    // Frame pixels the thing covers in frame n, and a little round it.
    const auto where = [&](const Case& c, int n) {
        const Rect b = AffineTransform{1, 0, 0, -1, 0, kSide}.after(at(n)).after(c.shape).apply(
            Rect(0, 0, c.size.width, c.size.height));
        return PixelBox{int(std::floor(b.getMinX())) - 3, int(std::floor(b.getMinY())) - 3,
                        int(std::ceil(b.getMaxX())) + 3, int(std::ceil(b.getMaxY())) + 3};
    };
    for (const Case& c : cases) {
        // The still things drawn over the moving one too, so redrawing them is clipped.
        const FrameCalls scene = [&](Renderer& r, int n) {
            behind(r);
            c.draw(r, at(n).after(c.shape));
            r.drawTexture(*other, Rect(0, 0, 14, 14), AffineTransform::translation(14, 13).after(AffineTransform::rotation(20)), 230, {200, 255, 180});
        };
        Renderer r(kSide, kSide);
        drawFrame(r, scene, 0);
        EXPECT_EQ(r.damage(), std::vector<PixelBox>{wholeFrame()}) << c.what << ": the first frame is drawn whole";
        for (int n = 1; n <= 3; ++n) {
            drawFrame(r, scene, n);
            EXPECT_EQ(r.readPixels().rgba, drawnWhole(scene, n).rgba) << c.what << ", frame " << n;
            const PixelBox moved = where(c, n - 1).unite(where(c, n));
            ASSERT_FALSE(r.damage().empty()) << c.what;
            for (const PixelBox& b : r.damage())
                EXPECT_EQ(b.intersect(moved), b) << c.what << ", frame " << n << ": redrawn outside where it moved";
        }
        drawFrame(r, scene, 3);
        EXPECT_TRUE(r.damage().empty()) << c.what << ": nothing changed, nothing drawn";
        EXPECT_EQ(r.readPixels().rgba, drawnWhole(scene, 3).rgba) << c.what;
    }
}

TEST(FrameDamage, DrawingTheSameThingsInAnotherOrderRedrawsEverything) {
    const TexturePtr a = ramp(20, 20, 10), b = ramp(20, 20, 220);
    const FrameCalls scene = [&](Renderer& r, int n) {
        const auto drawA = [&] { r.drawTexture(*a, Rect(0, 0, 20, 20), AffineTransform::translation(10, 10)); };
        const auto drawB = [&] { r.drawTexture(*b, Rect(0, 0, 20, 20), AffineTransform::translation(20, 16)); };
        if (n % 2) drawB(), drawA();
        else drawA(), drawB();
        r.fillRect(Rect(0, 0, 4, 4), AffineTransform::translation(50, 50), {255, 255, 255, 255});
    };
    Renderer r(kSide, kSide);
    drawFrame(r, scene, 0);
    drawFrame(r, scene, 1);
    EXPECT_EQ(r.damage(), std::vector<PixelBox>{wholeFrame()});
    EXPECT_EQ(r.readPixels().rgba, drawnWhole(scene, 1).rgba);
}

TEST(FrameDamage, ACanvasDrawnIntoBetweenFramesIsDrawnAgain) {
    auto canvas = RenderTexture::create(20, 20);
    auto dot = Sprite::createWithTexture(Texture::solid(4, 4, kRed));
    const FrameCalls scene = [&](Renderer& r, int) {
        r.fillRect(Rect(0, 0, kSide, kSide), AffineTransform::identity(), {30, 60, 90, 255});
        r.drawTexture(*canvas->getTexture(), Rect(0, 0, 20, 20), AffineTransform::translation(30, 8));
    };
    Renderer r(kSide, kSide);
    drawFrame(r, scene, 0);
    dot->setPosition(10, 10);
    canvas->begin();
    canvas->drawNode(*dot);
    canvas->end();
    drawFrame(r, scene, 1);
    EXPECT_EQ(r.readPixels().rgba, drawnWhole(scene, 1).rgba);
    // Its box, with the margin drawing may reach past an outline.
    EXPECT_EQ(r.damage(), (std::vector<PixelBox>{{28, 34, 52, 58}}));
}

TEST(FrameDamage, AFrameMissingAPictureLeavesTheLastOneAndPixelsOfUnknownOriginAreDrawnWhole) {
    const auto d = tempDir("damage_pending");
    const std::string path = (d / "p.png").string();
    writeSolidPng(path, 8, 8, kBlue);
    const std::string bytes = readBytes(path);
    auto pending = std::make_shared<Texture>(8, 8, std::make_shared<PngDecodeJob>(std::vector<uint8_t>(bytes.begin(), bytes.end()), path));
    const TexturePtr red = Texture::solid(8, 8, kRed);
    bool withPending = false;
    float x = 4;
    const FrameCalls scene = [&](Renderer& r, int) {
        r.drawTexture(*red, Rect(0, 0, 8, 8), AffineTransform::translation(x, 4));
        if (withPending) r.drawTexture(*pending, Rect(0, 0, 8, 8), AffineTransform::translation(30, 30));
    };
    Renderer r(kSide, kSide);
    r.setWaitForPictures(false);
    drawFrame(r, scene, 0);
    const Image first = r.readPixels();

    withPending = true;
    x = 20;
    drawFrame(r, scene, 1);
    EXPECT_TRUE(r.takeMissedPictures());
    EXPECT_TRUE(r.damage().empty());
    EXPECT_EQ(r.readPixels().rgba, first.rgba) << "a frame that is not shown leaves the last one";

    r.setWaitForPictures(true);
    drawFrame(r, scene, 2);
    EXPECT_EQ(r.readPixels().rgba, drawnWhole(scene, 2).rgba);

    // Drawing on the frame outside a frame, or being told its pixels are unknown, makes the
    // next frame whole.
    for (const auto& spoil : std::vector<std::function<void()>>{
             [&] { r.fillRect(Rect(0, 0, 5, 5), AffineTransform::identity(), kBlue); }, [&] { r.invalidate(); }}) {
        spoil();
        drawFrame(r, scene, 3);
        EXPECT_EQ(r.damage(), std::vector<PixelBox>{wholeFrame()});
        EXPECT_EQ(r.readPixels().rgba, drawnWhole(scene, 3).rgba);
    }
    std::filesystem::remove_all(d);
}

TEST(FrameDamage, BoxesMergeIntoAFewRectanglesAndMostlyDamagedMeansWhole) {
    const PixelBox whole{0, 0, 1000, 1000};
    struct Case {
        const char* what;
        std::vector<PixelBox> boxes;
        std::vector<PixelBox> want;  // empty: only the count is checked
        size_t most;
    };
    std::vector<PixelBox> scattered;
    for (int i = 0; i < 60; ++i) scattered.push_back({i * 16, (i * 37) % 900, i * 16 + 6, (i * 37) % 900 + 6});
    const Case cases[] = {
        {"overlapping", {{10, 10, 50, 50}, {40, 40, 80, 90}}, {{10, 10, 80, 90}}, 1},
        {"far apart", {{10, 10, 20, 20}, {500, 500, 520, 530}}, {{10, 10, 20, 20}, {500, 500, 520, 530}}, 2},
        {"cut to the frame, empty dropped", {{-20, -20, 10, 10}, {5, 5, 5, 40}}, {{0, 0, 10, 10}}, 1},
        {"most of it", {{0, 0, 1000, 400}, {0, 500, 1000, 900}}, {whole}, 1},
        {"many small", scattered, {}, 8},
    };
    for (const Case& c : cases) {
        const std::vector<PixelBox> got = mergeDamage(c.boxes, whole);
        if (!c.want.empty()) EXPECT_EQ(got, c.want) << c.what;
        EXPECT_LE(got.size(), c.most) << c.what;
        for (const PixelBox& b : c.boxes) {
            int64_t covered = 0;
            for (const PixelBox& g : got) covered += b.intersect(whole).intersect(g).area();
            EXPECT_GE(covered, b.intersect(whole).area()) << c.what << ": a box left uncovered";
        }
    }
}
