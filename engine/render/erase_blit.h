// Erasing a picture by an alpha mask laid on whole pixels (a sprite drawn with the erase blend
// into a canvas): what cairo's DEST_OUT paint of an A8 source gives, in one pass. Where pixman
// has no vector path (WebAssembly) its general compositing costs several times this.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

/// Scales every pixel of ARGB32 `dst` under the A8 `mask` (its top-left at target pixel (x, y))
/// by one minus the mask's alpha times `opacity` / 255, only inside the boxes of `clips` when
/// given, rounding as cairo does. False (nothing done) for other formats.
bool eraseByMask(cairo_surface_t* dst, cairo_surface_t* mask, int x, int y, uint8_t opacity,
                 const std::vector<PixelBox>* clips = nullptr);

}  // namespace engine
