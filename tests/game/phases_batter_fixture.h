// Set-up for the batter scene tests: the shared game test set-up on the built asset pack with
// the batter scene running, plus a helper that plays the steps the way a child would (pick
// the tool up, drag it, let go).
#pragma once

#include <functional>

#include "engine/core/event_listener.h"
#include "engine/render/sprite.h"
#include "game/phases/cake_maker_view.h"
#include "tests/game/game_fixture.h"

namespace battertest {

namespace fs = std::filesystem;
using engine::Vec2;
using Step = CakeMaker_View::Step;

/// Where each tool is let go to pour it (window points, no tall-screen offset).
inline constexpr Vec2 kPourFlour{450, 450};
inline constexpr Vec2 kPourMilk{450, 350};
inline constexpr Vec2 kPourEgg{450, 400};
inline constexpr Vec2 kPourSugar{450, 350};
/// The knife's tip box meets the drop rectangle here; the way in stays clear of the jar.
inline constexpr Vec2 kKnifeClearOfJar{535, 80};
inline constexpr Vec2 kPourKnife{535, 230};
inline constexpr Vec2 kPourBowl{500, 500};
/// Away from the bowl for every tool.
inline constexpr Vec2 kAwayFromBowl{650, 100};
/// Two stirring points inside the counted area where the scoop meets the mixture.
inline constexpr Vec2 kStirA{400, 400};
inline constexpr Vec2 kStirB{420, 410};

class BatterTest : public gametest::GameTest {
protected:
    BatterTest() : GameTest({.packFile = "ph1_bowlfront.png", .seed = 11}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        run(CakeMaker_View::createScene());
        view_ = dynamic_cast<CakeMaker_View*>(director().getRunningScene()->getChildren().front().get());
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override {
        GameTest::TearDown();
        CakeMaker_View::nextSceneFactory = savedFactory_;
    }

    CakeMaker_View& v() { return *view_; }

    /// Steps until `done` holds; false if it never does within `bound` seconds of game time.
    bool waitFor(const std::function<bool()>& done, float bound = 30) {
        for (int i = 0; i < int(bound / kFrame); ++i) {
            if (done()) return true;
            director().stepFrame(kFrame);
        }
        return done();
    }
    /// The centre of a node's box in window points.
    static Vec2 centreOf(const engine::Node* n) {
        const auto box = n->getBoundingBox();
        const Vec2 mid{box.getMidX(), box.getMidY()};
        return n->getParent() ? n->getParent()->convertToWorldSpace(mid) : mid;
    }

    /// The node a child touches to start a step.
    engine::Sprite* toolOf(Step s) {
        switch (s) {
            case Step::Flour: return v().flourSpoon;
            case Step::Milk: return v().milkJug;
            case Step::Egg: return v().eggTool;
            case Step::Sugar: return v().sugarBowl;
            case Step::Butter: return v().butterKnife;
            case Step::Stir: return v().scoop;
            default: return v().bowlFront;
        }
    }

    /// Waits until the step's tool has come to rest with touch on.
    bool waitForTool(Step s) {
        engine::Sprite* tool = toolOf(s);
        return waitFor([&] {
            return v().touchListener->isEnabled() && tool->isVisible() && tool->getOpacity() == 255 &&
                   tool->getNumberOfRunningActions() == 0 &&
                   (s != Step::Bowl || (v().pan->getNumberOfRunningActions() == 0 &&
                                        v().bowlLayer->getNumberOfRunningActions() == 0));
        });
    }

    /// Picks the tool up, drags it to `to` and lets go there.
    void dragTool(Step s, Vec2 to) {
        down(centreOf(toolOf(s)));
        if (s == Step::Butter) move(kKnifeClearOfJar);
        move(to);
        up(to);
    }

    /// Stirs `moves` counted moves with the finger kept down (the scoop must be held).
    void stirCounted(int moves) {
        for (int i = 0; i < moves; ++i) move(i % 2 ? kStirB : kStirA);
    }

    /// Plays on from where the scene stands through every step before `s`, then waits for
    /// `s`'s tool.
    void playUpTo(Step s) {
        struct Pour {
            Step step;
            Vec2 to;
        };
        constexpr Pour kPours[] = {{Step::Flour, kPourFlour}, {Step::Milk, kPourMilk}, {Step::Egg, kPourEgg},
                                   {Step::Egg, kPourEgg},     {Step::Sugar, kPourSugar}, {Step::Butter, kPourKnife}};
        for (; poured_ < std::size(kPours) && kPours[poured_].step < s; ++poured_) {
            const Pour& p = kPours[poured_];
            ASSERT_TRUE(waitForTool(p.step)) << "tool " << int(p.step) << " never came";
            dragTool(p.step, p.to);
        }
        if (s > Step::Stir && v().stirState == 0) {
            ASSERT_TRUE(waitForTool(Step::Stir));
            down(centreOf(v().scoop));
            stirCounted(93);
            up(kStirA);
            ASSERT_EQ(v().stirState, 2);
        }
        ASSERT_TRUE(waitForTool(s)) << "tool " << int(s) << " never came";
    }

    CakeMaker_View* view_ = nullptr;
    /// Put back after each test: the tests may point the next button elsewhere.
    std::function<engine::ScenePtr()> savedFactory_ = CakeMaker_View::nextSceneFactory;
    size_t poured_ = 0;
};

}  // namespace battertest
