// A node that shows a picture (or part of one). A picture that cannot be loaded leaves the
// sprite empty: 0 x 0, drawing nothing, so the game goes on without it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/render/blend_func.h"
#include "engine/render/sprite_frame.h"

namespace engine {

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

class Sprite : public Node {
public:
    /// An empty sprite, anchor (0.5, 0.5).
    Sprite();

    /// An empty sprite.
    static SpritePtr create();
    /// A sprite showing `file` (name in the search paths or absolute path); empty when it cannot load. Never null.
    static SpritePtr create(const std::string& file);
    /// A sprite showing the whole of `texture` (empty when null).
    static SpritePtr createWithTexture(TexturePtr texture);
    /// A sprite showing `frame`.
    static SpritePtr createWithSpriteFrame(const SpriteFrame& frame);

    /// Shows `file`; the content size becomes the new picture's (0 x 0 when it cannot load).
    void setTexture(const std::string& file);
    /// Shows the whole of `texture`; the content size becomes its size.
    void setTexture(TexturePtr texture);
    /// Shows `frame`; the content size becomes the frame's.
    void setSpriteFrame(const SpriteFrame& frame);
    const SpriteFrame& getSpriteFrame() const { return frame_; }
    const TexturePtr& getTexture() const { return frame_.texture; }
    /// Shows another part of the current picture (pixels from its top-left); sets the content size.
    void setTextureRect(Rect rect);
    Rect getTextureRect() const { return frame_.rect; }

    /// Mirrors the picture left-right (or top-bottom) inside the content box.
    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    /// How the picture combines with what is under it; normal by default.
    void setBlendFunc(BlendFunc f) { blend_ = f; }
    BlendFunc getBlendFunc() const { return blend_; }

    /// A stamp is drawn many times at ever new places (a brush along a stroke): its turned and
    /// scaled copies are kept by turn, scale and half-pixel place, so each further draw is a
    /// blit. Off by default.
    void setStamp(bool stamp) { stamp_ = stamp; }
    bool isStamp() const { return stamp_; }

    /// True when there is nothing to show.
    bool empty() const { return frame_.empty(); }

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
    const char* typeName() const override { return "Sprite"; }
    /// The picture's file name (without folders), empty when made from a texture.
    std::string textureName() const override;

private:
    SpriteFrame frame_;
    bool flippedX_ = false, flippedY_ = false;
    BlendFunc blend_ = BlendFunc::normal();
    bool stamp_ = false;
};

}  // namespace engine
