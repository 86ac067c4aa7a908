// The game's scene change: a picture laid over both scenes shrinks from 17 times its size
// to its own size, the scenes swap while it is small, and it grows back. Input is off
// throughout.
#pragma once

#include <memory>

#include "engine/core/transition.h"

class TransitionRoundFade : public engine::TransitionScene {
public:
    /// The picture that closes and opens over the window.
    static constexpr const char* kPictureFile = "round_fade.png";
    /// The picture's tag while the transition runs.
    static constexpr int kPictureTag = static_cast<int>(0xFADEFADEu);

    TransitionRoundFade(float duration, engine::ScenePtr incoming, engine::Color3B color = {0, 0, 0});

    /// Over `duration` seconds (1.5 in the game) to `incoming`; hand it to replaceScene.
    static std::shared_ptr<TransitionRoundFade> create(float duration, const engine::ScenePtr& incoming);
    /// The same with a colour, which is kept but not drawn.
    static std::shared_ptr<TransitionRoundFade> create(float duration, const engine::ScenePtr& incoming,
                                                       engine::Color3B color);

    engine::Color3B getFadeColor() const { return color_; }

    const char* transitionName() const override { return "round-fade"; }
    const char* typeName() const override { return "TransitionRoundFade"; }
    /// Input off, incoming hidden, the picture at the window centre at scale 17 starts closing.
    void onEnter() override;
    /// Input back on; the picture is taken away.
    void onExit() override;

private:
    engine::Color3B color_;
};
