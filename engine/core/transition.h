// Transition scenes: hold the outgoing and incoming scenes for a while, with input
// off, then make the incoming scene the running one.
#pragma once

#include <memory>
#include <string>

#include "engine/core/layer.h"
#include "engine/core/scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    /// Over `duration` seconds to `incoming`; the outgoing scene is the one running when it starts.
    TransitionScene(float duration, ScenePtr incoming);
    ~TransitionScene() override;

    /// Name in the trace; subclasses give their own.
    virtual const char* transitionName() const { return "transition"; }
    float getDuration() const { return duration_; }
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    /// The incoming scene is drawn over the outgoing one.
    bool isInSceneOnTop() const { return true; }
    const char* typeName() const override { return "TransitionScene"; }

    /// Switches input off and enters the incoming scene. Subclasses call this first.
    void onEnter() override;
    /// Switches input back on and lets the outgoing scene go. Subclasses call this first.
    void onExit() override;
    /// Draws the outgoing then the incoming scene; the transition's own children go on top.
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

    /// Internal: the director's hand-over.
    ScenePtr takeInScene() { return in_; }
    void setOutScene(ScenePtr out);
    void handOver() { handedOver_ = true; }

protected:
    /// Hides the outgoing scene and shows the incoming one.
    void hideOutShowIn();
    /// Ends the transition: the incoming scene becomes the running one next frame.
    void finish();

private:
    float duration_ = 0;
    ScenePtr in_;
    ScenePtr out_;
    bool finished_ = false;
    bool handedOver_ = false;
};

/// Fades to a colour over half the time, swaps the scenes, fades back.
class TransitionFade : public TransitionScene {
public:
    TransitionFade(float duration, ScenePtr incoming, Color3B color = {0, 0, 0});
    static std::shared_ptr<TransitionFade> create(float duration, const ScenePtr& incoming,
                                                  Color3B color = {0, 0, 0});
    const char* transitionName() const override { return "fade"; }
    const char* typeName() const override { return "TransitionFade"; }
    void onEnter() override;
    void onExit() override;

private:
    Color3B color_;
    std::shared_ptr<LayerColor> veil_;
};

}  // namespace engine
