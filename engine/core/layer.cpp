/*
 * Builds window-sized containers and passes the painting of colour layers to one function shared
 * by them all. A colour's alpha is stored as node opacity, so changing the opacity changes the
 * fill. While no draw function is set, a colour layer paints nothing.
 */
#include "engine/core/layer.h"

#include "engine/core/director.h"

namespace engine {

namespace {
// The local static is built on first use, so setDrawFunction works even during static
// initialisation.
LayerColor::DrawFunction& drawFunction() {
    static LayerColor::DrawFunction fn;
    return fn;
}
}  // namespace

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    // The window size is read once, at construction.
    setContentSize(Director::getInstance()->getWinSize());
}

std::shared_ptr<Layer> Layer::create() { return makeNode<Layer>(); }

LayerColor::LayerColor(Color4B c) {
    setColor({c.r, c.g, c.b});
    setOpacity(c.a);
}

LayerColor::LayerColor(Color4B c, float width, float height) : LayerColor(c) {
    // Runs after the delegated constructor and replaces the window size set there.
    setContentSize({width, height});
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B c) { return makeNode<LayerColor>(c); }

std::shared_ptr<LayerColor> LayerColor::create(Color4B c, float width, float height) {
    return makeNode<LayerColor>(c, width, height);
}

void LayerColor::setDrawFunction(DrawFunction fn) { drawFunction() = std::move(fn); }

void LayerColor::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (drawFunction()) drawFunction()(r, *this, nodeToWorld);
}

}  // namespace engine
