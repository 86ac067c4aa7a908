// A game frame drawn at one size shown at another: a launch frame taller than the design is
// stretched over the place fitted for it, smoothly, as the design intends.
#pragma once

#include <cairo.h>

namespace engine {

/// Paints the whole of `frame` over the whole of `out` (both ARGB32 image surfaces), scaled
/// to `out`'s size with bilinear filtering; `out`'s pixels are replaced, alpha included.
void stretchFrame(cairo_surface_t* frame, cairo_surface_t* out);

}  // namespace engine
