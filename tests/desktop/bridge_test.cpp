// The desktop shell's answers: pictures copied under names that never overwrite, and
// headless calls that only leave a trace line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop/desktop_bridge.h"
#include "desktop/trace.h"
#include "engine/core/director.h"
#include "engine/platform/java_bridge.h"
#include "game/app/demo_class.h"
#include "tests/support/temp_dir.h"

namespace cakeparty {
namespace {
namespace fs = std::filesystem;

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        testsupport::writeText(dir_ / "Image_Save.png", "picture");
    }
    void TearDown() override {
        engine::JavaBridge::unregisterAll();
        engine::Director::getInstance()->reset();
    }
    testsupport::TempDir tmp_{"cakeparty-bridge"};
    const fs::path dir_ = tmp_.path();
};

TEST_F(BridgeTest, CopiesNeverOverwriteAnEarlierPicture) {
    const fs::path out = dir_ / "Pictures" / "cakeparty";
    const std::string a = copyUnique((dir_ / "Image_Save.png").string(), out.string(), "Image_Save.png");
    const std::string b = copyUnique((dir_ / "Image_Save.png").string(), out.string(), "Image_Save.png");
    EXPECT_EQ(fs::path(a).filename(), "Image_Save.png");
    EXPECT_EQ(fs::path(b).filename(), "Image_Save-2.png");
    EXPECT_EQ(copyUnique((dir_ / "missing.png").string(), out.string(), "missing.png"), "");
}

TEST_F(BridgeTest, HeadlessCallsAreTraceLinesAndTouchNothingOutside) {
    const fs::path pictures = dir_ / "pictures";
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    Trace trace;
    ASSERT_TRUE(trace.open((dir_ / "t.jsonl").string(), nullptr));
    bool quit = false;
    registerDesktopBridge({true, dir_.string(), &trace, [&] { quit = true; }});
    demoClass::Open_Share_Sheet();
    demoClass::saveToGallry((dir_ / "Image_Save.png").string());
    demoClass::getInstance();
    demoClass::My_LanguageCodeIs(4);
    ::unsetenv("XDG_PICTURES_DIR");
    EXPECT_FALSE(fs::exists(pictures));
    EXPECT_FALSE(quit);
    std::ifstream in(dir_ / "t.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["call"], "Open_Share_Sheet");
    EXPECT_EQ(lines[0]["arg"], "Image_Save.png");
    EXPECT_EQ(lines[1]["call"], "saveToGallry");
    EXPECT_EQ(lines[2]["call"], "getInstance");
    EXPECT_EQ(lines[3]["arg"], "13");
}

TEST_F(BridgeTest, ShareTakesOnlyTheFileNamePartOfItsArgument) {
    // A shell that passes a path must not make the desktop copy from outside the writable folder.
    const fs::path pictures = dir_ / "pictures";
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);  // no viewer is started
    registerDesktopBridge({false, (dir_ / "data").string(), nullptr, nullptr});
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "Image_Save.png") << "inside";
    engine::JavaBridge::callStaticVoidMethod(kShellBridgeClass, "SaveImageAndroidJNI", "(Ljava/lang/String;)V",
                                             "../Image_Save.png");
    ::unsetenv("XDG_PICTURES_DIR");
    ::setenv("PATH", path.c_str(), 1);
    std::ifstream copied(pictures / "cakeparty" / "Image_Save.png");
    std::string text;
    copied >> text;
    EXPECT_EQ(text, "inside");
}

}  // namespace
}  // namespace cakeparty
