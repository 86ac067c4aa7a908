// The bite canvas and the eat-check dots on a small canvas of their own: the first copy
// keeps the cake where and as large as it stands, a bite clears only its half-size shape,
// and one touch takes every dot its square meets, the four stacked ones included.
#include <vector>

#include "engine/core/layer.h"
#include "engine/render/png_writer.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"
#include "game/celebration/party_eating.h"
#include "tests/game/game_fixture.h"

namespace cakeparty {
namespace {
using namespace engine;

class EatingTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        TextureCache::getInstance().removeAllTextures();
        // A 20 x 20 opaque bite shape: erases 10 x 10 at half size.
        testsupport::writeText(dir_ / kBiteShape, encodePng(20, 20, 4, std::vector<uint8_t>(20 * 20 * 4, 255)));
    }
    static TexturePtr solid(int w, int h) { return Texture::fromRGBA(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255)); }
    static uint8_t alphaAt(const RenderTexture& c, int x, int y) {  // y up, as the game's points
        return c.newImage().at(x, c.pixelHeight() - 1 - y).a;
    }
};

TEST_F(EatingTest, FirstBiteCopiesTheCakeWhereItStandsThenErasesHalfTheShape) {
    auto layer = Layer::create();
    auto canvas = RenderTexture::create(200, 100);
    canvas->setPosition({150, 100});  // canvas covers x 50..250, y 50..150 of the layer
    layer->addChild(canvas);
    auto cake = Sprite::createWithTexture(solid(40, 20));
    cake->setPosition({100, 80});
    cake->setScale(1.5f);  // 60 x 30: x 70..130, y 65..95
    cake->setVisible(false);
    layer->addChild(cake);

    copyIntoCanvas(*canvas, *cake);
    EXPECT_FALSE(cake->isVisible()) << "the copy leaves the picture as it was";
    EXPECT_EQ(cake->getPosition().x, 100);
    // canvas pixel = layer point - (50, 50)
    EXPECT_EQ(alphaAt(*canvas, 50, 30), 255);  // cake centre
    EXPECT_EQ(alphaAt(*canvas, 22, 18), 255);  // inside its scaled edge
    EXPECT_EQ(alphaAt(*canvas, 18, 30), 0);    // left of it
    EXPECT_EQ(alphaAt(*canvas, 50, 47), 0);    // above it

    biteCanvas(*canvas, {100, 80});
    EXPECT_EQ(alphaAt(*canvas, 50, 30), 0);  // bitten
    EXPECT_EQ(alphaAt(*canvas, 54, 30), 0);  // inside the 10 x 10 shape
    EXPECT_EQ(alphaAt(*canvas, 57, 30), 255);
    EXPECT_EQ(alphaAt(*canvas, 50, 23), 255);
}

TEST_F(EatingTest, ATouchTakesEveryDotItsSquareMeetsOnce) {
    std::vector<SpritePtr> owned;
    std::vector<Sprite*> dots;
    for (int i = 0; i < kEatDotCount; ++i) {
        owned.push_back(Sprite::createWithTexture(solid(4, 4)));
        dots.push_back(owned.back().get());
    }
    placeEatDots(dots);
    struct Case {
        Vec2 touch;
        int taken;
    };
    // The square reaches up and right of the touch, so a touch just below-left of a dot takes it.
    const Case cases[] = {
        {{200, 340}, 4},    // the four stacked dots at (233,361)
        {{200, 340}, 0},    // already eaten
        {{195, 300}, 1},    // dot 25 at (206,320); dots 24 and 1 lie just outside
        {{700, 900}, 0},    // nothing there: off the cake
        {{275, 155}, 2},    // dots 20 and 21 sit 4 points apart
    };
    int total = 0;
    for (const auto& c : cases) {
        const int n = consumeEatDots(dots, c.touch);
        EXPECT_EQ(n, c.taken) << c.touch.x << "," << c.touch.y;
        total += n;
    }
    int parked = 0;
    for (Sprite* d : dots) parked += d->getPosition() == kParkedAt;
    EXPECT_EQ(parked, total);
    placeEatDots(dots);
    EXPECT_EQ(consumeEatDots(dots, {200, 340}), 4) << "placed again, the dots can be eaten again";
}

}  // namespace
}  // namespace cakeparty
