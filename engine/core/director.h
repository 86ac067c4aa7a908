// The one director: the scene stack, the window and frame sizes, the game clock, and the
// frame step that applies scene changes, delivers input, advances actions and callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/action_manager.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"

namespace engine {

class Renderer;
class TransitionScene;

/// A scene change as applied, for the trace.
struct SceneChange {
    enum class Op { Run, Replace, Push, Pop };
    Op op = Op::Run;
    /// The scene that comes in (for a pop: the one uncovered); for a transition, its incoming scene.
    Scene* scene = nullptr;
    /// "none", or the transition's name ("fade", ...).
    std::string transition = "none";
    /// Transition seconds, 0 without one.
    float duration = 0;
    /// "run", "replace", "push" or "pop".
    static const char* opName(Op op);
};

class Director {
public:
    static Director* getInstance();

    // --- Scenes (requests are applied at the start of the next frame) -----
    void runWithScene(const ScenePtr& scene);
    void replaceScene(const ScenePtr& scene);
    /// Covers the running scene, which stays alive and paused until popped.
    void pushScene(const ScenePtr& scene);
    /// Discards the top scene and resumes the one under it.
    void popScene();
    /// Discards every scene covered by the top one, keeping the top (after the requests
    /// before it, so a replace then this leaves the new scene alone on the stack).
    void dropCoveredScenes();
    /// The scene being shown (a transition while one runs), or null.
    Scene* getRunningScene() const;
    /// Scenes on the stack.
    size_t getSceneCount() const { return stack_.size(); }

    // --- Sizes and clock --------------------------------------------------
    /// The design canvas in points (default 768 x 1024).
    Size getWinSize() const { return winSize_; }
    Size getVisibleSize() const { return winSize_; }
    Vec2 getVisibleOrigin() const { return {}; }
    /// Device pixels of the frame the canvas is stretched to (default 768 x 1024).
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frameSize_; }
    /// Sets the canvas, stretched to the frame with exact fit.
    void setDesignResolutionSize(float width, float height);
    /// Canvas points to frame pixels, per axis.
    Vec2 getFrameScale() const;
    /// View point (origin top-left) to world point (origin bottom-left).
    Vec2 convertToGL(Vec2 view) const { return {view.x, winSize_.height - view.y}; }
    /// Seconds per frame the window aims for (default 1/60).
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    /// Game seconds since start (or the last reset).
    double getTotalTime() const { return totalTime_; }
    /// Frames stepped since start (or the last reset).
    uint64_t getFrameCount() const { return frame_; }

    // --- Running ----------------------------------------------------------
    /// Stops all actions and callbacks until resume; input and scene changes still apply.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    /// One frame of dt seconds: scene change, input, actions, callbacks, then the draw hook.
    void stepFrame(float dt);
    /// Called at the end of each frame (the window draws there).
    void setDrawHook(std::function<void()> hook) { drawHook_ = std::move(hook); }
    /// Draws the running scene (or the transition) from the identity transform.
    void drawScene(Renderer& r);

    /// Told of each scene change as it is applied.
    void setSceneObserver(std::function<void(const SceneChange&)> fn) { sceneObserver_ = std::move(fn); }
    /// Told when a scene becomes the running one (after a transition: when it ends).
    void setRunningObserver(std::function<void(Scene*)> fn) { runningObserver_ = std::move(fn); }

    /// Drops every scene, action, callback, listener, queued input, observer and hook,
    /// and restores default sizes, clock and pause state.
    void reset();

    ActionManager* getActionManager() { return &actions_; }
    Scheduler* getScheduler() { return &scheduler_; }
    EventDispatcher* getEventDispatcher() { return &events_; }

    /// Internal: a transition asks to hand over to its incoming scene next frame.
    void finishTransition(TransitionScene* t);
    /// Internal: true while the scene is on the stack.
    bool isInStack(const Scene* s) const;

private:
    Director() = default;
    enum class Req { Run, Replace, Push, Pop, DropCovered, Finish };
    struct Request {
        Req kind;
        ScenePtr scene;
    };

    void applyRequests();
    void apply(const Request& r);
    void notify(SceneChange::Op op, const ScenePtr& scene);
    void becameRunning(Scene* s);
    /// Exits a scene that leaves the stack for good.
    void discard(const ScenePtr& s);

    std::vector<ScenePtr> stack_;
    std::vector<Request> requests_;
    ActionManager actions_;
    Scheduler scheduler_;
    EventDispatcher events_;
    Size winSize_{768, 1024};
    Size frameSize_{768, 1024};
    double interval_ = 1.0 / 60;
    double totalTime_ = 0;
    uint64_t frame_ = 0;
    bool paused_ = false;
    bool sceneLetGo_ = false;  // a scene left for good since the last frame began
    std::function<void()> drawHook_;
    std::function<void(const SceneChange&)> sceneObserver_;
    std::function<void(Scene*)> runningObserver_;
};

}  // namespace engine
