// A see-through layer with a pointing hand that shows up after a delay and keeps pressing
// at a point until the scene hides it.
#pragma once

#include <memory>

#include "engine/core/geometry.h"
#include "engine/core/layer.h"

namespace engine {
class Sprite;
}

class HintAnimation : public engine::Layer {
public:
    HintAnimation() = default;

    /// A layer holding the hidden hand; null if it cannot initialise.
    static std::shared_ptr<HintAnimation> create();
    /// Makes the hand from "Common_Indication_Hand.png" (anchor top-left, scale DSA), hidden.
    bool init();

    /// Hides the hand, turns it by `rotation` degrees and puts its top-left corner at `position`
    /// (layer points); after `delay` seconds it shows and presses once a second until hidden.
    void ShowTapHintHand(engine::Vec2 position, float rotation, float delay);
    /// Stops the hand and parks it at (10000, 10000), out of the window.
    void HideHint();

    /// The hand (for the scene that owns the layer, and tests).
    engine::Sprite* getTapHand() const { return tapHand; }

    const char* typeName() const override { return "HintAnimation"; }

private:
    engine::Sprite* tapHand = nullptr;
};
