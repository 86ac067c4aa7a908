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

constexpr int kSide = 128;
constexpr int kTile = 16;  // damage is kept in whole tiles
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

Image drawnWhole(const FrameCalls& scene, int n, float scale = 1) {
    Renderer fresh(kSide, kSide, scale);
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

// "" when the pictures are the same, else how they differ.
std::string difference(const Image& got, const Image& want) {
    int count = 0, worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const Color4B p = got.at(x, y), q = want.at(x, y);
            int d = 0;
            for (const int v : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a}) d = std::max(d, std::abs(v));
            if (d == 0) continue;
            ++count;
            if (d > worst) worst = d, wx = x, wy = y;
        }
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ, by up to " + std::to_string(worst) + " at (" +
           std::to_string(wx) + ", " + std::to_string(wy) + ")";
}

PixelBox wholeFrame() { return {0, 0, kSide, kSide}; }

}  // namespace

TEST(FrameDamage, AMovedThingIsRedrawnWhereItWasAndIsNowWithTheWholeRedrawsPixels) {
    const TexturePtr back = ramp(kSide, kSide, 40), pic = ramp(12, 10, 200), other = ramp(14, 14, 90);
    const TexturePtr solid = Texture::solid(12, 10, {250, 250, 60, 255});  // its edge spreads when scaled up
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
        {"a scaled picture between pixels",
         AffineTransform::translation(0.37f, 0.61f).after(AffineTransform::scaling(0.85f, 0.85f)), {12, 10},
         [&](Renderer& r, const AffineTransform& m) { r.drawTexture(*pic, Rect(0, 0, 12, 10), m, 220); }},
        {"a turned picture, blitted", AffineTransform::rotation(33), {12, 10},
         [&](Renderer& r, const AffineTransform& m) { r.drawTexture(*pic, Rect(0, 0, 12, 10), m); }},
        {"a turned picture scaled up", AffineTransform::rotation(20).after(AffineTransform::scaling(3.3f, 3.3f)),
         {12, 10}, [&](Renderer& r, const AffineTransform& m) { r.drawTexture(*solid, Rect(0, 0, 12, 10), m); }},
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
        const auto down = [](float v) { return int(std::floor((std::floor(v) - 3) / kTile)) * kTile; };
        const auto up = [](float v) { return int(std::ceil((std::ceil(v) + 3) / kTile)) * kTile; };
        return PixelBox{down(b.getMinX()), down(b.getMinY()), up(b.getMaxX()), up(b.getMaxY())};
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
            EXPECT_EQ(difference(r.readPixels(), drawnWhole(scene, n)), "") << c.what << ", frame " << n;
            const PixelBox moved = where(c, n - 1).unite(where(c, n));
            ASSERT_FALSE(r.damage().empty()) << c.what;
            for (const PixelBox& b : r.damage())
                EXPECT_EQ(b.intersect(moved), b) << c.what << ", frame " << n << ": redrawn outside where it moved";
        }
        drawFrame(r, scene, 3);
        EXPECT_TRUE(r.damage().empty()) << c.what << ": nothing changed, nothing drawn";
        EXPECT_EQ(difference(r.readPixels(), drawnWhole(scene, 3)), "") << c.what;
    }
}

TEST(FrameDamage, DrawingTheSameThingsInAnotherOrderRedrawsEverything) {
    TexturePtr a = ramp(20, 20, 10), b = ramp(20, 20, 220);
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
    EXPECT_EQ(difference(r.readPixels(), drawnWhole(scene, 1)), "");
    // A drawn frame holds on to no picture: a scene left behind is freed at once.
    const std::weak_ptr<Texture> drawn = a;
    a.reset();
    EXPECT_TRUE(drawn.expired());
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
    EXPECT_EQ(difference(r.readPixels(), drawnWhole(scene, 1)), "");
    // Its box (with the margin drawing may reach past an outline), in whole tiles.
    EXPECT_EQ(r.damage(), (std::vector<PixelBox>{{16, 96, 64, 128}}));
}

