// The launch's stored settings, the tall-screen decision, background and foreground,
// and the dictionary lookup.
#include "engine/io/plist.h"
#include "engine/io/user_default.h"
#include "engine/platform/java_bridge.h"
#include "game/app/app_delegate.h"
#include "game/app/demo_class.h"
#include "game/app/multi_language.h"
#include "tests/game/game_fixture.h"

namespace {

// Runs the real launch against the test's settings store. Tests put values into the store, call
// launch() with a frame size and read back what it wrote. Resetting the director between two
// launches gives a second start, because the store keeps its content. Calls of the shell's resume
// method are counted, not carried out.
class LaunchTest : public gametest::GameTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp would merely return from it; the macro makes this
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        engine::JavaBridge::registerStaticMethod(kShellBridgeClass, "engineResumeCallback", "()V",
                                                 [this](const auto&) { ++resumeCalls_; });
    }
    engine::UserDefault& store() { return engine::UserDefault::getInstance(); }
    void launch(float w = 1080, float h = 1920) {
        // The size must be known before the launch, which chooses its canvas from it.
        engine::Director::getInstance()->setFrameSize({w, h});
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }

    int resumeCalls_ = 0;
};

TEST_F(LaunchTest, FirstStartStoresTheLaunchValuesAndClearsNoFlag) {
    launch();
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 1);
    EXPECT_TRUE(store().hasKey("IsAppOpenFirsTime_Spine"));
    // Reading with the default true proves that false was stored and not just assumed.
    EXPECT_FALSE(store().getBoolForKey("IsAppOpenFirsTime_Spine", true));
    EXPECT_FLOAT_EQ(store().getFloatForKey("AdScaleRatio"), 1.0f);
    EXPECT_FLOAT_EQ(store().getFloatForKey("Scale_Ratio"), 1.0f);
    EXPECT_TRUE(store().getBoolForKey("Ad_Gravity_Bottom"));
    // rfind with start 0 can match at the very beginning alone, so a result of 0 means that the
    // key has this prefix.
    for (const auto& k : store().keys()) EXPECT_NE(k.rfind("SpineDataFlag_", 0), 0u) << k;
}

TEST_F(LaunchTest, StoredRotationEntriesAreClearedThenTheCountGoesBackTo1000) {
    // The count is the last entry's number, included in the walk: 1000 to 1003 are four entries.
    store().setIntegerForKey("SpineResetData", 1003);
    const char* names[] = {"a", "b", "c", "d"};
    // Two steps lead to a flag: the number gives a name, and the name completes the flag's key.
    for (int i = 0; i < 4; ++i) store().setStringForKey(std::to_string(1000 + i), names[i]);
    for (const char* n : names) store().setBoolForKey(std::string("SpineDataFlag_") + n, true);
    launch();
    for (const char* n : names) {
        // Clearing stores false and keeps the key.
        EXPECT_TRUE(store().hasKey(std::string("SpineDataFlag_") + n)) << n;
        EXPECT_FALSE(store().getBoolForKey(std::string("SpineDataFlag_") + n, true)) << n;
    }
    EXPECT_FALSE(store().hasKey("SpineDataFlag_")) << "every entry had a name";
    // Back at the start value, so later launches do not go through the old entries again.
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
}

TEST_F(LaunchTest, SecondStartVisitsEntry1000AndAMissingNameFlagsTheBareKey) {
    launch();
    // Clears the running state but leaves the store, so the next launch is not a first start.
    engine::Director::getInstance()->reset();
    launch();
    // The count is 1000 and that entry is visited too. No name is stored for it, so an empty name
    // is added to the prefix.
    ASSERT_TRUE(store().hasKey("SpineDataFlag_"));
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_", true));
}

