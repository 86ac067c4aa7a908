// Warming up the ways of drawing runs on pictures of its own: a screen's frames and what they
// keep (prepared copies, damage) are the same with it as without it.
#include <gtest/gtest.h>

#include "engine/core/layer.h"
#include "engine/render/draw_warm_up.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

using namespace engine;

namespace {

NodePtr scene(float turn) {
    auto root = Node::create();
    auto back = LayerColor::create({250, 240, 220, 255});
    back->setContentSize({120, 90});
    root->addChild(back);
    auto card = Sprite::createWithTexture(Texture::solid(30, 20, {40, 120, 220, 200}));
    card->setPosition(60, 45);
    card->setRotation(turn);
    card->setScale(1.5f);
    root->addChild(card);
    return root;
}

Image frames(bool warmUpBetween) {
    Renderer r(120, 90, 2);
    const NodePtr s = scene(15);
    for (int frame = 0; frame < 8; ++frame) {
        if (warmUpBetween)
            for (int step = 0; step < drawWarmUpSteps(); ++step) warmUpDrawing(step);
        if (frame == 6) s->getChildren().back()->setRotation(40);
        r.beginFrame();
        r.clear({0, 0, 0, 255});
        s->visit(r, AffineTransform::identity());
        r.endFrame();
    }
    return r.readPixels();
}

}  // namespace

TEST(DrawWarmUp, LeavesScreenFramesAsTheyWere) {
    const Image plain = frames(false), warmed = frames(true);
    ASSERT_EQ(plain.width, warmed.width);
    ASSERT_EQ(plain.height, warmed.height);
    EXPECT_EQ(plain.rgba, warmed.rgba);
    // Steps out of range do nothing.
    warmUpDrawing(-1);
    warmUpDrawing(drawWarmUpSteps());
}