TEST(FrameDamage, UnderAFadingOverlayTheKeptPixelsFollowEveryChangeBelowIt) {
    // A full-frame picture fading frame after frame redraws the whole frame; what lies under
    // it is kept drawn apart, so that picture must follow what changes there, and becomes the
    // frame once the overlay goes.
    const TexturePtr back = ramp(kSide, kSide, 40), a = ramp(20, 16, 200), b = ramp(18, 18, 90);
    const TexturePtr overlay = ramp(kSide, kSide, 150);
    const TexturePtr room = Texture::solid(kSide, kSide, {30, 90, 160, 255});
    auto canvas = RenderTexture::create(24, 24);
    canvas->clear(0.1f, 0.7f, 0.3f, 1);
    auto dot = Sprite::createWithTexture(Texture::solid(6, 6, kRed));
    // Frame by frame: where `a` is, whether `b` comes before it, the overlay's opacity (0: none),
    // and how far down an opaque room over all of it has come (0: none).
    struct Step {
        float ax;
        bool bFirst;
        uint8_t fade;
        bool inkCanvas;
        float roomAt = 0;
    };
    const Step steps[] = {
        {10, false, 0, false},                                                          // no overlay
        {10, false, 120, false}, {14.5f, false, 140, false}, {19, false, 160, false},  // moving under it
        {19, false, 180, false},                                                        // only the fade
        {19, true, 200, false},                                                         // order changed under it
        {19, false, 220, true},                                                         // a canvas under it inked
        {19, false, 220, false},                                                        // the overlay at rest
        {30, false, 90, false},                                                         // fading again
        {30, false, 0, false},                                                          // gone
        {36, false, 100, false},                                                        // back as `a` moves
        {36, false, 110, false, 2},                                                     // a room over it all
        {36, false, 120, false, 40},                                                    // coming down
        {36, false, 125, false, 80},                                                    // most of it
        {36, false, 130, false},                                                        // gone again
    };
    const FrameCalls scene = [&](Renderer& r, int n) {
        const Step& s = steps[n];
        r.drawTexture(*back, Rect(0, 0, kSide, kSide), AffineTransform::identity());
        const auto drawA = [&] { r.drawTexture(*a, Rect(0, 0, 20, 16), AffineTransform::translation(s.ax, 30)); };
        const auto drawB = [&] { r.drawTexture(*b, Rect(0, 0, 18, 18), AffineTransform::translation(22, 34)); };
        if (s.bFirst) drawB(), drawA();
        else drawA(), drawB();
        r.drawTexture(*canvas->getTexture(), Rect(0, 0, 24, 24), AffineTransform::translation(70, 60));
        if (s.fade) r.drawTexture(*overlay, Rect(0, 0, kSide, kSide), AffineTransform::identity(), s.fade);
        if (s.roomAt > 0)
            r.drawTexture(*room, Rect(0, 0, kSide, kSide),
                          AffineTransform::translation(0, -s.roomAt).after(AffineTransform::scaling(1, 1.5f)));
        // Something over the overlay moves all the while.
        r.drawTexture(*b, Rect(0, 0, 18, 18), AffineTransform::translation(40.f + 7 * n, 90).after(AffineTransform::rotation(10.f * n)));
    };
    for (const float scale : {1.f, 2.f}) {
        canvas->clear(0.1f, 0.7f, 0.3f, 1);
        Renderer r(kSide, kSide, scale);
        for (int n = 0; n < int(std::size(steps)); ++n) {
            if (steps[n].inkCanvas) {
                dot->setPosition(8, 8);
                canvas->begin();
                canvas->drawNode(*dot);
                canvas->end();
            }
            drawFrame(r, scene, n);
            EXPECT_EQ(difference(r.readPixels(), drawnWhole(scene, n, scale)), "") << "frame " << n << " at " << scale;
        }
    }
}

