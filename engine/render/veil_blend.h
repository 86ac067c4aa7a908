// A solid colour laid over a whole picture (a fading veil): the picture copied and the colour
// composited over it in one pass, with cairo's rounding. Where pixman has no vector path
// (WebAssembly), its copy and its general compositing each cost a pass of their own.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

/// The premultiplied ARGB32 pixel cairo fills with for the colour (r, g, b) (0-255) at
/// `alpha` (0-1).
uint32_t veilPixel(Color3B color, double alpha);

/// Lays the premultiplied `pixel` over the `n` ARGB32 pixels at `row`, in place, as cairo's
/// OVER rounds.
void overPixelRow(uint32_t* row, int n, uint32_t pixel);

/// Writes into each box of ARGB32 `dst` the pixels of `under` (an ARGB32 surface of the same
/// size) with the premultiplied `veil` composited over them, as copying `under` and filling
/// the box with that colour (cairo's OVER) would. False (nothing done) for other formats or
/// sizes.
bool blendVeil(cairo_surface_t* dst, cairo_surface_t* under, uint32_t veil, const std::vector<PixelBox>& boxes);

}  // namespace engine
