// A rectangle of a picture: what a sprite shows, and one frame of a frame animation.
#pragma once

#include <string>

#include "engine/render/texture.h"

namespace engine {

struct SpriteFrame {
    TexturePtr texture;
    /// In picture pixels from the top-left.
    Rect rect;
    /// The file the picture came from, for dumps.
    std::string name;

    /// The whole picture `file` through the texture cache; an empty frame when it cannot load.
    static SpriteFrame create(const std::string& file);
    /// The part `rect` of picture `file`.
    static SpriteFrame create(const std::string& file, Rect rect);

    bool empty() const { return !texture || rect.size.width <= 0 || rect.size.height <= 0; }
};

}  // namespace engine
