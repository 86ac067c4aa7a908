// The screen frame and what a window copy of it must take up after each look.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/screen.h"
#include "desktop/session.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/platform/view_fit.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

using namespace engine;

namespace {

// Shows a small red dot on a plain background at 128 x 128. The step of zero seconds lets the
// director take up the scene before a test draws it.
struct ScreenTest : ::testing::Test {
    void SetUp() override {
        Director::getInstance()->reset();
        Director::getInstance()->setDesignResolutionSize(128, 128);
        auto scene = Scene::create();
        scene->addChild(LayerColor::create({40, 90, 160, 255}));
        dot = Sprite::createWithTexture(Texture::solid(8, 8, {255, 0, 0, 255}));
        dot->setPosition(20, 20);
        scene->addChild(dot);
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->stepFrame(0);
    }
    void TearDown() override { Director::getInstance()->reset(); }
    std::shared_ptr<Sprite> dot;
};

// The pixel is passed as a box one wide and one high, with right and bottom edges just past it.
bool covers(const std::vector<PixelBox>& boxes, int x, int y) {
    for (const PixelBox& b : boxes)
        if (b.meets({x, y, x + 1, y + 1})) return true;
    return false;
}

}  // namespace

TEST_F(ScreenTest, ChangesOfEveryDrawSinceTheLastLookAreHandedOverOnce) {
    cakeparty::Screen screen;
    screen.draw();
    // Nothing has been handed over before the first look, so the whole frame counts as changed, in
    // a single box.
    EXPECT_EQ(screen.takeChanged(), (std::vector<PixelBox>{{0, 0, 128, 128}}));
    // A shot draws between two window frames: what it changed must reach the window too.
    dot->setPosition(60, 60);
    screen.draw();
    dot->setPosition(100, 100);
    screen.draw();
    // Two draws lie behind this one look. The result must hold the spot left by the first, (20,
    // 20), the one drawn and then left, (60, 60), and the final one.
    const std::vector<PixelBox> changed = screen.takeChanged();
    // Scene y runs upwards and box y downwards, so the dot at (100, 100) is looked up at row 128 -
    // 100 = 28.
    for (const Vec2 p : {Vec2{20, 20}, Vec2{60, 60}, Vec2{100, 100}})
        EXPECT_TRUE(covers(changed, int(p.x), 128 - int(p.y))) << p.x;
    // A spot the dot never came near must stay out, or handing over the full frame each time would
    // pass too.
    EXPECT_FALSE(covers(changed, 10, 60));
    screen.draw();
    // The look above emptied the list, and a draw of an unchanged scene adds nothing to it.
    EXPECT_TRUE(screen.takeChanged().empty()) << "nothing moved";
    EXPECT_EQ(screen.renderer().readPixels().at(100, 28), (Color4B{255, 0, 0, 255}));
}

namespace {

// The game's canvas with a round plate on a calm background, launched for a window of `w` x `h`.
struct FitScene {
    std::shared_ptr<Sprite> plate;
    explicit FitScene(int w, int h) {
        auto* d = Director::getInstance();
        d->reset();
        d->setDesignResolutionSize(768, 1024);
        d->setFrameSize(cakeparty::layoutFrameFor(w, h));
        auto scene = Scene::create();
        scene->addChild(LayerColor::create({250, 220, 180, 255}));
        std::vector<uint8_t> px(160 * 160 * 4);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x) {
                const bool in = (x - 79.5) * (x - 79.5) + (y - 79.5) * (y - 79.5) <= 80 * 80;
                uint8_t* p = &px[(size_t(y) * 160 + x) * 4];
                p[0] = in ? 30 : 0, p[1] = in ? 60 : 0, p[2] = in ? 200 : 0, p[3] = in ? 255 : 0;
            }
        plate = Sprite::createWithTexture(Texture::fromRGBA(160, 160, px));
        plate->setPosition(600, 250);  // near a side, so a bar beside it would show any stretch
        scene->addChild(plate);
        d->runWithScene(scene);
        d->stepFrame(0);
    }
    ~FitScene() { Director::getInstance()->reset(); }
};

}  // namespace

TEST(ScreenFitTest, EveryWindowShapeShowsTheWholeGameUnstretchedAndTouchesLandWhereTheyAreSeen) {
    struct Case {
        int w, h;
        bool bars;
    };
    for (const Case c : {Case{576, 768, false}, Case{760, 480, true}, Case{1920, 1080, true}, Case{1200, 1600, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        FitScene scene(c.w, c.h);
        cakeparty::Screen screen;
        screen.setOutput(c.w, c.h);
        screen.draw();
        const ViewFit fit = screen.fit();
        const Size design{768, 1024};
        EXPECT_EQ(fit.hasBars(c.w, c.h), c.bars);
        EXPECT_EQ(fit.h, c.h) << "the game's whole height";
        EXPECT_NEAR(double(fit.w) / fit.h, 0.75, 1.0 / fit.h);
        // The frame is drawn at the output's pixels.
        EXPECT_EQ(screen.renderer().pixelWidth(), fit.w);
        EXPECT_EQ(screen.renderer().pixelHeight(), fit.h);

        // A tap where the plate is seen reaches the plate; one on a bar reaches nothing.
        const Rect box = scene.plate->getBoundingBox();
        const Vec2 seen = designToOutput(fit, design, {box.getMidX(), box.getMidY()});
        const FitPoint tap = outputToDesign(fit, design, seen.x, seen.y);
        EXPECT_FALSE(tap.onBar);
        EXPECT_TRUE(box.containsPoint(tap.point));
        if (c.bars) {
            EXPECT_TRUE(outputToDesign(fit, design, float(fit.x) / 2, float(c.h) / 2).onBar);
            EXPECT_TRUE(outputToDesign(fit, design, float(fit.x + fit.w) + 1, float(c.h) / 2).onBar);
        }

        // The plate drawn in the output stays round, and the bars are neither black nor empty.
        const Image out = screen.outputImage();
        ASSERT_EQ(out.width, c.w);
        ASSERT_EQ(out.height, c.h);
        int x0 = c.w, x1 = -1, y0 = c.h, y1 = -1;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const Color4B p = out.at(x, y);
                if (p.b > 150 && p.r < 100) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        ASSERT_GE(x1, x0);
        EXPECT_NEAR(x1 - x0, y1 - y0, 1) << "round stays round";
        EXPECT_NEAR(seen.x, (x0 + x1 + 1) / 2.0, 1.5) << "drawn where touches land";
        EXPECT_NEAR(seen.y, (y0 + y1 + 1) / 2.0, 1.5);
        if (c.bars) {
            const Color4B bar = out.at(fit.x / 2, c.h / 2);
            EXPECT_GT(bar.r + bar.g + bar.b, 3 * 60) << "a dimmed copy of the game's edge, not black";
            EXPECT_LT(bar.r, 250) << "dimmed";
        }
    }
}
