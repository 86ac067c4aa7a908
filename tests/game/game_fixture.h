// The set-up every game test shares: a clean director, the recording audio backend, fresh
// globals, a temporary folder as the writable path and store, and the search path on the
// built asset pack or on that folder; helpers step the virtual clock by 1/60 s and touch.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/recording_audio.h"
#include "engine/core/director.h"
#include "engine/io/file_utils.h"
#include "engine/io/random.h"
#include "engine/io/user_default.h"
#include "engine/platform/java_bridge.h"
#include "game/app/globals.h"
#include "tests/support/temp_dir.h"

namespace gametest {

namespace fs = std::filesystem;

/// What a group of game tests asks of the shared set-up.
struct GameTestDef {
    /// A file the built pack must hold; with one the pack is the search path, without one the
    /// temporary folder is. Default: none.
    const char* packFile = nullptr;
    /// Seeds the game's random numbers before each test when set. Default: left as it is.
    std::optional<uint32_t> seed;
};

class GameTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    explicit GameTest(GameTestDef def = {}) : def_(def) {}

    void SetUp() override {
        ASSERT_FALSE(dir_.empty()) << "no temporary folder";
        const fs::path pack = fs::path(CAKEPARTY_BINARY_DIR) / "assets";
        if (def_.packFile) {
            ASSERT_TRUE(fs::exists(pack / def_.packFile)) << "build the assetpack target first: " << pack;
        }
        director().reset();
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({def_.packFile ? pack.string() : dir_.string()});
        files.setWritablePath(dir_.string());
        engine::UserDefault::getInstance().setStorePath((dir_ / "UserDefault.xml").string());
        audio_ = &static_cast<engine::RecordingAudio&>(
            engine::setAudioEngine(std::make_unique<engine::RecordingAudio>()));
        engine::JavaBridge::unregisterAll();
        cakeparty::resetAllGlobals();
        if (def_.seed) engine::seedRandom(*def_.seed);
    }
    void TearDown() override {
        director().reset();
        engine::JavaBridge::unregisterAll();
        engine::setAudioEngine(nullptr);
        engine::FileUtils::getInstance().setSearchPaths({});
        engine::FileUtils::getInstance().setWritablePath("");
        cakeparty::resetAllGlobals();
    }

    static engine::Director& director() { return *engine::Director::getInstance(); }
    engine::RecordingAudio& audio() { return *audio_; }

    /// Runs `scene` as the first scene and applies it.
    static void run(const engine::ScenePtr& scene) {
        director().runWithScene(scene);
        director().stepFrame(0);
    }
    /// Steps `frames` frames of 1/60 s.
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director().stepFrame(kFrame);
    }
    /// Frames of 1/60 s until `seconds` have passed.
    static int frames(double seconds) { return int(std::ceil(seconds * 60 - 1e-6)); }
    /// Steps whole frames for about `seconds` of game time (rounded to the nearest frame).
    static void advance(float seconds) { step(int(std::lround(seconds / kFrame))); }

    /// A finger down, moved or lifted at a world point, each followed by one frame.
    static void down(engine::Vec2 p) {
        director().getEventDispatcher()->queueTouchBegan(p);
        step();
    }
    static void move(engine::Vec2 p) {
        director().getEventDispatcher()->queueTouchMoved(p);
        step();
    }
    static void up(engine::Vec2 p) {
        director().getEventDispatcher()->queueTouchEnded(p);
        step();
    }
    /// Down and up on a world point, one frame apart.
    static void tap(engine::Vec2 p) {
        down(p);
        up(p);
    }
    /// The back key released, then one frame.
    static void backKey() {
        director().getEventDispatcher()->queueKeyReleased(engine::KeyCode::kBack);
        step();
    }

    /// How many times `file` was played as an effect.
    long played(const std::string& file) {
        const auto all = audio().effectsPlayed();
        return std::count(all.begin(), all.end(), file);
    }
    /// The recorded audio calls of one kind, in order.
    std::vector<engine::AudioCall> callsOf(engine::AudioCall::Kind kind) {
        std::vector<engine::AudioCall> out;
        for (const auto& c : audio().calls())
            if (c.kind == kind) out.push_back(c);
        return out;
    }

    testsupport::TempDir tmp_{"cakeparty-game"};
    /// The temporary folder: writable path and store, and the search path without a pack.
    const fs::path dir_ = tmp_.path();

private:
    GameTestDef def_;
    engine::RecordingAudio* audio_ = nullptr;
};

}  // namespace gametest
