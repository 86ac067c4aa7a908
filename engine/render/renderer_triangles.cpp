// Renderer: textured triangles, noted for the frame like pictures and drawn by the triangle blit.
#include "engine/render/renderer.h"
#include "engine/render/triangle_blit.h"

namespace engine {

// Leaves before asking about the texture when stamps are being prepared, the batch is null or
// empty, or opacity is 0, so none of these sets missedPictures_. An unready texture does set it
// and skips the draw, unless waitForPictures_ is on.
void Renderer::drawTriangles(const Texture& tex, std::shared_ptr<const TriangleBatch> batch,
                             const AffineTransform& nodeToWorld, uint8_t opacity, Color3B tint, BlendFunc blend) {
    if (preparingStamps_ || !batch || batch->indices.empty() || opacity == 0) return;
    if (!waitForPictures_ && !tex.ready()) {
        missedPictures_ = true;
        return;
    }
    DrawCommand c = pictureCommand(DrawCommand::Kind::triangles, tex, {}, nodeToWorld, opacity, tint, blend);
    c.triangles = std::move(batch);
    // Asked through the command, because batch was moved from just above.
    const Rect bounds = c.triangles->bounds();
    if (noting()) return note(std::move(c), bounds);
    drew(nodeToWorld, bounds);
    paintTriangles(c);
}

void Renderer::paintTriangles(const DrawCommand& c) {
    // A texture that is itself the current target is skipped, so the blit never reads the surface
    // it writes.
    if (!c.texture || !c.triangles || c.texture->surface() == target()) return;
    blitTriangles(target(), c.texture->surface(), *c.triangles, worldToDevice().after(c.nodeToWorld), c.opacity,
                  c.tint, toCairoOperator(c.blend), clip());
}

}  // namespace engine