TEST(FrameDamage, AOneColourVeilGivesTheWholeRedrawsPixelsAsItComesFadesAndGoes) {
    // A fade's veil: one colour over the whole frame, coming over a scene at rest, fading while
    // things under it move, and going again.
    const TexturePtr back = ramp(kSide, kSide, 40), a = ramp(20, 16, 200), b = ramp(18, 18, 90);
    struct Step {
        const char* what;
        float ax;      // where `a` is under the veil
        uint8_t veil;  // its opacity; 0: none
        float edge;    // how far its left edge lies inside the frame
    };
    const Step steps[] = {
        {"at rest", 10, 0, 0},
        {"a veil comes over it", 10, 40, 0},
        {"the veil thickens", 10, 120, 0},
        {"something moves under it", 14, 160, 0},
        {"moving by part of a pixel", 16.5f, 200, 0},
        {"opaque as something moves under it", 22, 255, 0},
        {"it thins", 22, 200, 0},
        {"it goes, nothing changed under it", 22, 0, 0},
        {"it comes again", 22, 90, 0},
        {"it goes as something moves", 30, 0, 0},
        {"short of the edge by half a pixel", 30, 110, 0.5f},
        {"short of the edge by a pixel", 30, 150, 1},
        {"gone", 30, 0, 0},
    };
    const FrameCalls scene = [&](Renderer& r, int n) {
        const Step& s = steps[n];
        r.drawTexture(*back, Rect(0, 0, kSide, kSide), AffineTransform::identity());
        r.drawTexture(*a, Rect(0, 0, 20, 16), AffineTransform::translation(s.ax, 30));
        r.drawTexture(*b, Rect(0, 0, 18, 18), AffineTransform::translation(22, 34).after(AffineTransform::rotation(30)));
        if (s.veil)
            r.fillRect(Rect(0, 0, kSide, kSide), AffineTransform::translation(s.edge, 0), {30, 20, 160, s.veil});
    };
    // At one pixel a point and at a sharp screen's two.
    for (const float scale : {1.f, 2.f}) {
        Renderer r(kSide, kSide, scale);
        for (int n = 0; n < int(std::size(steps)); ++n) {
            SCOPED_TRACE(std::string(steps[n].what) + " at scale " + std::to_string(scale));
            drawFrame(r, scene, n);
            EXPECT_EQ(difference(r.readPixels(), drawnWhole(scene, n, scale)), "");
        }
    }
}

