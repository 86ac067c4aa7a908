// Shared set-up for the menu screen tests: the built asset pack, a temporary writable
// directory, the recording audio backend, the shell's calls caught, and a director stepped
// by 1/60 s.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/recording_audio.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/io/file_utils.h"
#include "engine/io/random.h"
#include "engine/platform/java_bridge.h"
#include "game/app/demo_class.h"
#include "game/app/globals.h"

namespace menustest {

namespace fs = std::filesystem;

class MenusTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "cakeparty-menus-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        const fs::path pack = fs::path(CAKEPARTY_BINARY_DIR) / "assets";
        ASSERT_TRUE(fs::exists(pack / "MS_bg.png")) << "build the assetpack target first: " << pack;
        director().reset();
        engine::FileUtils::getInstance().setSearchPaths({pack.string()});
        engine::FileUtils::getInstance().setWritablePath(dir_.string());
        audio_ = &static_cast<engine::RecordingAudio&>(
            engine::setAudioEngine(std::make_unique<engine::RecordingAudio>()));
        engine::JavaBridge::unregisterAll();
        engine::JavaBridge::registerStaticMethod(kShellBridgeClass, "SaveImageAndroidJNI", "(Ljava/lang/String;)V",
                                                 [this](const auto& args) { shared_.push_back(args.at(0)); });
        engine::JavaBridge::registerStaticMethod(kShellActivityClass, "getInstance", "()V",
                                                 [this](const auto&) { ++backRequests_; });
        cakeparty::resetAllGlobals();
        engine::seedRandom(7);
    }
    void TearDown() override {
        director().reset();
        engine::JavaBridge::unregisterAll();
        engine::setAudioEngine(nullptr);
        engine::FileUtils::getInstance().setWritablePath("");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    engine::Director& director() { return *engine::Director::getInstance(); }
    engine::RecordingAudio& audio() { return *audio_; }

    /// Runs `scene` as the first scene and applies it.
    void run(const engine::ScenePtr& scene) {
        director().runWithScene(scene);
        director().stepFrame(0);
    }
    /// Steps whole frames for about `seconds` of game time.
    void advance(float seconds) {
        const int frames = int(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) director().stepFrame(kFrame);
    }
    /// Down and up on a world point, one frame apart.
    void tap(engine::Vec2 p) {
        director().getEventDispatcher()->queueTouchBegan(p);
        director().stepFrame(kFrame);
        director().getEventDispatcher()->queueTouchEnded(p);
        director().stepFrame(kFrame);
    }
    void backKey() {
        director().getEventDispatcher()->queueKeyReleased(engine::KeyCode::kBack);
        director().stepFrame(kFrame);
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

    /// How many times `file` was played as an effect.
    long played(const std::string& file) {
        const auto all = audio().effectsPlayed();
        return std::count(all.begin(), all.end(), file);
    }

    fs::path dir_;
    engine::RecordingAudio* audio_ = nullptr;
    std::vector<std::string> shared_;
    int backRequests_ = 0;
};

}  // namespace menustest
