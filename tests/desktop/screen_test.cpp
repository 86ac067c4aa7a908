// The screen frame and what a window copy of it must take up after each look.
#include <gtest/gtest.h>

#include "desktop/screen.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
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