TEST(FrameDamage, AMostlyClearPictureIsDrawnAndDamagedOnlyWhereItIsInked) {
    // A frame-sized picture inked only in a small patch off its centre, as captures are.
    constexpr int kInkX = 70, kInkY = 20, kInkW = 24, kInkH = 18;
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4, 0);
    for (int y = kInkY; y < kInkY + kInkH; ++y)
        for (int x = kInkX; x < kInkX + kInkW; ++x) {
            uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
            p[0] = uint8_t(40 + 8 * (x - kInkX)), p[1] = uint8_t(200 - 9 * (y - kInkY)), p[2] = 90;
            p[3] = (x + y) % 5 ? 255 : 130;
        }
    const TexturePtr capture = Texture::fromRGBA(kSide, kSide, px);
    // The same pixels marked as drawn into: pictures that change are always drawn whole.
    const TexturePtr whole = Texture::fromRGBA(kSide, kSide, px);
    whole->markModified();
    const TexturePtr back = ramp(kSide, kSide, 40);
    struct Case {
        const char* what;
        AffineTransform m;
        uint8_t opacity;
        BlendFunc blend;
        // Levels: the narrowed picture's samples are placed from another origin, which rounds a
        // little differently, and small enough it goes through our own blit instead of cairo's.
        int tolerance;
    };
    const Case cases[] = {
        {"in place", {}, 255, BlendFunc::normal(), 0},
        {"moved between pixels, scaled", AffineTransform::translation(-9.4f, 6.7f).after(AffineTransform::scaling(1.15f, 0.9f)),
         200, BlendFunc::normal(), 3},
        {"turned", AffineTransform::translation(30, -20).after(AffineTransform::rotation(17)), 255, BlendFunc::normal(), 2},
        {"added", AffineTransform::translation(-5, 3), 180, BlendFunc::additive(), 0},
        {"erasing", AffineTransform::translation(4, -2), 255, BlendFunc::erase(), 0},
    };
    for (const Case& c : cases) {
        const auto scene = [&](const TexturePtr& pic, float dx) {
            return FrameCalls([&, pic, dx](Renderer& r, int) {
                r.drawTexture(*back, Rect(0, 0, kSide, kSide), AffineTransform::identity());
                r.drawTexture(*pic, Rect(0, 0, kSide, kSide), AffineTransform::translation(dx, 0).after(c.m), c.opacity,
                              {}, c.blend);
            });
        };
        const Image got = drawnWhole(scene(capture, 0), 0), want = drawnWhole(scene(whole, 0), 0);
        int worst = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const Color4B p = got.at(x, y), q = want.at(x, y);
                for (const int v : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a}) worst = std::max(worst, std::abs(v));
            }
        EXPECT_LE(worst, c.tolerance) << c.what;
        // Moving it damages only round its ink, not the whole frame its picture spans.
        Renderer r(kSide, kSide);
        drawFrame(r, scene(capture, 0), 0);
        drawFrame(r, scene(capture, 2), 0);
        int64_t damaged = 0;
        for (const PixelBox& b : r.damage()) damaged += b.area();
        EXPECT_GT(damaged, 0) << c.what;
        EXPECT_LT(damaged, int64_t(kSide) * kSide / 4) << c.what;
        EXPECT_EQ(difference(r.readPixels(), drawnWhole(scene(capture, 2), 0)), "") << c.what;
    }
    // A wholly clear picture draws nothing and damages nothing.
    const TexturePtr clear = Texture::fromRGBA(kSide, kSide, std::vector<uint8_t>(size_t(kSide) * kSide * 4, 0));
    Renderer r(kSide, kSide);
    drawFrame(r, [&](Renderer& rr, int) { rr.drawTexture(*back, Rect(0, 0, kSide, kSide), {}); }, 0);
    drawFrame(r, [&](Renderer& rr, int) {
        rr.drawTexture(*back, Rect(0, 0, kSide, kSide), {});
        rr.drawTexture(*clear, Rect(0, 0, kSide, kSide), {});
    }, 0);
    EXPECT_TRUE(r.damage().empty());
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
    EXPECT_EQ(difference(r.readPixels(), first), "") << "a frame that is not shown leaves the last one";

    r.setWaitForPictures(true);
    drawFrame(r, scene, 2);
    EXPECT_EQ(difference(r.readPixels(), drawnWhole(scene, 2)), "");

    // Drawing on the frame outside a frame, or being told its pixels are unknown, makes the
    // next frame whole.
    for (const auto& spoil : std::vector<std::function<void()>>{
             [&] { r.fillRect(Rect(0, 0, 5, 5), AffineTransform::identity(), kBlue); }, [&] { r.invalidate(); }}) {
        spoil();
        drawFrame(r, scene, 3);
        EXPECT_EQ(r.damage(), std::vector<PixelBox>{wholeFrame()});
        EXPECT_EQ(difference(r.readPixels(), drawnWhole(scene, 3)), "");
    }
    std::filesystem::remove_all(d);
}

TEST(FrameDamage, BoxesBecomeRectanglesThatDoNotOverlapAndMostlyDamagedMeansWhole) {
    const PixelBox whole{0, 0, 1000, 1000};
    struct Case {
        const char* what;
        std::vector<PixelBox> boxes;
        std::vector<PixelBox> want;  // empty: only covering is checked
    };
    std::vector<PixelBox> scattered;
    for (int i = 0; i < 60; ++i) scattered.push_back({i * 16, (i * 37) % 900, i * 16 + 6, (i * 37) % 900 + 6});
    const Case cases[] = {
        {"overlapping", {{10, 10, 50, 50}, {40, 40, 80, 90}}, {}},
        {"one box, rounded out to tiles", {{20, 20, 40, 30}}, {{16, 16, 48, 32}}},
        {"cut to the frame, empty dropped", {{-20, -20, 10, 10}, {5, 5, 5, 40}, {990, 995, 1200, 1200}},
         {{0, 0, 16, 16}, {976, 992, 1000, 1000}}},
        {"most of it", {{0, 0, 1000, 400}, {0, 500, 1000, 900}}, {whole}},
        {"many small", scattered, {}},
    };
    for (const Case& c : cases) {
        const std::vector<PixelBox> got = damageRects(c.boxes, whole);
        if (!c.want.empty()) {
            EXPECT_EQ(got, c.want) << c.what;
        }
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t j = i + 1; j < got.size(); ++j) EXPECT_FALSE(got[i].meets(got[j])) << c.what;
        for (const PixelBox& b : c.boxes) {
            int64_t covered = 0;
            for (const PixelBox& g : got) covered += b.intersect(whole).intersect(g).area();
            EXPECT_EQ(covered, b.intersect(whole).area()) << c.what << ": a box left uncovered";
        }
    }
    EXPECT_TRUE(damageRects({}, whole).empty());
}

