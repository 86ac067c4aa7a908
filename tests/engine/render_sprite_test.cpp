/*
 * Draws sprites, a colour layer and frame animations into small off-screen canvases, then checks
 * the pixels read back and the sizes and names the sprites report. Most pixel checks go through
 * one helper that visits a node with an identity transform on a fresh canvas. Node y runs up from
 * the bottom while image rows run down from the top, so on a 40-high canvas a point at y 30 is
 * found near row 10. The texture cache is shared by the whole process, so the test that loads
 * files by name empties it first.
 */
#include <gtest/gtest.h>

#include "engine/core/layer.h"
#include "engine/render/animation.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;

namespace {

// Looks at the alpha bytes alone, at offsets 3, 7, 11 and so on, so colour left under zero alpha
// still counts as clear. An image with no pixels passes.
bool allClear(const Image& img) {
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        if (img.rgba[i]) return false;
    return true;
}

// Each call makes its own renderer, so nothing from an earlier draw can show. Tests that draw the
// same node twice rely on this.
Image drawn(Node& n, int w = 40, int h = 40) {
    Renderer r(w, h);
    n.visit(r, AffineTransform::identity());
    return r.readPixels();
}

}  // namespace

TEST(Sprite, MissingOrBrokenPictureGivesAnEmptySpriteThatDrawsNothing) {
    const auto d = tempDir("sprite");
    writeSolidPng((d / "ok.png").string(), 8, 8, kRed);
    const std::string bytes = readBytes((d / "ok.png").string());
    // Half the bytes keep the PNG's opening but lose its end, so the file exists yet cannot be
    // decoded in full. The temporary stream closes at the end of the statement, which flushes the
    // bytes before a sprite reads them.
    std::ofstream((d / "cut.png").string(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
    TextureCache::getInstance().removeAllTextures();

    for (const std::string& name : {(d / "absent.png").string(), (d / "cut.png").string(), std::string()}) {
        SCOPED_TRACE(name);
        SpritePtr s = Sprite::create(name);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->empty());
        EXPECT_EQ(s->getContentSize(), Size(0, 0));
        EXPECT_EQ(s->getBoundingBox().size, Size(0, 0));
        // Puts the sprite in the middle of the canvas and enlarges it, so a clear result cannot
        // come from drawing off the edge.
        s->setPosition(20, 20);
        s->setScale(3);
        EXPECT_TRUE(allClear(drawn(*s)));
    }

    // Changing the picture changes the size, both ways.
    SpritePtr s = Sprite::create((d / "ok.png").string());
    EXPECT_EQ(s->getContentSize(), Size(8, 8));
    // The name leaves out the folder, although the sprite was made from a full path.
    EXPECT_EQ(s->textureName(), "ok.png");
    EXPECT_STREQ(s->typeName(), "Sprite");
    s->setTexture((d / "absent.png").string());
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    s->setTexture(Texture::solid(5, 3, kBlue));
    EXPECT_EQ(s->getContentSize(), Size(5, 3));
    std::filesystem::remove_all(d);
}

TEST(Sprite, DrawsCentredOnItsPositionAndMirrorsWhenFlipped) {
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        SpritePtr s = Sprite::createWithTexture(markedTexture(10, 10, kRed, kBlue));
        s->setPosition(20, 20);  // covers x 15..25, y 15..25: rows 15..24
        s->setFlippedX(flipped);
        const Image img = drawn(*s);
        EXPECT_EQ(img.at(14, 20).a, 0);
        EXPECT_EQ(img.at(25, 20).a, 0);
        // The blue mark is the picture's top-left pixel and row 15 is the top row drawn. Flipping
        // moves it from column 15, the first covered, to column 24, the last.
        EXPECT_TRUE(isColor(img.at(flipped ? 24 : 15, 15), kBlue));
        EXPECT_TRUE(isColor(img.at(flipped ? 15 : 24, 15), kRed));
    }
    // A negative scale mirrors about the anchor just the same.
    SpritePtr s = Sprite::createWithTexture(markedTexture(10, 10, kRed, kBlue));
    s->setPosition(20, 20);
    s->setScaleX(-1);
    EXPECT_TRUE(isColor(drawn(*s).at(24, 15), kBlue));
}

