// A picture drawn at one size shown at another: a launch frame taller than the design stretched
// over the place fitted for it, the soft bands of the bars beside it over theirs. Smooth, as the
// design intends, and with no seam at the edges.
#pragma once

#include <cairo.h>

#include "engine/core/geometry.h"

namespace engine {

/// Paints the whole of `picture` stretched over `place` (pixels of `cr`'s target, which has an
/// identity matrix) with bilinear filtering, the edge pixels carried outward so the outermost
/// rows stay opaque; what `place` held is replaced, alpha included.
void paintStretched(cairo_t* cr, cairo_surface_t* picture, const PixelBox& place);

/// paintStretched of `frame` over the whole of `out` (both ARGB32 image surfaces).
void stretchFrame(cairo_surface_t* frame, cairo_surface_t* out);

}  // namespace engine
