/*
 * Checks how the director changes scenes: requests are queued, applied in order at the start of a
 * frame, and reported to two observers. The fixture turns those reports into text lines, so a test
 * can compare the whole course of events at once. A small transition class shows what a subclass
 * has to do between entering and finishing, and the last test covers the director's settings and
 * its reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/actions.h"
#include "engine/core/layer.h"
#include "engine/core/transition.h"

using namespace engine;

namespace {

class DirectorTest : public enginetest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // An entry reads operation, transition name, then duration in tenths of a second cut to a
        // whole number: 1.5 s through the shrink transition gives "replace shrink 15", with "
        // watched" added if the reported scene is the watched one.
        director().setSceneObserver([this](const SceneChange& c) {
            log.push_back(std::string(SceneChange::opName(c.op)) + " " + c.transition + " " +
                          std::to_string(static_cast<int>(c.duration * 10)) + (c.scene == watched ? " watched" : ""));
        });
        director().setRunningObserver([this](Scene* s) { log.push_back(s == watched ? "running watched" : "running"); });
    }
    std::vector<std::string> log;
    // Compared when an observer is called, not when a request is made, so it has to be set before
    // the step that applies the change.
    Scene* watched = nullptr;
};

/// Shrinks a child over both scenes, swaps them at half time, grows it back, finishes.
class ShrinkTransition : public TransitionScene {
public:
    using TransitionScene::TransitionScene;
    const char* transitionName() const override { return "shrink"; }
    bool swapped = false;
    void onEnter() override {
        TransitionScene::onEnter();
        // The incoming scene is already running but must stay out of sight until the swap at half
        // time.
        getInScene()->setVisible(false);
        auto cover = Node::create();
        cover->setScale(17);
        // The tag is how onExit() finds the cover again, and how the test reads its scale.
        addChild(cover, 2, 0x7ADE);
        const float half = getDuration() / 2;
        // For 1.5 s, each scaling takes 0.75 s and the two calls take no time, so the swap comes
        // at 0.75 s and finish() at 1.5 s. Without that last call nothing here would end the
        // transition.
        cover->runAction(Sequence::create(ScaleTo::create(half, 1), CallFunc::create([this] {
                                              hideOutShowIn();
                                              swapped = true;
                                          }),
                                          ScaleTo::create(half, 17), CallFunc::create([this] { finish(); })));
    }
    void onExit() override {
        TransitionScene::onExit();
        removeChildByTag(0x7ADE, false);
    }
};

TEST_F(DirectorTest, SceneRequestsApplyAtTheStartOfTheNextFrame) {
    auto first = Scene::create();
    director().runWithScene(first);
    EXPECT_EQ(director().getRunningScene(), nullptr);
    // A frame of zero length is enough to apply queued requests.
    step(0);
    EXPECT_EQ(director().getRunningScene(), first.get());

    auto second = Scene::create();
    watched = second.get();
    std::weak_ptr<Scene> weakFirst = first;
    first->runAction(CallFunc::create([&] { director().replaceScene(second); }));
    // Leaves the director's side as the owner of the first scene, so that the weak pointer can
    // show it being released once replaced.
    first.reset();
    step(0.1f);
    EXPECT_NE(director().getRunningScene(), second.get());  // asked for during the frame
    step(0.1f);
    EXPECT_EQ(director().getRunningScene(), second.get());
    EXPECT_TRUE(weakFirst.expired());
    EXPECT_EQ(log, (std::vector<std::string>{"run none 0", "running", "replace none 0 watched", "running watched"}));
}

TEST_F(DirectorTest, TransitionSubclassHoldsBothScenesThenHandsOver) {
    auto out = Scene::create();
    director().runWithScene(out);
    step(0);
    auto in = Scene::create();
    watched = in.get();
    auto t = makeNode<ShrinkTransition>(1.5f, in);
    director().replaceScene(t);
    // This frame puts the transition in place, and the cover's actions advance from the next one
    // on. That is why half time is reached three frames later and not two.
    step(0.25f);
    EXPECT_EQ(director().getRunningScene(), t.get());
    EXPECT_TRUE(out->isRunning());
    EXPECT_TRUE(in->isRunning());
    EXPECT_FALSE(in->isVisible());

    step(0.25f, 3);  // 0.75 s of the transition's actions
    EXPECT_TRUE(t->swapped);
    EXPECT_FALSE(out->isVisible());
    EXPECT_TRUE(in->isVisible());
    EXPECT_NEAR(t->getChildByTag(0x7ADE)->getScale(), 1, 1e-3);

    step(0.25f, 3);
    EXPECT_EQ(director().getRunningScene(), t.get());  // finished; hands over next frame
    step(0.25f);
    EXPECT_EQ(director().getRunningScene(), in.get());
    EXPECT_FALSE(out->isRunning());
    EXPECT_EQ(t->getChildByTag(0x7ADE), nullptr);
    // The reports name the scene that comes in; the transition adds no "running" line of its own,
    // although it was the running scene for a while.
    EXPECT_EQ(log, (std::vector<std::string>{"run none 0", "running", "replace shrink 15 watched", "running watched"}));
}

TEST_F(DirectorTest, FadeOfZeroSecondsReplacesAtOnce) {
    auto out = Scene::create();
    director().runWithScene(out);
    step(0);
    auto in = Scene::create();
    watched = in.get();
    director().replaceScene(TransitionFade::create(0, in));
    // One frame both starts and completes the change. Input, which a fade switches off while it
    // runs, must be back on by then.
    step(0);
    EXPECT_EQ(director().getRunningScene(), in.get());
    EXPECT_FALSE(out->isRunning());
    EXPECT_TRUE(director().getEventDispatcher()->isEnabled());
    EXPECT_EQ(log.back(), "running watched");
    EXPECT_EQ(log[2], "replace fade 0 watched");
}

TEST_F(DirectorTest, PushAndPopReportTheSceneThatComesIn) {
    auto base = Scene::create();
    director().runWithScene(base);
    auto top = Scene::create();
    director().pushScene(top);
    director().popScene();
    // Set after the three requests, yet "run" is still logged as watched, because observers are
    // called when a request is applied. All three are applied one by one in the same frame; a push
    // followed by a pop is not cancelled out.
    watched = base.get();
    step(0);
    EXPECT_EQ(director().getRunningScene(), base.get());
    EXPECT_EQ(log, (std::vector<std::string>{"run none 0 watched", "running watched", "push none 0", "running",
                                             "pop none 0 watched", "running watched"}));
    director().popScene();
    director().popScene();  // popping an empty stack does nothing
    step(0);
    EXPECT_EQ(director().getRunningScene(), nullptr);
}

TEST_F(DirectorTest, ReplacingTheTopAndDroppingTheCoveredLeavesOneScene) {
    auto base = Scene::create();
    auto top = Scene::create();
    auto fresh = Scene::create();
    director().runWithScene(base);
    director().pushScene(top);
    step(0);
    // Replacing affects the top scene only, leaving base covered by fresh; the drop, applied after
    // it, then removes base.
    director().replaceScene(fresh);
    director().dropCoveredScenes();
    step(0);
    EXPECT_EQ(director().getSceneCount(), 1u);
    EXPECT_EQ(director().getRunningScene(), fresh.get());
    EXPECT_FALSE(base->isRunning()) << "the covered scene has left for good";
    director().dropCoveredScenes();  // nothing covered: nothing happens
    step(0);
    EXPECT_EQ(director().getRunningScene(), fresh.get());
}

TEST_F(DirectorTest, ResetDropsEverythingAndRestoresDefaults) {
    director().setDesignResolutionSize(1024, 768);
    director().setFrameSize({1920, 1080});
    EXPECT_EQ(director().getWinSize(), Size(1024, 768));
    EXPECT_EQ(Layer::create()->getContentSize(), Size(1024, 768));
    // Frame width over design width: 1920 / 1024 = 1.875.
    EXPECT_FLOAT_EQ(director().getFrameScale().x, 1.875f);
    director().setDesignResolutionSize(0, -5);  // refused
    EXPECT_EQ(director().getWinSize(), Size(1024, 768));

    auto scene = runScene();
    bool stopped = false;
    // Lasts 5 s and no such time passes here, so a set flag can only come from reset() stopping
    // it.
    struct Flag : ActionInterval {
        bool* flag;
        explicit Flag(bool* f) : ActionInterval(5), flag(f) {}
        ActionPtr clone() const override { return std::make_shared<Flag>(flag); }
        void stop() override {
            ActionInterval::stop();
            *flag = true;
        }
    };
    scene->runAction(std::make_shared<Flag>(&stopped));
    director().pause();
    director().reset();
    EXPECT_TRUE(stopped);  // a discarded scene's actions get their stop hooks
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(director().getWinSize(), Size(768, 1024));
    EXPECT_EQ(director().getTotalTime(), 0);
    // Added to the total, a NaN would stay there for good and the comparison with 0 would fail.
    step(std::numeric_limits<float>::quiet_NaN());  // a bad frame time counts as none
    EXPECT_EQ(director().getTotalTime(), 0);
}

}  // namespace
