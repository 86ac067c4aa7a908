// Set-up for the phase frame and girl tests: the shared game test set-up on the built asset
// pack, and a tiny phase scene with no targets of its own that records what reaches it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/transition.h"
#include "game/phases/phase_frame.h"
#include "tests/game/game_fixture.h"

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
    engine::ScenePtr createResetScene() override { return cakeparty::makeScene<TestPhase<Id>>(); }
};

class PhasesTest : public gametest::GameTest {
protected:
    PhasesTest() : GameTest({.packFile = "replay_popup.png", .seed = 11}) {}

    /// Runs a new T as the first scene and returns its layer.
    template <class T>
    T* start() {
        watchReplaces();
        auto scene = cakeparty::makeScene<T>();
        run(scene);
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
    /// Down and up on the centre of a node, wherever it is now.
    void tapNode(const engine::Node* n) { tap(centre(n)); }
    static engine::Vec2 centre(const engine::Node* n) {
        return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
    }

    /// "class/transition" of every replace applied so far.
    std::vector<std::string> replaced_;
};

}  // namespace phasestest
