// The shared phase frame: what the popup's yes answers, the input locks around the
// popup's moves, the back key's first second, and where the popup settles.
#include <gtest/gtest.h>

#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "game/phases/phase_values.h"
#include "tests/game/phases_frame_fixture.h"

namespace phasestest {
namespace {

using WithReset = TestPhase<PhaseId::Cake_ExtraToppings>;
using WithoutReset = TestPhase<PhaseId::CakeMaker_View>;

// Holds for exactly one replace, to a scene whose first child reports MainScreen. Finding the
// prefix at position 0 leaves the transition's name open, but it must not be "none": a reset
// records "TestPhase/none", so the transition also tells the two answers apart.
bool wentHome(const std::vector<std::string>& replaced) {
    return replaced.size() == 1 && replaced[0].rfind("MainScreen/", 0) == 0 && replaced[0] != "MainScreen/none";
}

// The third case matters most: the home question leaves kTagAskedHome on the home button, and
// closing with the back key must turn it into kTagAnsweredNo, or the later yes to the reset
// question would still go home.
TEST_F(PhasesTest, YesAnswersTheQuestionTheHomeTagRecords) {
    struct Case {
        const char* what;
        bool homeThenBack;  // ask home first, close with the back key, then ask reset
        bool askReset;
        bool expectHome;
    };
    const Case cases[] = {
        {"home, yes", false, false, true},
        {"reset, yes", false, true, false},
        {"home, back key, reset, yes", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list belongs to the fixture and outlives each case, so an entry left from the case
        // before would bring the count to 2.
        replaced_.clear();
        auto* s = start<WithReset>();
        ASSERT_NE(s, nullptr);
        // Gets past the first second, in which the back key is off.
        advance(1.2f);
        if (c.homeThenBack) {
            tapNode(s->homeButton);
            // Long enough for the popup to settle and its 1 s opening lock to end; a back key
            // pressed earlier would be ignored.
            advance(1.2f);
            EXPECT_EQ(s->homeButton->getTag(), cakeparty::kTagAskedHome);
            backKey();
            advance(1.0f);
            EXPECT_FALSE(s->isPopupOpen);
            EXPECT_EQ(s->homeButton->getTag(), cakeparty::kTagAnsweredNo);
        }
        tapNode(c.askReset ? s->resetButton : s->homeButton);
        EXPECT_EQ(s->popupLabel->getString(), c.askReset ? s->ResetText() : cakeparty::PhaseFrame::HomeText());
        // The popup takes no answer while it slides, and the yes button's centre is read only at
        // the tap, so it has to be at rest by then.
        advance(1.0f);
        tapNode(s->yesButton);
        advance(0.1f);
        if (c.expectHome) {
            EXPECT_TRUE(wentHome(replaced_)) << (replaced_.empty() ? "no replace" : replaced_[0]);
        } else {
            // Stops here on a wrong count, so that the next line never indexes an empty list.
            ASSERT_EQ(replaced_.size(), 1u);
            EXPECT_EQ(replaced_[0], "TestPhase/none");
        }
        // Drops the scene and the replace observer; the next start() sets the observer again.
        director().reset();
    }
}

// This phase has no reset button, so the popup opened by the back key can only ask about going
// home.
TEST_F(PhasesTest, WithoutResetButtonYesAlwaysGoesHome) {
    auto* s = start<WithoutReset>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->resetButton, nullptr);
    advance(1.2f);
    backKey();
    advance(1.2f);
    tapNode(s->yesButton);
    advance(0.1f);
    EXPECT_TRUE(wentHome(replaced_));
}

TEST_F(PhasesTest, AnswersAreIgnoredWhileThePopupMovesAndNothingElseReacts) {
    auto* s = start<WithReset>();
    ASSERT_NE(s, nullptr);
    advance(1.2f);
    tapNode(s->homeButton);
    advance(0.1f);  // still sliding in
    tapNode(s->yesButton);
    tapNode(s->noButton);
    EXPECT_TRUE(s->isPopupOpen);
    EXPECT_EQ(s->homeButton->getTag(), cakeparty::kTagAskedHome);

    advance(1.0f);
    // Taken as a baseline because only the change matters: a tap beside the answers must not reach
    // sceneTouchBegan while the popup is open.
    const int before = s->sceneBegins;
    tap({20, 20});  // off both answers: the scene's own targets stay out of it
    EXPECT_EQ(s->sceneBegins, before);
    EXPECT_TRUE(s->isPopupOpen);

    tapNode(s->noButton);
    EXPECT_FALSE(s->isPopupOpen);
    EXPECT_EQ(s->homeButton->getTag(), cakeparty::kTagAnsweredNo);
    advance(0.1f);  // sliding away
    // With the flag forced to true, the popup's movement is the one thing left that can refuse the
    // yes.
    s->isPopupOpen = true;  // even if it were marked open, a moving popup takes no answer
    tapNode(s->yesButton);
    EXPECT_TRUE(replaced_.empty());
}

TEST_F(PhasesTest, BackKeyIsOffForTheFirstSecondWhileTouchesWork) {
    auto* s = start<WithReset>();
    ASSERT_NE(s, nullptr);
    advance(0.5f);
    backKey();
    EXPECT_FALSE(s->isPopupOpen);
    tapNode(s->homeButton);
    EXPECT_TRUE(s->isPopupOpen);

    // The new scene has to count its own first second from zero. The pointer s is not used after
    // this.
    director().reset();
    auto* fresh = start<WithReset>();
    advance(1.2f);
    backKey();
    EXPECT_TRUE(fresh->isPopupOpen);
    EXPECT_EQ(fresh->popupLabel->getString(), cakeparty::PhaseFrame::HomeText());
}

TEST_F(PhasesTest, SecondBackKeyWithinTheOpeningSecondIsIgnored) {
    auto* s = start<WithReset>();
    ASSERT_NE(s, nullptr);
    advance(1.2f);
    backKey();
    ASSERT_TRUE(s->isPopupOpen);
    advance(0.6f);  // settled, but the background still holds its 1 s lock
    backKey();
    // Now 1.2 s after opening, so the lock is over. Had the second key been accepted, the popup
    // would have left its open height by now.
    advance(0.6f);
    EXPECT_TRUE(s->isPopupOpen);
    EXPECT_FLOAT_EQ(s->popupLayer->getPositionY(), s->popupOpenY());

    backKey();  // the lock is over: this one closes
    EXPECT_FALSE(s->isPopupOpen);
    advance(0.6f);
    // Well above the screen; a popup that has not been opened yet waits at 2500.
    EXPECT_GT(s->popupLayer->getPositionY(), 2000.0f);
}

TEST_F(PhasesTest, PopupSettlesAtItsOpenHeight) {
    struct Case {
        bool tall;
        bool groupA;
        float openY;
    };
    // On a tall screen a group A phase opens its popup 3.6 times I5_Width higher, here 3.6 * 44 =
    // 158.4; the other two cases settle at 0.
    const Case cases[] = {{false, true, 0}, {true, true, 3.6f * 44}, {true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tall " << c.tall << " group A " << c.groupA);
        // The tall case changes globals that would otherwise carry over into the next case. They
        // are set before start(), so the scene is built with them.
        cakeparty::resetAllGlobals();
        if (c.tall) {
            isIphone5 = true;
            I5_Width = 44;
            BtnScaleY = 0.8f;
        }
        // The two start() calls return unrelated pointer types, so one side is cast to the shared
        // base to give the conditional a common type.
        cakeparty::PhaseFrame* s = c.groupA ? static_cast<cakeparty::PhaseFrame*>(start<WithoutReset>())
                                            : start<TestPhase<PhaseId::phase3_phase4>>();
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->popupLayer->getPositionY(), 2500.0f, 1e-3);
        advance(1.2f);
        backKey();
        advance(0.7f);
        EXPECT_NEAR(s->popupLayer->getPositionY(), c.openY, 1e-3);
        // The groups fit a tall screen differently: group A squeezes and shifts the whole scene
        // layer and stretches its background, while the other group squeezes only the popup layer
        // and leaves the scene at full scale.
        if (c.tall && c.groupA) {
            EXPECT_FLOAT_EQ(s->getScaleY(), 0.8f);
            EXPECT_FLOAT_EQ(s->getPositionY(), -100.0f);
            EXPECT_FLOAT_EQ(s->background->getScaleY(), 1.3f);
        } else if (c.tall) {
            EXPECT_FLOAT_EQ(s->popupLayer->getScaleY(), 0.8f);
            EXPECT_FLOAT_EQ(s->getScaleY(), 1.0f);
        }
        director().reset();
    }
}

}  // namespace
}  // namespace phasestest
