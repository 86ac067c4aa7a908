// Bilinear drawing of a whole picture through any affine map, written for the one case the
// game draws most: turned and scaled parts (skeleton pieces, particles). cairo sends those
// through pixman's general per-pixel path, which costs several times more.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <span>

#include "engine/core/geometry.h"

namespace engine {

/// What lies outside the picture's edge.
enum class BlitEdge {
    /// Transparent: the edge fades over the last half texel, as cairo's bilinear paint with no
    /// extend draws it. Any map.
    clear,
    /// The picture cut exactly to its outline: samples repeat the edge texels, and pixels the
    /// outline only partly covers take that part, as cairo fills a rectangle with a padded
    /// source. Upright maps only (scaled, mirrored, moved, not turned).
    cut,
};

/// Draws all of `src` (premultiplied ARGB32) onto `dst` (ARGB32) through `m` (source pixels ->
/// target pixels), sampling bilinearly; `opacity` scales it and `tint` multiplies its colour
/// (alpha kept), as drawing a copy tinted that way would. Only over and add: false (and
/// nothing drawn) for any other operator or format. With `clip`, only the target pixels inside
/// it are written, each exactly as an unclipped blit writes it. `edge` as above; false for
/// a cut through a turned map. A picture blitted turned keeps a map of its one-colour parts
/// (as cairo mime data, which cairo drops when the picture is drawn on or flushed), so its
/// pixels are written by hand only between cairo_surface_flush and cairo_surface_mark_dirty,
/// as cairo asks. `oneColour` tells that every pixel of `src` is the same: cut, its rows are
/// then laid without sampling, to the same pixels.
bool blitAffine(cairo_surface_t* dst, cairo_surface_t* src, const AffineTransform& m, uint8_t opacity,
                cairo_operator_t op, Color3B tint = {}, const PixelBox* clip = nullptr,
                BlitEdge edge = BlitEdge::clear, bool oneColour = false);

/// A run of target pixels: [x0, x1) on row y.
struct PixelRun {
    int y, x0, x1;
};

/// blitAffine onto only the given runs of target pixels, each pixel sampled and blended
/// as blitAffine does it (over or add, `opacity` and `tint` alike), the rest of the target
/// untouched; outside its edge the picture is clear. Samples step along each row from column
/// `fromColumn`, so a pixel comes out the same however its run is cut. For shapes other than
/// boxes (triangles of a mesh). False, and nothing drawn, where blitAffine would refuse.
bool blitAffineRuns(cairo_surface_t* dst, cairo_surface_t* src, const AffineTransform& m, uint8_t opacity,
                    cairo_operator_t op, Color3B tint, std::span<const PixelRun> runs, int fromColumn = 0);

/// The ways blitAffine computes its pixels, from the most portable up; every way draws the
/// same pixels.
enum class BlitPath {
    plain,   ///< plain C++, one pixel at a time
    vector,  ///< 128-bit vectors: SSE2 on x86, WebAssembly SIMD in the browser
    wide,    ///< turned pictures four pixels a step: AVX2 on x86 processors that have it, SIMD in the page
};

/// Makes blitAffine take `path`, or the best this build and processor have below it (the best
/// they have is the default). Tests use it to compare the ways. Returns the previous way.
BlitPath setBlitPath(BlitPath path);
/// The way blitAffine takes now.
BlitPath blitPath();

/// Whether a whole upright picture of any size costs less through blitAffine than through
/// pixman's bilinear scaling: where pixman has no vector path and the blit does (WebAssembly).
constexpr bool blitBeatsUprightScaling() {
#if defined(__EMSCRIPTEN__) && defined(__SSE2__)
    return true;
#else
    return false;
#endif
}

/// setBlitPath(on ? wide : vector), returning whether the wide way was taken before.
bool setWideBlit(bool on);

}  // namespace engine