TEST(FrameDamage, UnderAnOpaquePictureOnlyWhatShowsIsDrawnAndThePixelsStayTheWholeRedraws) {
    // An opaque board with a soft rim and a clear hole, over things that move and change every
    // frame: a cover that took in a pixel that is not opaque would leave those things out there.
    constexpr int kBoard = 72;
    std::vector<uint8_t> px(size_t(kBoard) * kBoard * 4);
    for (int y = 0; y < kBoard; ++y)
        for (int x = 0; x < kBoard; ++x) {
            uint8_t* p = &px[(size_t(y) * kBoard + x) * 4];
            const int rim = std::min({x, y, kBoard - 1 - x, kBoard - 1 - y});
            const bool hole = x >= 44 && x < 52 && y >= 20 && y < 28;
            p[0] = uint8_t(x * 3), p[1] = uint8_t(y * 3), p[2] = 90;
            p[3] = hole ? 0 : rim < 3 ? uint8_t(60 * rim + 40) : 255;
        }
    const TexturePtr board = Texture::fromRGBA(kBoard, kBoard, px);
    const TexturePtr back = ramp(kSide, kSide, 40), pic = ramp(16, 12, 200);
    struct Case {
        const char* what;
        AffineTransform place;
        uint8_t opacity;
        BlendFunc blend;
    };
    const Case cases[] = {
        {"upright", AffineTransform::translation(20, 24), 255, BlendFunc::normal()},
        {"scaled between pixels", AffineTransform::translation(14.3f, 17.6f).after(AffineTransform::scaling(1.3f, 1.2f)),
         255, BlendFunc::normal()},
        {"mirrored", AffineTransform::translation(100, 20).after(AffineTransform::scaling(-1.1f, 1.1f)), 255,
         BlendFunc::normal()},
        {"turned", AffineTransform::translation(40, 6).after(AffineTransform::rotation(17)), 255, BlendFunc::normal()},
        {"half faded (covers nothing)", AffineTransform::translation(20, 24), 200, BlendFunc::normal()},
        {"added (covers nothing)", AffineTransform::translation(20, 24), 255, BlendFunc::additive()},
    };
    for (const Case& c : cases) {
        const FrameCalls scene = [&](Renderer& r, int n) {
            r.drawTexture(*back, Rect(0, 0, kSide, kSide), AffineTransform::identity());
            for (int k = 0; k < 3; ++k)
                r.drawTexture(*pic, Rect(0, 0, 16, 12),
                              AffineTransform::translation(22.f + 19 * k + 3 * n, 30.f + 11 * k + 2 * n)
                                  .after(AffineTransform::rotation(8.f * n + 30 * k)),
                              255, {255, uint8_t(255 - 30 * n), 200});
            r.drawTexture(*board, Rect(0, 0, kBoard, kBoard), c.place, c.opacity, {}, c.blend);
            // Something over the board moves too.
            r.drawTexture(*pic, Rect(0, 0, 16, 12), AffineTransform::translation(50.f + 4 * n, 60));
        };
        Renderer r(kSide, kSide);
        for (int n = 0; n < 5; ++n) {
            drawFrame(r, scene, n);
            EXPECT_EQ(difference(r.readPixels(), drawnWhole(scene, n)), "") << c.what << ", frame " << n;
        }
    }
}