TEST_F(LaunchTest, AHugeStoredCountStillStartsAndGivesTheSameStore) {
    // This is the largest int. A counter compared with <= would overflow before passing it, and a
    // plain walk would take over two billion steps.
    store().setIntegerForKey("SpineResetData", 2147483647);
    store().setStringForKey("1000", "a");
    // An entry far from 1000 shows that the whole range is covered, not just its beginning.
    store().setStringForKey("2000000000", "z");
    launch();
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_a", true));
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_z", true));
    // The gaps between the two stored names have the same effect as in a walk one by one.
    EXPECT_TRUE(store().hasKey("SpineDataFlag_"));
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
}

TEST_F(LaunchTest, TallScreenValuesByFrameSize) {
    struct Case {
        float w, h;
        bool tall;
    };
    // Swapping the sides can change the answer: 1216 x 800 is tall and 800 x 1216 is not, while
    // 1080 x 1920 counts as tall either way round.
    for (const Case c : {Case{1080, 1920, true}, Case{1920, 1080, true}, Case{1216, 800, true},
                         Case{800, 1216, false}}) {
        cakeparty::decideTallScreen(c.w, c.h);
        EXPECT_EQ(isIphone5, c.tall) << c.w << "x" << c.h;
        // The decision sets three globals together, so a change to one of them has to keep the
        // others in step.
        EXPECT_EQ(I5_Width, c.tall ? 44 : 0) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(BtnScaleY, c.tall ? 0.8f : 1.0f) << c.w << "x" << c.h;
    }
}

TEST_F(LaunchTest, LandscapeAndPortraitFramesGiveTheirCanvasAndUnitScale) {
    launch(1920, 1080);
    // The canvas depends on the orientation, not on the frame's pixels: 1920 x 1080 gives 1024 x
    // 768, and the portrait frame below gives the same sides swapped.
    EXPECT_EQ(engine::Director::getInstance()->getWinSize(), engine::Size(1024, 768));
    auto s = cakeparty::designScale();
    EXPECT_FLOAT_EQ(s.x, 1.0f);
    EXPECT_FLOAT_EQ(s.y, 1.0f);
    engine::Director::getInstance()->reset();
    launch(1080, 1920);
    EXPECT_EQ(engine::Director::getInstance()->getWinSize(), engine::Size(768, 1024));
    EXPECT_FLOAT_EQ(cakeparty::designScale().avg, 1.0f);
}

TEST_F(LaunchTest, BackgroundForegroundTogglesTheFlagAndASecondForegroundNotifies) {
    AppDelegate app;
    app.applicationDidEnterBackground();
    EXPECT_TRUE(engine::Director::getInstance()->isPaused());
    app.applicationWillEnterForeground();
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    // The first return to the foreground just sets the flag; no call goes to the shell.
    EXPECT_TRUE(store().getBoolForKey("isResumeOnLangChange"));
    EXPECT_EQ(resumeCalls_, 0);
    // No background comes between. The flag alone decides: it is set, so this call clears it and
    // notifies the shell once.
    app.applicationWillEnterForeground();
    EXPECT_FALSE(store().getBoolForKey("isResumeOnLangChange", true));
    EXPECT_EQ(resumeCalls_, 1);
}

TEST_F(LaunchTest, DictionaryLookupIsExactAndFailsToEmpty) {
    // Filling the other columns with "other" makes reading a neighbouring column show up in the
    // result.
    engine::PlistArray columns(55, engine::PlistValue("other"));
    columns[13] = "Do you want to (en)";
    towerPositions["Do you want to"] = engine::PlistValue(columns);
    // Thirteen columns end at index 12, one short of the column that is read.
    towerPositions["short"] = engine::PlistValue(engine::PlistArray(13, engine::PlistValue("x")));
    towerPositions["not an array"] = engine::PlistValue("text");
    EXPECT_STREQ(MultiLanguageString("Do you want to"), "Do you want to (en)");
    // One blank at the end makes it a different key; nothing is trimmed.
    EXPECT_STREQ(MultiLanguageString("Do you want to "), "");
    EXPECT_STREQ(MultiLanguageString("short"), "");
    EXPECT_STREQ(MultiLanguageString("not an array"), "");
    EXPECT_STREQ(MultiLanguageString("absent"), "");
}

}  // namespace
