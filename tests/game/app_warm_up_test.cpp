// The splash's warm-ups run on nodes and actions of their own: the game's random numbers and
// the particle systems' seeds are the same with them as without.
#include "engine/fx/particles/particle_system.h"
#include "engine/io/random.h"
#include "game/app/warm_up.h"
#include "tests/game/game_fixture.h"

namespace {

class WarmUpTest : public gametest::GameTest {
protected:
    WarmUpTest() : GameTest({.packFile = "SkyParticle.plist", .seed = std::nullopt}) {}

    struct After {
        uint32_t strong;
        int c;
        std::vector<engine::Vec2> sparkles;
    };
    // The numbers drawn next, and where a sky's sparkles are after a second.
    After next(bool warmUpFirst) {
        engine::seedRandom(5);
        engine::ParticleSystem::seedAll(99);
        auto scene = engine::Scene::create();
        run(scene);
        if (warmUpFirst) cakeparty::warmUpDispatch();
        After a{engine::strongRandom32(), engine::cRand(), {}};
        auto sky = engine::ParticleSystem::create("SkyParticle.plist");
        EXPECT_TRUE(sky);
        if (!sky) return a;
        scene->addChild(sky);
        for (int i = 0; i < 60; ++i) director().stepFrame(kFrame);
        for (const auto& p : sky->emitter().particles()) a.sparkles.push_back(p.pos);
        return a;
    }
};

TEST_F(WarmUpTest, DispatchLeavesTheGameAsItWas) {
    const After plain = next(false), warmed = next(true);
    EXPECT_EQ(warmed.strong, plain.strong);
    EXPECT_EQ(warmed.c, plain.c);
    EXPECT_FALSE(plain.sparkles.empty());
    EXPECT_EQ(warmed.sparkles, plain.sparkles);
}

}  // namespace
