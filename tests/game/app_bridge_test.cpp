// Calls between the game and the platform shell: what goes out, and what the shell's calls do.
#include "tests/game/game_fixture.h"

#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/platform/message_box.h"
#include "engine/platform/native_callbacks.h"
#include "game/app/demo_class.h"

namespace gametest {
namespace {

// Checks both directions of traffic between the game and the platform shell, with recorders in the
// shell's place. SetUp registers the game's native callbacks, then puts lambdas behind the shell's
// static methods and the message box, and these append to one shared list. A test calls out
// through demoClass or invokes a callback by name, then compares the list, the stored settings,
// ScalePixels or the running scene with what it expects.
class BridgeCallsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        cakeparty::registerNativeCallbacks();
        // Builds a recorder for one method name. Only the first argument is kept, as "name(arg)";
        // a call without arguments leaves the bare name.
        auto record = [this](const char* name) {
            return [this, name](const std::vector<std::string>& args) {
                calls_.push_back(std::string(name) + (args.empty() ? "" : "(" + args.front() + ")"));
            };
        };
        using engine::JavaBridge;
        JavaBridge::registerStaticMethod(kShellActivityClass, "call_multilang", "(Ljava/lang/String;)V",
                                         record("call_multilang"));
        JavaBridge::registerStaticMethod(kShellBridgeClass, "SaveImageAndroidJNI", "(Ljava/lang/String;)V",
                                         record("SaveImageAndroidJNI"));
        JavaBridge::registerStaticMethod(kShellBridgeClass, "taskbarRemoveCallback", "()V",
                                         record("taskbarRemoveCallback"));
        engine::setMessageBoxHandler([this](const std::string& text, const std::string& title) {
            calls_.push_back("box " + title + "/" + text);
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to go before the fixture does.
        engine::setMessageBoxHandler({});
        engine::NativeCallbacks::unregisterAll();
        GameTest::TearDown();
    }
    std::vector<std::string> calls_;
};

TEST_F(BridgeCallsTest, OutgoingCallsCarryTheirFixedArgumentsAndMissingMethodsAreSkipped) {
    // The argument is not passed through as it is: 7 goes out as "13".
    demoClass::My_LanguageCodeIs(7);
    demoClass::Open_Share_Sheet();
    demoClass::engineResumeCallback();  // not registered: skipped, no crash
    EXPECT_EQ(calls_, (std::vector<std::string>{"call_multilang(13)", "SaveImageAndroidJNI(Image_Save.png)"}));
}

TEST_F(BridgeCallsTest, ScaleMyViewSqueezesTheRunningSceneTowardTheChosenEdge) {
    struct Case {
        bool gravityBottom;
        const char* text;
        float anchorY, scale;
    };
    // The number is raised by one before it becomes a percentage. With the flag set, "80" gives 81
    // and a scale of 0.81; without it, "-80" gives -79, and 79 / 100 + 0.01 makes 0.80.
    for (const Case c : {Case{true, "80", 1.0f, 0.81f}, Case{false, "-80", 0.0f, -79 / -100.f + 0.01f}}) {
        director().reset();
        auto scene = engine::Scene::create();
        scene->addChild(engine::Layer::create());
        run(scene);
        engine::UserDefault::getInstance().setBoolForKey("Ad_Gravity_Bottom", c.gravityBottom);
        ASSERT_TRUE(engine::NativeCallbacks::invoke("ScaleMyView", c.text));
        // Checked before any time passes: the anchor jumps at once, while the scale needs the 0.6
        // s below to arrive.
        EXPECT_EQ(scene->getAnchorPoint(), engine::Vec2(0.5f, c.anchorY));
        advance(0.6f);
        EXPECT_NEAR(scene->getScaleY(), c.scale, 1e-4);
        EXPECT_NEAR(engine::UserDefault::getInstance().getFloatForKey("Scale_Ratio"), c.scale, 1e-4);
        // The same squeeze again changes nothing and runs no action.
        engine::NativeCallbacks::invoke("ScaleMyView", c.text);
        EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    }
}

TEST_F(BridgeCallsTest, WithoutARunningSceneTheShellIsToldToRemoveItsBar) {
    engine::UserDefault::getInstance().setBoolForKey("Ad_Gravity_Bottom", true);
    engine::NativeCallbacks::invoke("ScaleMyView", "79");
    // 79 + 1: the value is stored even though there is no scene to scale.
    EXPECT_FLOAT_EQ(ScalePixels, 80.f);
    EXPECT_EQ(calls_, std::vector<std::string>{"taskbarRemoveCallback"});
}

TEST_F(BridgeCallsTest, ScaleMyViewRefusesNumbersBeyondAnIntAndSqueezesOutsideHalfToAll) {
    struct Case {
        bool gravityBottom;
        const char* text;
        float pixels;  // ScalePixels afterwards; 7 means the call was refused
    };
    // The raised number must lie in 50 to 100, negated when the flag is off: "49" and "+99px" just
    // pass, "48" and "100" just fail. Leading spaces, a plus sign and trailing text are tolerated.
    // "2147483647" fits an int, but adding one would overflow it.
    for (const Case c : {Case{true, "90", 91}, Case{true, "  49", 50}, Case{true, "+99px", 100},
                         Case{true, "2147483647", 7}, Case{true, "-2147483647", 7}, Case{true, "1000000000", 7},
                         Case{true, "0", 7}, Case{true, "", 7}, Case{true, "100", 7}, Case{true, "48", 7},
                         Case{true, "2147483648", 7}, Case{true, "99999999999999999999", 7},
                         Case{false, "90", 7}, Case{false, "-90", -89}, Case{false, "-2147483647", 7},
                         Case{false, "0", 7}}) {
        engine::UserDefault::getInstance().setBoolForKey("Ad_Gravity_Bottom", c.gravityBottom);
        // No accepted case yields 7, so finding it afterwards proves nothing was written.
        ScalePixels = 7;
        calls_.clear();
        engine::NativeCallbacks::invoke("ScaleMyView", c.text);
        EXPECT_FLOAT_EQ(ScalePixels, c.pixels) << '"' << c.text << '"' << (c.gravityBottom ? " bottom" : " top");
        EXPECT_EQ(calls_.size(), c.pixels == 7 ? 0u : 1u) << "a refused call tells the shell nothing";
    }
    // With a scene running, a refused squeeze leaves it as it is.
    auto scene = engine::Scene::create();
    run(scene);
    engine::UserDefault::getInstance().setBoolForKey("Ad_Gravity_Bottom", true);
    engine::NativeCallbacks::invoke("ScaleMyView", "2147483647");
    advance(0.6f);
    EXPECT_EQ(scene->getScaleY(), 1.0f);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
}

TEST_F(BridgeCallsTest, AdCallbacksShowTheirBoxAndStoreTheFlag) {
    auto& store = engine::UserDefault::getInstance();
    engine::NativeCallbacks::invoke("isAdColonyAdAvailable");
    EXPECT_TRUE(store.getBoolForKey("isAdColonyAdAvailable"));
    engine::NativeCallbacks::invoke("AdColonyVideoShown");
    // The default of true makes this pass only if false was really stored, not if the key is
    // missing.
    EXPECT_FALSE(store.getBoolForKey("isAdColonyAdAvailable", true));
    EXPECT_EQ(calls_, (std::vector<std::string>{"box AdColony ad Available/AdColony ad Available",
                                                "box AdColony Video Compelte/AdColony Video Compelte"}));
}

}  // namespace
}  // namespace gametest
