// Textured triangles (skeleton meshes, clipped parts): each triangle is its own affine map
// from picture pixels to target pixels, drawn through the affine blit onto just the pixels
// whose centres it holds, so triangles sharing an edge neither overlap nor leave a seam.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

struct TriangleVertex {
    float x, y;  ///< node space, points (y up)
    float u, v;  ///< picture pixels, from its top-left
    bool operator==(const TriangleVertex&) const = default;
};

/// Triangles of one picture drawn with one colour.
struct TriangleBatch {
    std::vector<TriangleVertex> vertices;
    std::vector<uint32_t> indices;  ///< three per triangle
    /// Two-colour tint: the colour the picture's darkest parts take (with `dark` set).
    Color3B darkColor{0, 0, 0};
    bool dark = false;

    /// The node-space box of the vertices (empty when none).
    Rect bounds() const;
    /// A digest of everything drawn, for telling frames apart.
    uint64_t digest() const;
    bool operator==(const TriangleBatch&) const = default;
};

/// Draws `batch`'s triangles of `src` (premultiplied ARGB32) onto `dst` through `nodeToDevice`,
/// bilinearly sampled as the affine blit samples: colour times `tint` (and the dark colour),
/// times `opacity`, blended by `op` (over, add, multiply or screen). With `clips`, only the
/// target pixels inside those boxes are written.
void blitTriangles(cairo_surface_t* dst, cairo_surface_t* src, const TriangleBatch& batch,
                   const AffineTransform& nodeToDevice, uint8_t opacity, Color3B tint, cairo_operator_t op,
                   const std::vector<PixelBox>* clips = nullptr);

}  // namespace engine
