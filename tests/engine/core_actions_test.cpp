/*
 * Runs engine actions on a node and compares its position, rotation, scale or number of running
 * actions with values worked out by hand. step() advances the frame time by a given length, for a
 * number of frames where one is passed. Where the order of start, update and stop calls matters,
 * Probe actions write them to a log owned by the test. The last tests cover easing curves, clone()
 * and reverse().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/actions.h"

using namespace engine;

namespace {

/// Logs its life: start, each update's progress, stop.
class Probe : public ActionInterval {
public:
    Probe(std::string name, float d, std::vector<std::string>& log) : ActionInterval(d), name_(std::move(name)), log_(log) {}
    static std::shared_ptr<Probe> create(const std::string& name, float d, std::vector<std::string>& log) {
        return std::make_shared<Probe>(name, d, log);
    }
    ActionPtr clone() const override { return create(name_, getDuration(), log_); }
    void startWithTarget(Node* t) override {
        ActionInterval::startWithTarget(t);
        log_.push_back(name_ + " start");
    }
    // Progress is logged as a percentage cut to a whole number: halfway through, 0.5 is written as
    // 50.
    void update(float t) override { log_.push_back(name_ + " " + std::to_string(static_cast<int>(t * 100))); }
    void stop() override {
        ActionInterval::stop();
        log_.push_back(name_ + " stop");
    }

private:
    std::string name_;
    // Held by reference, so the vector must outlive the probe, its stop() included. The tests let
    // their probes finish or call stopAllActions() before the log goes out of scope.
    std::vector<std::string>& log_;
};

class ActionsTest : public enginetest::NodeInSceneTest {};

// The 0.05 s left over is a fifth of the second move's 0.25 s, hence y = 20; the next 0.2 s
// completes it.
TEST_F(ActionsTest, SequenceCarriesLeftOverTimeIntoTheNextMember) {
    node->runAction(Sequence::create(MoveBy::create(0.25f, {100, 0}), MoveBy::create(0.25f, {0, 100})));
    step(0.3f);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);  // the first member got its final update
    EXPECT_NEAR(node->getPositionY(), 20, 1e-3);   // and 0.05 s went on to the second
    step(0.2f);
    EXPECT_NEAR(node->getPositionY(), 100, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// After 0.75 s in all, the move has had half of its 0.5 s. Halfway from 50 to 100 is 75; a start
// value taken when the sequence was started would give 50.
TEST_F(ActionsTest, MembersCaptureStartValuesWhenReached) {
    node->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.5f, {100, 0})));
    step(0.25f);
    node->setPosition(50, 0);  // moved by someone else before the move starts
    step(0.5f);
    EXPECT_NEAR(node->getPositionX(), 75, 1e-3);
}

// The first probe ends at 0.1 s and the remaining 0.05 s is a quarter of the second's 0.2 s.
// Stopping that one early logs no "b 100", so the final update can't be counted on for cleanup;
// stop() can.
TEST_F(ActionsTest, StopHooksRunOnMovingOnAndOnStopAllWithoutFinalUpdate) {
    std::vector<std::string> log;
    node->runAction(Sequence::create(Probe::create("a", 0.1f, log), Probe::create("b", 0.2f, log)));
    step(0.15f);
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "a 100", "a stop", "b start", "b 25"}));
    log.clear();
    node->stopAllActions();
    EXPECT_EQ(log, (std::vector<std::string>{"b stop"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, FinishedActionGetsFinalUpdateThenStop) {
    std::vector<std::string> log;
    node->runAction(Probe::create("p", 0.5f, log));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    step(0.25f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    step(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"p start", "p 50", "p 100", "p stop"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, RepeatRestartsItsMemberFromWhereItEnded) {
    node->setPosition(10, 0);
    // A jump with no offset is at its top halfway through, so 0.25 s frames in 0.5 s jumps
    // alternate between 50 and 0, and three jumps end after exactly six frames.
    node->runAction(Repeat::create(JumpBy::create(0.5f, {0, 0}, 50, 1), 3));
    std::vector<float> heights;
    for (int i = 0; i < 6; ++i) {
        step(0.25f);
        heights.push_back(node->getPositionY());
    }
    const float expected[] = {50, 0, 50, 0, 50, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(heights[i], expected[i], 1e-3) << "quarter " << i;
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    // Time left over from one run goes into the next: 1.5 runs of 30 degrees give 45. The next
    // frame brings the total to 1.75 s, past the 1.5 s of three runs, and the rotation stays at
    // 90.
    node->runAction(Repeat::create(RotateBy::create(0.5f, 30), 3));
    step(0.75f);  // one and a half runs in one frame
    EXPECT_NEAR(node->getRotation(), 45, 1e-3);
    step(1.0f);
    EXPECT_NEAR(node->getRotation(), 90, 1e-3);
}

// Nine frames of 0.25 s make four and a half runs of 10 units, hence 45.
TEST_F(ActionsTest, RepeatForeverRunsUntilStopped) {
    node->runAction(RepeatForever::create(MoveBy::create(0.5f, {10, 0})));
    step(0.25f, 9);
    EXPECT_NEAR(node->getPositionX(), 45, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
}

// Both moves write the whole position each frame, so the second overwrites the first without
// cancelling it. x = 0 also shows that the second took its start before the first had moved the
// node; from (50, 0) it would be at 25 here.
TEST_F(ActionsTest, LaterRunActionWins) {
    node->runAction(MoveTo::create(1, {100, 0}));
    node->runAction(MoveTo::create(1, {0, 100}));
    step(0.5f);
    EXPECT_NEAR(node->getPositionX(), 0, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 50, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2);
}

TEST_F(ActionsTest, RotateToTakesTheShorterWayAndEndsOnTarget) {
    struct Case {
        float from, to, half;
    };
    // The turn is at most half a circle: 350 to 10 is +20, so halfway is 360, and 720 to 90 is
    // +90, halfway 765. Adding the full turn would end at 370 and 810, yet the final value must be
    // the target as given.
    for (const Case c : {Case{350, 10, 360}, Case{10, 350, 0}, Case{0, 270, -45}, Case{720, 90, 765}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        node->stopAllActions();
        node->setRotation(c.from);
        node->runAction(RotateTo::create(1, c.to));
        step(0.5f);
        EXPECT_NEAR(node->getRotation(), c.half, 1e-3);
        step(0.5f);
        EXPECT_NEAR(node->getRotation(), c.to, 1e-3);
    }
}

TEST_F(ActionsTest, ActionRunDuringAFrameFirstAdvancesInTheNext) {
    Node* n = node.get();
    // The new move gets none of the current frame's 0.5 s, so x is 30 after the second frame and
    // not 60.
    node->runAction(CallFunc::create([n] { n->runAction(MoveBy::create(1, {60, 0})); }));
    step(0.5f);
    EXPECT_EQ(node->getPositionX(), 0);
    step(0.5f);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
}

// runAction() itself changes nothing here, so the node is still visible before the step. One short
// frame then passes through all five members in order, and MoveTo replaces the position set by
// Place.
TEST_F(ActionsTest, InstantAndZeroDurationActionsActAtFirstUpdate) {
    node->runAction(Sequence::create(Hide::create(), Place::create({5, 6}), MoveTo::create(0, {7, 8}),
                                     ScaleTo::create(0, 2, 3), FadeTo::create(0, 10)));
    EXPECT_TRUE(node->isVisible());
    step(1.f / 60);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_EQ(node->getScaleY(), 3);
    EXPECT_EQ(node->getOpacity(), 10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestMemberAndStopsEachAtItsEnd) {
    std::vector<std::string> log;
    node->runAction(Spawn::create(Probe::create("short", 0.25f, log), MoveBy::create(1, {100, 0})));
    step(0.5f);
    EXPECT_EQ(log.back(), "short stop");
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    step(0.5f);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, NodeStoppingItsOwnActionsFromACallBack) {
    Node* n = node.get();
    node->runAction(MoveBy::create(1, {100, 0}));
    node->runAction(Sequence::create(CallFunc::create([n] { n->stopAllActions(); }), MoveBy::create(1, {0, 100})));
    step(0.5f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    EXPECT_EQ(node->getPositionY(), 0);  // the rest of the sequence never ran
    step(0.5f);
}

TEST_F(ActionsTest, NodeRemovedFromInsideItsOwnCallBackStaysAliveUntilItReturns) {
    std::weak_ptr<Node> weak = node;
    // The callback takes a raw pointer, as a shared one stored in the node's own action would be a
    // second owner and could keep the node from expiring.
    Node* n = node.get();
    bool ranAfterRemoval = false;
    node->runAction(Sequence::create(CallFunc::create([n, &ranAfterRemoval] {
                                         n->removeFromParent();
                                         n->setPosition(1, 1);  // still a live node here
                                         ranAfterRemoval = true;
                                     }),
                                     MoveBy::create(1, {100, 0})));
    node.reset();  // the scene is now the only owner
    step(0.5f);
    EXPECT_TRUE(ranAfterRemoval);
    EXPECT_TRUE(weak.expired());
    step(0.5f);
}

TEST_F(ActionsTest, ActionsOfANodeOutsideTheRunningSceneWait) {
    auto loose = Node::create();
    loose->runAction(MoveBy::create(1, {100, 0}));
    step(0.5f);
    EXPECT_EQ(loose->getPositionX(), 0);
    EXPECT_EQ(loose->getNumberOfRunningActions(), 1);
    // The 0.5 s spent outside the scene is not made up for: the move begins now and gets to half
    // of its 100.
    scene->addChild(loose);
    step(0.5f);
    EXPECT_NEAR(loose->getPositionX(), 50, 1e-3);
}

TEST_F(ActionsTest, RunningTheSameActionTwiceIsRefused) {
    auto move = MoveBy::create(1, {100, 0});
    node->runAction(move);
    node->runAction(move);
    node->runAction(nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    step(0.5f);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
}

TEST_F(ActionsTest, EasingCurvesMeetTheirEndsAndShapes) {
    // The unary plus turns each lambda into a plain function pointer, giving the list one element
    // type. The wrappers also let the elastic curves use their default period, which a call
    // through a pointer to them could not.
    for (auto f : {+[](float t) { return ease::backIn(t); }, +[](float t) { return ease::backOut(t); },
                   +[](float t) { return ease::elasticIn(t); }, +[](float t) { return ease::elasticOut(t); },
                   +[](float t) { return ease::elasticInOut(t); }}) {
        EXPECT_NEAR(f(0), 0, 1e-6);
        EXPECT_NEAR(f(1), 1, 1e-6);
    }
    EXPECT_LT(ease::backIn(0.3f), 0);     // pulls back first
    EXPECT_GT(ease::backOut(0.7f), 1);    // overshoots
    EXPECT_GT(ease::elasticOut(0.1f), 1);  // springs past the end early
    EXPECT_NE(ease::elasticOut(0.1f, 0.3f), ease::elasticOut(0.1f, 0.6f));

    node->runAction(EaseBackOut::create(MoveTo::create(1, {100, 0})));
    step(0.7f);
    EXPECT_GT(node->getPositionX(), 100);
    step(0.3f);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
}

TEST_F(ActionsTest, EasingsCloneToThemselvesAndReverseToTheirPartnerKeepingThePeriod) {
    using Curve = float (*)(float);
    auto move = [] { return MoveBy::create(1, {100, 0}); };
    const struct {
        const char* name;
        ActionPtr easing;
        // Expected shapes for the clone and for the reverse: in and out swap, while in-out is its
        // own partner.
        Curve curve, reversed;
    } cases[] = {
        {"back in", EaseBackIn::create(move()), ease::backIn, ease::backOut},
        {"back out", EaseBackOut::create(move()), ease::backOut, ease::backIn},
        {"elastic in", EaseElasticIn::create(move(), 0.6f), [](float t) { return ease::elasticIn(t, 0.6f); },
         [](float t) { return ease::elasticOut(t, 0.6f); }},
        {"elastic out", EaseElasticOut::create(move(), 0.6f), [](float t) { return ease::elasticOut(t, 0.6f); },
         [](float t) { return ease::elasticIn(t, 0.6f); }},
        {"elastic in-out", EaseElasticInOut::create(move(), 0.6f),
         [](float t) { return ease::elasticInOut(t, 0.6f); }, [](float t) { return ease::elasticInOut(t, 0.6f); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto copied = Node::create(), reversed = Node::create();
        scene->addChild(copied);
        scene->addChild(reversed);
        copied->runAction(k.easing->clone());
        reversed->runAction(k.easing->reverse());
        step(0.35f);
        EXPECT_NEAR(copied->getPositionX(), 100 * k.curve(0.35f), 1e-3);
        // The minus sign comes from the wrapped move, which is reversed too, and the shape from
        // the partner curve. An elastic easing that lost its period of 0.6 would miss these
        // values.
        EXPECT_NEAR(reversed->getPositionX(), -100 * k.reversed(0.35f), 1e-3);
    }
}

TEST_F(ActionsTest, ClonesAndReversesAreFreshActions) {
    // seq itself is never run, only its clone and its reverse. The clone leads to x = 10 and scale
    // 2, and the reverse must undo both from there.
    auto seq = Sequence::create(MoveBy::create(0.5f, {10, 0}), ScaleBy::create(0.5f, 2));
    node->runAction(seq->clone());
    step(1);
    node->runAction(seq->reverse());
    step(1);
    EXPECT_NEAR(node->getPositionX(), 0, 1e-3);
    EXPECT_NEAR(node->getScaleX(), 1, 1e-3);
    EXPECT_EQ(MoveTo::create(1, {1, 1})->reverse(), nullptr);
    // Members without a reverse are left out rather than crashing.
    auto back = std::dynamic_pointer_cast<Sequence>(Sequence::create(MoveTo::create(1, {1, 1}))->reverse());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getDuration(), 0);
}

}  // namespace
