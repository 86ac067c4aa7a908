// Full-window containers: a layer sits at its bottom-left corner, spans the window
// and scales and rotates about its anchor (default centre).
#pragma once

#include <functional>
#include <memory>

#include "engine/core/node.h"

namespace engine {

class Layer : public Node {
public:
    Layer();
    static std::shared_ptr<Layer> create();
    const char* typeName() const override { return "Layer"; }
};

/// A layer filled with one colour; opacity comes from the colour's alpha.
class LayerColor : public Layer {
public:
    LayerColor() = default;
    /// Full window.
    explicit LayerColor(Color4B c);
    LayerColor(Color4B c, float width, float height);
    static std::shared_ptr<LayerColor> create(Color4B c = {0, 0, 0, 0});
    static std::shared_ptr<LayerColor> create(Color4B c, float width, float height);

    /// The fill as drawn: colour, opacity.
    Color4B getFill() const { return {getColor().r, getColor().g, getColor().b, getOpacity()}; }
    const char* typeName() const override { return "LayerColor"; }

    /// The renderer supplies how a colour layer is painted (core knows no drawing).
    using DrawFunction = std::function<void(Renderer&, const LayerColor&, const AffineTransform& nodeToWorld)>;
    static void setDrawFunction(DrawFunction fn);
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
};

}  // namespace engine
