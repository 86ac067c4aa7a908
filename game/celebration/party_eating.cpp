#include "game/celebration/party_eating.h"

#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"

using namespace engine;

namespace cakeparty {
namespace {

// Where a point of the canvas's parent lands on the canvas's pixels.
Vec2 toCanvas(const RenderTexture& canvas, Vec2 p) {
    const Rect box = canvas.getBoundingBox();
    const float sx = box.size.width > 0 ? canvas.pixelWidth() / box.size.width : 1;
    const float sy = box.size.height > 0 ? canvas.pixelHeight() / box.size.height : 1;
    return {(p.x - box.origin.x) * sx, (p.y - box.origin.y) * sy};
}

}  // namespace

int consumeEatDots(std::span<Sprite* const> dots, Vec2 touch) {
    const Rect probe(touch.x, touch.y, kEatProbeSide, kEatProbeSide);
    int taken = 0;
    for (Sprite* dot : dots) {
        if (!dot || !dot->getBoundingBox().intersectsRect(probe)) continue;
        dot->setPosition(kParkedAt);
        ++taken;
    }
    return taken;
}

void placeEatDots(std::span<Sprite* const> dots) {
    for (size_t i = 0; i < dots.size() && i < kEatPoints.size(); ++i)
        if (dots[i]) dots[i]->setPosition(kEatPoints[i]);
}

void copyIntoCanvas(RenderTexture& canvas, Node& picture) {
    // The canvas draws a node by its own transform; move the picture into canvas pixels
    // for the one draw and put it back.
    const Vec2 at = picture.getPosition();
    const bool shown = picture.isVisible();
    picture.setPosition(toCanvas(canvas, at));
    picture.setVisible(true);
    canvas.begin();
    canvas.drawNode(picture);
    canvas.end();
    picture.setPosition(at);
    picture.setVisible(shown);
}

void biteCanvas(RenderTexture& canvas, Vec2 at) {
    auto shape = Sprite::create(kBiteShape);
    shape->setScale(kBiteScale);
    shape->setPosition(toCanvas(canvas, at));
    shape->setBlendFunc(BlendFunc::erase());
    canvas.begin();
    canvas.drawNode(*shape);
    canvas.end();
}

}  // namespace cakeparty
