/*
 * Draws sprites into off-screen canvases and checks the pixels, PNG files and change records that
 * result. Nodes are placed with y pointing up, drawn with drawNode, and read back through newImage
 * with row 0 at the top. The canvas's texture shows the same pixels to sprites, and its version
 * numbers tell which box changed. The save tests also work on the shared texture cache and the
 * background worker's pause setting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/core/background.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;

TEST(RenderTexture, StartsClearAndDrawsNodesByTheirOwnTransformOnly) {
    auto canvas = RenderTexture::create(40, 30);
    ASSERT_EQ(canvas->newImage().width, 40);
    ASSERT_EQ(canvas->newImage().height, 30);
    for (uint8_t a : canvas->newImage().rgba) ASSERT_EQ(a, 0);

    // The parent's move and scale must not reach the canvas.
    auto layer = Node::create();
    layer->setPosition(100, 100);
    layer->setScale(0.5f, 0.8f);
    auto s = Sprite::createWithTexture(markedTexture(10, 10, kRed, kBlue));
    s->setPosition(5, 25);  // covers x 0..10, y 20..30: rows 0..9
    layer->addChild(s);
    // Covers the whole canvas, so if visibility were ignored the two alpha checks below would find
    // blue instead of nothing.
    auto hidden = Sprite::createWithTexture(Texture::solid(40, 30, kBlue));
    hidden->setPosition(20, 15);
    hidden->setVisible(false);

    canvas->begin();
    canvas->drawNode(*s);
    canvas->drawNode(*hidden);
    canvas->end();
    const Image img = canvas->newImage();
    EXPECT_EQ(img.at(0, 0), kBlue);  // rows read top-down: the picture's top-left is the canvas's
    EXPECT_EQ(img.at(9, 9), kRed);
    EXPECT_EQ(img.at(10, 9).a, 0);
    EXPECT_EQ(img.at(5, 10).a, 0);

    // Clearing to a colour starts over.
    canvas->beginWithClear(0, 0, 1, 1);
    canvas->end();
    EXPECT_EQ(canvas->newImage().at(3, 3), kBlue);
    canvas->clear(0, 0, 0, 0);
    EXPECT_EQ(canvas->newImage().at(3, 3).a, 0);
}

TEST(RenderTexture, ShowsItsPixelsAsANodeAndIsErasedForScratchOff) {
    auto canvas = RenderTexture::create(20, 20);
    EXPECT_STREQ(canvas->typeName(), "RenderTexture");
    canvas->beginWithClear(1, 0, 0, 1);
    auto brush = Sprite::createWithTexture(Texture::solid(4, 4, {255, 255, 255, 255}));
    brush->setBlendFunc(BlendFunc::erase());
    brush->setPosition(10, 10);
    canvas->drawNode(*brush);
    canvas->end();

    // Shown centred on its position over a blue screen: red with a see-through hole.
    Renderer screen(40, 40);
    screen.clear(kBlue);
    canvas->setPosition(20, 20);
    canvas->visit(screen, AffineTransform::identity());
    Image img = screen.readPixels();
    // The canvas spans 10..30 on the screen: (12, 12) is its pixel (2, 2), still red, (20, 20) is
    // its (10, 10), inside the 4 x 4 hole, and (5, 5) lies outside it.
    EXPECT_EQ(img.at(12, 12), kRed);
    EXPECT_EQ(img.at(20, 20), kBlue);
    EXPECT_EQ(img.at(5, 5), kBlue);

    // A sprite of the canvas sees the live pixels, and can itself be drawn as an eraser.
    auto copy = Sprite::createWithTexture(canvas->getTexture());
    copy->setPosition(10, 10);
    copy->setBlendFunc(BlendFunc::erase());
    auto other = RenderTexture::create(20, 20);
    other->beginWithClear(0, 1, 0, 1);
    other->drawNode(*copy);
    other->end();
    img = other->newImage();
    // The copy erases where it is opaque, so its red at (2, 2) cuts the green away, while its hole
    // at (10, 10) has no alpha to erase with.
    EXPECT_EQ(img.at(2, 2).a, 0);
    EXPECT_EQ(img.at(10, 10), (Color4B{0, 255, 0, 255}));

    // Drawing a canvas into itself is refused rather than undefined.
    canvas->drawNode(*canvas);
    Sprite::createWithTexture(canvas->getTexture())->visit(*canvas->renderer(), AffineTransform::identity());
    EXPECT_EQ(canvas->newImage().at(2, 2), kRed);
}

TEST(RenderTexture, SavesWithOrWithoutAlphaAndTheCacheSeesTheNewFile) {
    const auto d = tempDir("canvas");
    const std::string path = (d / "Save_Cake.png").string();
    auto& cache = TextureCache::getInstance();

    // Both rounds save to the same path, so blue in the second shows that neither the old file nor
    // its texture is used.
    for (Color4B c : {kRed, kBlue}) {
        auto canvas = RenderTexture::create(16, 8);
        auto dot = Sprite::createWithTexture(Texture::solid(4, 4, c));
        dot->setPosition(2, 6);
        canvas->begin();
        canvas->drawNode(*dot);
        canvas->end();
        cache.removeAllTextures();
        ASSERT_TRUE(canvas->saveToFile(path, true));
        // Byte 25 of a PNG is the colour type, after 8 bytes of signature, 4 of length, 4 of chunk
        // name, 8 of size and 1 of bit depth: 6 has alpha, 2 is plain RGB.
        EXPECT_EQ(static_cast<unsigned char>(readBytes(path)[25]), 6);
        auto shown = Sprite::create(path);
        ASSERT_EQ(shown->getContentSize(), Size(16, 8));
        EXPECT_EQ(shown->getTexture()->pixelAt(1, 1), c);
        EXPECT_EQ(shown->getTexture()->pixelAt(10, 5).a, 0);

        ASSERT_TRUE(canvas->saveToFile((d / "share.png").string(), false));
        EXPECT_EQ(static_cast<unsigned char>(readBytes((d / "share.png").string())[25]), 2);
    }
    EXPECT_FALSE(RenderTexture::create(4, 4)->saveToFile((d / "missing" / "x.png").string()));
    std::filesystem::remove_all(d);
}

TEST(RenderTexture, ASaveInTheBackgroundKeepsThePixelsOfItsMomentAndIsToldNextFrame) {
    const auto d = tempDir("canvas-later");
    const std::string path = (d / "later.png").string();
    // A paused worker has not written the file when the sprite is created, yet the sprite must
    // show the saved picture; a running one may have finished by then.
    for (const bool slowWorker : {true, false}) {
        pauseBackgroundWorker(slowWorker);
        auto canvas = RenderTexture::create(16, 8);
        canvas->beginWithClear(1, 0, 0, 1);
        canvas->end();
        // The callbacks hold this by reference, so both must be delivered before the round ends.
        std::vector<bool> told;
        canvas->saveToFileInBackground(path, true, [&](bool saved) { told.push_back(saved); });
        auto shown = Sprite::create(path);  // read before the write is done
        canvas->beginWithClear(0, 0, 1, 1);  // drawn into again at once
        canvas->end();
        EXPECT_TRUE(told.empty());
        ASSERT_EQ(shown->getContentSize(), Size(16, 8));
        EXPECT_EQ(shown->getTexture()->pixelAt(3, 3), kRed) << "slow worker " << slowWorker;
        // Has to complete the write even with the worker paused, as the result and the file are
        // checked right after.
        deliverFinishedWork();
        EXPECT_EQ(told, std::vector<bool>{true});
        EXPECT_EQ(Texture::loadPng(path)->pixelAt(3, 3), kRed);
        canvas->saveToFileInBackground((d / "missing" / "x.png").string(), true, [&](bool saved) { told.push_back(saved); });
        deliverFinishedWork();
        EXPECT_EQ(told, (std::vector<bool>{true, false}));
        TextureCache::getInstance().removeAllTextures();
    }
    pauseBackgroundWorker(false);
    std::filesystem::remove_all(d);
}

TEST(RenderTexture, ZeroOrBadSizesGiveAnInertCanvas) {
    // One side zero, then both negative. The visit has no check of its own: it only has to return.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{-5, -5}}) {
        auto canvas = RenderTexture::create(w, h);
        auto s = Sprite::createWithTexture(Texture::solid(4, 4, kRed));
        canvas->beginWithClear(1, 1, 1, 1);
        canvas->drawNode(*s);
        canvas->end();
        EXPECT_TRUE(canvas->newImage().empty());
        EXPECT_FALSE(canvas->saveToFile("/tmp/never-written.png"));
        Renderer screen(8, 8);
        canvas->visit(screen, AffineTransform::identity());
    }
}

TEST(RenderTexture, EachVersionRemembersThePixelsItsDrawingTouched) {
    auto canvas = RenderTexture::create(20, 20);
    auto dot = Sprite::createWithTexture(Texture::solid(4, 4, kRed));  // at (10, 10): pixels 8-12, and a margin
    // Boxes are left, top, right, bottom. The dot's 8..12 grows by 2 on each side to 6..14.
    const PixelBox whole{0, 0, 20, 20}, dotBox{6, 6, 14, 14}, nothing{};
    struct Step {
        const char* what;
        std::function<void()> draw;
        std::optional<PixelBox> changed;  // since the version before
    };
    const auto drawDot = [&](Vec2 at) {
        dot->setPosition(at);
        canvas->begin();
        canvas->drawNode(*dot);
        canvas->end();
    };
    // Order matters: each step starts from what the one before left. Clearing to transparent
    // reports only what was inked since the canvas was new, the first clear to blue reports
    // everything, and repeating it reports just the dot drawn in between. Painting straight
    // through cairo bypasses drawNode, so that pass and the clear after it count as whole.
    const Step steps[] = {
        {"a dot drawn", [&] { drawDot({10, 10}); }, dotBox},
        {"two dots",
         [&] {
             // Here the dot covers columns and rows 2..6, or 0..8 with the margin; joined with the
             // centre dot's 6..14 that gives one box, 0..14 each way.
             dot->setPosition(4, 16);
             canvas->drawNode(*dot);
             dot->setPosition(10, 10);
             canvas->drawNode(*dot);
         },
         PixelBox{0, 0, 14, 14}},
        {"a pass drawing nothing", [&] { canvas->begin(), canvas->end(); }, nothing},
        {"a clear as new", [&] { canvas->clear(0, 0, 0, 0); }, PixelBox{0, 0, 14, 14}},
        {"a clear", [&] { canvas->clear(0, 0, 1, 1); }, whole},
        {"a dot cleared to that colour again", [&] { drawDot({10, 10}), canvas->clear(0, 0, 1, 1); }, dotBox},
        {"drawn by hand", [&] { cairo_paint(canvas->renderer()->context()), canvas->end(); }, whole},
        {"cleared after that", [&] { canvas->clear(0, 0, 1, 1); }, whole},
        {"drawn off the canvas", [&] { drawDot({-40, 10}); }, nothing},
    };
    const Texture& tex = *canvas->getTexture();
    for (const Step& s : steps) {
        const uint64_t before = tex.version();
        s.draw();
        ASSERT_GT(tex.version(), before) << s.what;
        // No value means the change is unknown; an empty box means that nothing changed.
        std::optional<PixelBox> changed = tex.changedBetween(before, tex.version());
        ASSERT_TRUE(changed) << s.what;
        EXPECT_EQ(changed->empty(), s.changed->empty()) << s.what;
        if (!s.changed->empty()) {
            EXPECT_EQ(*changed, *s.changed) << s.what;
        }
    }
    // Since a version long gone, or one to come, it cannot tell.
    const uint64_t old = tex.version();
    // Enough passes to push the old version out of the remembered history, though each touches the
    // same box.
    for (int i = 0; i < 40; ++i) drawDot({10, 10});
    EXPECT_FALSE(tex.changedBetween(old, tex.version()));
    EXPECT_FALSE(tex.changedBetween(tex.version(), tex.version() + 1));
    EXPECT_EQ(tex.changedBetween(tex.version() - 2, tex.version()), dotBox);
    EXPECT_TRUE(tex.changedBetween(tex.version(), tex.version())->empty());
}
