// Small drawing helpers the renderer's files share.
#pragma once

#include <cairo.h>

#include <cmath>
#include <vector>

#include "engine/render/affine_blit.h"
#include "engine/render/renderer.h"

namespace engine::renderer_detail {

// Pixels of the picture (from its top-left) -> the node-space rectangle (0, 0, src's size),
// which runs y up from src's bottom edge.
inline AffineTransform pictureToNode(const Rect& src) {
    return {1, 0, 0, -1, -src.getMinX(), src.getMinY() + src.size.height};
}

inline bool near(float v, float w) { return std::fabs(v - w) < 1e-4f; }

// A pixel number as an int: far beyond any frame (a node scaled past all reason) all are alike,
// so the value is clamped first and a float never overflows the int; NaN reads as far left.
inline int wholePixel(double v) { return v > -1e8 ? (v < 1e8 ? int(v) : int(1e8)) : int(-1e8); }
inline bool integral(float v) { return std::fabs(v - std::round(v)) < 1e-3f; }

inline cairo_matrix_t toCairo(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

// Runs `draw` (a fill or clip with a path) once for each box of `clips`, clipped to that box
// alone: against a clip of several boxes cairo rasterises a path's antialiased edge a little
// differently from the unclipped frame. Without `clips`, or with one box (the clip already
// set), just once.
template <typename Draw>
void eachClip(cairo_t* cr, const std::vector<PixelBox>* clips, Draw&& draw) {
    if (!clips || clips->size() == 1) return draw();  // one box is clip enough
    for (const PixelBox& b : *clips) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_reset_clip(cr);
        cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        cairo_clip(cr);
        draw();
        cairo_restore(cr);
    }
}

// blitAffine, onto only the boxes of `clips` when there are any.
inline bool blitClipped(cairo_surface_t* dst, cairo_surface_t* src, const AffineTransform& m, uint8_t opacity,
                 cairo_operator_t op, Color3B tint, const std::vector<PixelBox>* clips,
                 BlitEdge edge = BlitEdge::clear, bool oneColour = false) {
    if (!clips) return blitAffine(dst, src, m, opacity, op, tint, nullptr, edge, oneColour);
    // Whether it can blit at all does not depend on the box: the first answer holds for all.
    for (const PixelBox& c : *clips)
        if (!blitAffine(dst, src, m, opacity, op, tint, &c, edge, oneColour)) return false;
    return true;
}

}  // namespace engine::renderer_detail
