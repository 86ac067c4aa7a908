/*
 * Keeps a sprite's picture as one SpriteFrame and draws it through the renderer. The factories and
 * both setTexture overloads end in setSpriteFrame, which ties the content size to the frame's
 * rectangle. A later resize changes the content size alone, and draw makes up the difference by
 * stretching.
 */
#include "engine/render/sprite.h"

#include "engine/render/renderer.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

SpritePtr Sprite::create() { return makeNode<Sprite>(); }

SpritePtr Sprite::create(const std::string& file) {
    auto s = create();
    s->setTexture(file);
    return s;
}

SpritePtr Sprite::createWithTexture(TexturePtr texture) {
    auto s = create();
    s->setTexture(std::move(texture));
    return s;
}

SpritePtr Sprite::createWithSpriteFrame(const SpriteFrame& frame) {
    auto s = create();
    s->setSpriteFrame(frame);
    return s;
}

void Sprite::setTexture(const std::string& file) { setSpriteFrame(SpriteFrame::create(file)); }

void Sprite::setTexture(TexturePtr texture) {
    SpriteFrame f;
    // The size is read before the move below leaves `texture` null.
    if (texture) f.rect = Rect(0, 0, float(texture->width()), float(texture->height()));
    f.texture = std::move(texture);
    setSpriteFrame(f);
}

void Sprite::setSpriteFrame(const SpriteFrame& frame) {
    frame_ = frame;
    // Without a picture a leftover rectangle would still give the sprite a size, so it is zeroed
    // first.
    if (!frame_.texture) frame_.rect = Rect();
    setContentSize(frame_.rect.size);
}

void Sprite::setTextureRect(Rect rect) {
    if (!frame_.texture) return;
    frame_.rect = rect;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (empty()) return;
    AffineTransform m = nodeToWorld;
    const Size s = getContentSize();
    // Mirrors inside the content box: x becomes width - x. The stretch below is appended later and
    // so acts on a point first: with a 50 wide frame in a 100 wide box, x = 10 goes to 20, then to
    // 80.
    if (flippedX_) m = m.after({-1, 0, 0, 1, s.width, 0});
    if (flippedY_) m = m.after({1, 0, 0, -1, 0, s.height});
    // The content box may differ from the frame (a resized sprite): stretch the frame over it.
    const Size fs = frame_.rect.size;
    // empty() has already turned away frames with no width or height, so neither division is by
    // zero.
    if (fs.width != s.width || fs.height != s.height) m = m.after(AffineTransform::scaling(s.width / fs.width, s.height / fs.height));
    const Rect whole{0, 0, float(frame_.texture->width()), float(frame_.texture->height())};
    // drawStamp takes no source rectangle, so a stamp showing part of its picture goes through
    // drawTexture.
    if (stamp_ && frame_.rect == whole) {
        r.drawStamp(*frame_.texture, m, getOpacity(), getColor(), blend_);
        return;
    }
    r.drawTexture(*frame_.texture, frame_.rect, m, getOpacity(), getColor(), blend_);
}

std::string Sprite::textureName() const {
    const auto slash = frame_.name.find_last_of('/');
    return slash == std::string::npos ? frame_.name : frame_.name.substr(slash + 1);
}

}  // namespace engine