TEST(FrameDamage, AWholeTileUnderALaterCoverIsLeftOutAndTheFrameColourOnlyWhereNothingCovers) {
    const PixelBox whole{0, 0, 100, 64};  // the last column of tiles is 4 pixels wide
    const auto call = [](PixelBox box, PixelBox cover) {
        DrawCommand c;
        c.box = box;
        c.cover = cover;
        return c;
    };
    const std::vector<DrawCommand> calls = {
        call({0, 0, 100, 64}, {0, 0, 100, 64}),   // 0: a background covering everything
        call({10, 10, 60, 50}, {}),               // 1: under the board
        call({20, 8, 90, 60}, {30, 16, 100, 50}),  // 2: a board to the frame's right edge
        call({40, 20, 70, 40}, {}),               // 3: over it
    };
    const std::vector<PixelBox> damage{{0, 0, 100, 64}};
    const HiddenTiles hidden(calls, damage, whole);
    ASSERT_TRUE(hidden.any());
    EXPECT_TRUE(hidden.uncovered().empty()) << "the background covers it all";
    std::vector<PixelBox> shows;
    // Call 1 shows only outside the board's whole tiles: x < 32 or rows 0..16 and 48..
    ASSERT_TRUE(hidden.hidden(1, calls[1].box, shows));
    int64_t area = 0;
    for (const PixelBox& b : shows) {
        area += b.area();
        EXPECT_FALSE(b.meets({32, 16, 100, 48})) << "drawn under the board";
        EXPECT_EQ(b.intersect(calls[1].box), b);
    }
    EXPECT_EQ(area, int64_t(50 * 40) - int64_t(60 - 32) * (48 - 16));
    EXPECT_FALSE(hidden.hidden(2, calls[2].box, shows)) << "nothing after the board covers it";
    EXPECT_FALSE(hidden.hidden(3, calls[3].box, shows));
    // The board alone: the frame's colour goes only where it does not cover whole tiles.
    const HiddenTiles boardOnly(std::span<const DrawCommand>(calls).subspan(1), damage, whole);
    int64_t filled = 0;
    for (const PixelBox& b : boardOnly.uncovered()) {
        EXPECT_FALSE(b.meets({32, 16, 100, 48}));
        filled += b.area();
    }
    EXPECT_EQ(filled, whole.area() - int64_t(100 - 32) * (48 - 16));
}

TEST(FrameDamage, ABackgroundOpaqueButForASeamKeepsTheWholeRedrawsPixelsWhenCopiedRowByRow) {
    // Its prepared copy replaces what is under its opaque rows and blends the seam's: clipped to
    // what a moving thing damages, at either pixel density, as drawing it whole gives.
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint8_t a = y == 40 || y == 41 || y == 90 ? 120 : 255;  // the seams
            uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
            p[0] = uint8_t(x * 2 * a / 255), p[1] = uint8_t(y * 2 * a / 255), p[2] = uint8_t(90 * a / 255), p[3] = a;
        }
    const TexturePtr back = Texture::fromRGBA(kSide, kSide, px), pic = ramp(12, 10, 200);
    const AffineTransform scaled = AffineTransform::translation(-9.3f, -7.6f).after(AffineTransform::scaling(1.2f, 1.15f));
    const FrameCalls scene = [&](Renderer& r, int n) {
        r.fillRect(Rect(0, 0, kSide, kSide), AffineTransform::identity(), {30, 200, 40, 255});
        r.drawTexture(*back, Rect(0, 0, kSide, kSide), scaled);
        r.drawTexture(*pic, Rect(0, 0, 12, 10), AffineTransform::translation(8.f + 9 * n, 30.f + 5 * n));
    };
    for (const float scale : {1.f, 2.f}) {
        Renderer r(kSide, kSide, scale);
        for (int n = 0; n < 6; ++n) {
            drawFrame(r, scene, n);
            EXPECT_EQ(difference(r.readPixels(), drawnWhole(scene, n, scale)), "") << "scale " << scale << ", frame " << n;
        }
    }
}
