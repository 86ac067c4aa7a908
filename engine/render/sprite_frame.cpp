/*
 * Builds frames from pictures asked of the texture cache. The name is kept even when loading
 * fails, while the rectangle then stays at its default whichever overload was called.
 */
#include "engine/render/sprite_frame.h"

#include "engine/render/texture_cache.h"

namespace engine {

SpriteFrame SpriteFrame::create(const std::string& file) {
    SpriteFrame f;
    f.name = file;
    f.texture = TextureCache::getInstance().addImage(file);
    if (f.texture) f.rect = Rect(0, 0, float(f.texture->width()), float(f.texture->height()));
    return f;
}

SpriteFrame SpriteFrame::create(const std::string& file, Rect rect) {
    SpriteFrame f = create(file);
    if (f.texture) f.rect = rect;
    return f;
}

}  // namespace engine
