/*
 * Constructing an Application makes it the current instance, and destroying one clears that
 * pointer only when it still names the object being destroyed. The test walks through two
 * overlapping lifetimes to show both.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>
#include <memory>

using namespace engine;

namespace {

struct TestApp : Application {
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(Application, ExactlyOneIsRegistered) {
    // Holds only while no other Application is alive in the test process.
    EXPECT_EQ(Application::getInstance(), nullptr);
    auto first = std::make_unique<TestApp>();
    EXPECT_EQ(Application::getInstance(), first.get());
    auto second = std::make_unique<TestApp>();  // a second start of the native side replaces the first
    EXPECT_EQ(Application::getInstance(), second.get());
    first.reset();
    EXPECT_EQ(Application::getInstance(), second.get());
    EXPECT_TRUE(Application::getInstance()->applicationDidFinishLaunching());
    // TestApp does not override initGLContextAttrs, so these are the inherited defaults.
    EXPECT_EQ(second->initGLContextAttrs().depthBits, 24);
    EXPECT_EQ(second->initGLContextAttrs().stencilBits, 8);
    second.reset();
    EXPECT_EQ(Application::getInstance(), nullptr);
}

}  // namespace
