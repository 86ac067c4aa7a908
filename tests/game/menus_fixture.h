// Set-up for the menu screen tests: the shared game test set-up on the built asset pack,
// with the shell's calls caught.
#pragma once

#include <string>
#include <vector>

#include "engine/core/transition.h"
#include "engine/platform/java_bridge.h"
#include "game/app/demo_class.h"
#include "tests/game/game_fixture.h"

namespace menustest {

namespace fs = std::filesystem;

class MenusTest : public gametest::GameTest {
protected:
    MenusTest() : GameTest({.packFile = "MS_bg.png", .seed = 7}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        engine::JavaBridge::registerStaticMethod(kShellBridgeClass, "SaveImageAndroidJNI", "(Ljava/lang/String;)V",
                                                 [this](const auto& args) { shared_.push_back(args.at(0)); });
        engine::JavaBridge::registerStaticMethod(kShellActivityClass, "getInstance", "()V",
                                                 [this](const auto&) { ++backRequests_; });
    }

    /// True while a transition is running.
    bool inTransition() { return dynamic_cast<engine::TransitionScene*>(director().getRunningScene()) != nullptr; }
    /// The running scene's main layer, or null (also during a transition).
    engine::Node* mainLayer() {
        engine::Scene* s = director().getRunningScene();
        if (!s || inTransition() || s->getChildren().empty()) return nullptr;
        return s->getChildren().front().get();
    }
    /// Class name of the running scene's main layer; "" during a transition or without one.
    std::string runningName() {
        engine::Node* l = mainLayer();
        return l ? l->typeName() : "";
    }
    template <class T>
    T* screen() {
        return dynamic_cast<T*>(mainLayer());
    }

    std::vector<std::string> shared_;
    int backRequests_ = 0;
};

}  // namespace menustest
