// Set-up for the cutting and frosting tests: the scene running on the built pack, and
// helpers that play it the way a child does (knife along the line, a shape, the palette
// knife over chosen cover points).
#pragma once

#include "engine/render/sprite.h"
#include "game/phases/phase3_phase4.h"
#include "tests/game/phases_frame_fixture.h"

namespace cutfrosttest {

using engine::Vec2;
using V = phase3_phase4;

class CutFrostTest : public phasestest::PhasesTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PhasesTest::SetUp());
        view_ = start<V>();
        ASSERT_NE(view_, nullptr);
        advance(2.1f);  // the knife has landed
    }
    void TearDown() override {
        PhasesTest::TearDown();
        V::nextSceneFactory = saved_;
    }
    V& v() { return *view_; }

    /// The finger point that puts the cut probe on dot k.
    Vec2 overDot(int k) { return centre(v().cutDots[k]) + Vec2{150, -180}; }
    /// The finger point that puts the erase brush on cover dot k (once it is armed).
    Vec2 overCover(int k) { return centre(v().coverDots[k]) - Vec2{75, 250}; }

    /// Knife up, along dots `from` to `to` one move each, finger lifted.
    void cutDots(int from, int to) {
        down(centre(v().cutKnife));
        for (int k = from; k <= to; ++k) move(overDot(k));
        up(overDot(to));
    }
    /// The whole cut, then shape k chosen once it has come to rest; the dollop has landed
    /// and the cover dots are armed when this returns.
    void cutAndChoose(int shape) {
        cutDots(1, V::kLastCutDot);
        ASSERT_TRUE(v().chooserOpen);
        advance(5.5f);
        tap(centre(v().cakePatterns[shape]));
        ASSERT_FALSE(v().chooserOpen);
        advance(4.8f);
        ASSERT_EQ(v().creamBlob->getNumberOfRunningActions(), 0);
    }
    /// Takes up the palette knife.
    void takeCreamKnife() {
        down(centre(v().creamKnife));
        ASSERT_TRUE(v().creamArmed);
    }

    V* view_ = nullptr;
    std::function<engine::ScenePtr()> saved_ = V::nextSceneFactory;
};

}  // namespace cutfrosttest