TEST(Sprite, ChildrenFollowTheParentAndTheEraseBlendCutsTheCanvas) {
    auto parent = Sprite::createWithTexture(Texture::solid(20, 20, kBlue));
    parent->setPosition(20, 20);
    auto hole = Sprite::createWithTexture(Texture::solid(4, 4, kRed));
    hole->setBlendFunc(BlendFunc::erase());
    hole->setPosition(10, 10);  // the middle of the parent, in its space
    parent->addChild(hole, 1);
    const Image img = drawn(*parent);
    // The parent covers 10 to 30 on both axes, so its own (10, 10) is world (20, 20) and the 4 x 4
    // hole covers 18 to 22. Pixel (12, 12) is on the parent but outside the hole.
    EXPECT_EQ(img.at(20, 20).a, 0);
    EXPECT_EQ(img.at(12, 12), kBlue);
    hole->setVisible(false);
    EXPECT_EQ(drawn(*parent).at(20, 20), kBlue);
}

TEST(Sprite, TintAndOpacityApplyToTheSpriteAlone) {
    auto parent = Sprite::createWithTexture(Texture::solid(10, 10, {255, 255, 255, 255}));
    parent->setPosition(10, 30);
    parent->setColor({255, 0, 0});
    parent->setOpacity(128);
    auto child = Sprite::createWithTexture(Texture::solid(10, 10, {255, 255, 255, 255}));
    // The parent is centred on (10, 30), so its lower-left corner, the origin for children, is (5,
    // 25): 5 + 25 = 30 and 25 - 15 = 10.
    child->setPosition(25, -15);  // parent space: lands at world (30, 10)
    parent->addChild(child);
    const Image img = drawn(*parent);
    // World y 30 is row 10 and world y 10 is row 30. The read-back colour is not multiplied by
    // alpha: half-opaque red is still 255.
    EXPECT_TRUE(isColor(img.at(10, 10), {255, 0, 0, 128}, 3));
    EXPECT_EQ(img.at(30, 30), (Color4B{255, 255, 255, 255}));
}

TEST(Sprite, ColourLayerFillsItsBox) {
    auto layer = LayerColor::create({0, 255, 0, 255}, 10, 10);
    layer->setPosition(5, 5);
    Renderer r(40, 40);
    layer->visit(r, AffineTransform::identity());
    const Image img = r.readPixels();
    // The layer is placed by its lower-left corner, not its centre. It covers x 5 to 15 and y 5 to
    // 15, which is rows 25 to 34.
    EXPECT_EQ(img.at(6, 30), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(img.at(16, 30).a, 0);
}

TEST(Animate, StepsThroughTheFramesAndKeepsTheLast) {
    std::vector<SpriteFrame> frames;
    // Every frame has its own width, so the sprite's width tells which frame is showing.
    for (int w : {2, 4, 6}) frames.push_back({Texture::solid(w, 1, kRed), Rect(0, 0, float(w), 1), ""});
    auto anim = Animation::create(frames, 0.1f);
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.3f);
    auto s = Sprite::createWithTexture(Texture::solid(9, 9, kBlue));
    auto act = Animate::create(anim);
    act->startWithTarget(s.get());
    act->update(0.f);
    EXPECT_EQ(s->getContentSize().width, 2);
    // The argument is progress from 0 to 1, not seconds. With three frames 0.5 * 3 = 1.5, which
    // picks index 1, and 1.0 has to stay on index 2 rather than run past the end.
    act->update(0.5f);
    EXPECT_EQ(s->getContentSize().width, 4);
    act->update(1.f);
    EXPECT_EQ(s->getContentSize().width, 6);
    act->stop();
    EXPECT_EQ(s->getContentSize().width, 6);

    // Restoring puts the sprite's own picture back.
    anim->setRestoreOriginalFrame(true);
    auto again = std::static_pointer_cast<Animate>(act->clone());
    // The sprite still shows the 6-wide last frame. The 9-wide picture must be back before the
    // start, since that is the one to be restored.
    s->setTexture(Texture::solid(9, 9, kBlue));
    again->startWithTarget(s.get());
    again->update(1.f);
    again->stop();
    EXPECT_EQ(s->getContentSize().width, 9);

    // An empty animation on a plain node does no harm.
    auto plain = Node::create();
    auto none = Animate::create(Animation::create());
    none->startWithTarget(plain.get());
    none->update(1.f);
    none->stop();
}
