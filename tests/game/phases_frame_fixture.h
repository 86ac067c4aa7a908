// Shared set-up for the phase frame and girl tests: the built asset pack, the recording
// audio backend, a director stepped by 1/60 s, and a tiny phase scene with no targets
// of its own that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/recording_audio.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/io/file_utils.h"
#include "engine/io/random.h"
#include "game/app/globals.h"
#include "game/phases/phase_frame.h"

namespace phasestest {

namespace fs = std::filesystem;
using cakeparty::PhaseId;

/// A phase scene with the frame only: counts the touches that reach its own targets,
/// and resets into a fresh instance of itself.
template <PhaseId Id>
class TestPhase : public cakeparty::PhaseFrame {
public:
    TestPhase() : PhaseFrame(Id) {}
    const char* typeName() const override { return "TestPhase"; }

    int sceneBegins = 0;

protected:
    std::string backgroundFile() const override { return "PopUp_Bg.png"; }
    bool sceneTouchBegan(engine::Vec2) override {
        ++sceneBegins;
        return false;
    }
    engine::ScenePtr createResetScene() override { return cakeparty::makePhaseScene<TestPhase<Id>>(); }
};

class PhasesTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        const fs::path pack = fs::path(CAKEPARTY_BINARY_DIR) / "assets";
        ASSERT_TRUE(fs::exists(pack / "replay_popup.png")) << "build the assetpack target first: " << pack;
        director().reset();
        engine::FileUtils::getInstance().setSearchPaths({pack.string()});
        audio_ = &static_cast<engine::RecordingAudio&>(engine::setAudioEngine(std::make_unique<engine::RecordingAudio>()));
        cakeparty::resetAllGlobals();
        engine::seedRandom(11);
    }
    void TearDown() override {
        director().reset();
        engine::setAudioEngine(nullptr);
        cakeparty::resetAllGlobals();
    }

    engine::Director& director() { return *engine::Director::getInstance(); }
    engine::RecordingAudio& audio() { return *audio_; }

    /// Runs a new T as the first scene and returns its layer.
    template <class T>
    T* start() {
        watchReplaces();
        auto scene = cakeparty::makePhaseScene<T>();
        director().runWithScene(scene);
        director().stepFrame(0);
        return scene->getChildren().empty() ? nullptr : dynamic_cast<T*>(scene->getChildren().front().get());
    }
    /// Records replaces in `replaced_` (a director reset drops the observer).
    void watchReplaces() {
        director().setSceneObserver([this](const engine::SceneChange& c) {
            if (c.op != engine::SceneChange::Op::Replace) return;
            const auto& kids = c.scene ? c.scene->getChildren() : std::vector<engine::NodePtr>{};
            replaced_.push_back(std::string(kids.empty() ? "" : kids.front()->typeName()) + "/" + c.transition);
        });
    }
    /// Steps whole frames for about `seconds` of game time.
    void advance(float seconds) {
        const int frames = int(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) director().stepFrame(kFrame);
    }
    void down(engine::Vec2 p) {
        director().getEventDispatcher()->queueTouchBegan(p);
        director().stepFrame(kFrame);
    }
    void up(engine::Vec2 p) {
        director().getEventDispatcher()->queueTouchEnded(p);
        director().stepFrame(kFrame);
    }
    /// Down and up on a world point, one frame apart.
    void tap(engine::Vec2 p) {
        down(p);
        up(p);
    }
    /// Down and up on the centre of a node, wherever it is now.
    void tapNode(const engine::Node* n) { tap(centre(n)); }
    void backKey() {
        director().getEventDispatcher()->queueKeyReleased(engine::KeyCode::kBack);
        director().stepFrame(kFrame);
    }
    static engine::Vec2 centre(const engine::Node* n) {
        return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
    }

    /// "class/transition" of every replace applied so far.
    std::vector<std::string> replaced_;
    engine::RecordingAudio* audio_ = nullptr;
};

}  // namespace phasestest
