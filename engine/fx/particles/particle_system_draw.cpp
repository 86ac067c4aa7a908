// Drawing kept apart from the simulation: each particle is the texture, centred on the
// particle, scaled to its size, turned by its rotation and tinted by its colour.
#include <algorithm>

#include "engine/fx/particles/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

void ParticleSystem::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!image_ || emitter_.particles().empty()) return;
    if (!texture_ && !textureFilePath_.empty()) texture_ = TextureCache::getInstance().addImage(textureFilePath_);
    // Embedded, or a picture the cache cannot read (TIFF).
    if (!texture_) texture_ = Texture::fromArgb32(image_->width, image_->height, image_->pixels);
    if (!texture_) return;
    const float w = float(texture_->width()), h = float(texture_->height());
    const Rect src{0, 0, w, h};
    const Color3B nodeColor = getColor();
    const float nodeOpacity = getOpacity() / 255.f;
    for (const Particle& p : emitter_.particles()) {
        if (p.size <= 0 || p.color.a <= 0) continue;
        const float scale = p.size / w;
        const AffineTransform local = AffineTransform::translation(p.pos.x, p.pos.y)
                                          .after(AffineTransform::rotation(p.rotation))
                                          .after(AffineTransform::scaling(scale, scale))
                                          .after(AffineTransform::translation(-w / 2, -h / 2));
        const Color3B tint{uint8_t(toByte(p.color.r) * nodeColor.r / 255), uint8_t(toByte(p.color.g) * nodeColor.g / 255),
                           uint8_t(toByte(p.color.b) * nodeColor.b / 255)};
        r.drawTexture(*texture_, src, nodeToWorld.after(local), toByte(p.color.a * nodeOpacity), tint,
                      config().blend);
    }
}

}  // namespace engine
