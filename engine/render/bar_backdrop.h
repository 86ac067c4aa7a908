// The calm fill of the bars left beside (or above and below) a game picture fitted into a
// screen of another shape: each bar shows the game's own edge next to it, averaged along that
// edge into a few soft bands and darkened, stretched smoothly over the bar. Never black stripes.
#pragma once

#include <cairo.h>

#include "engine/core/geometry.h"
#include "engine/render/image.h"

namespace engine {

struct BarBackdrop {
    /// Bands along the edge each strip holds.
    static constexpr int kBands = 24;
    /// Left and right (or top and bottom) strips: for side bars 1 x kBands pixels, for bars
    /// above and below kBands x 1, opaque, straight alpha.
    Image first, second;
    bool sides = true;

    /// Whether a change in the frame's `changed` pixels reaches the edges the strips are made of.
    bool touches(const PixelBox& changed, int frameW, int frameH) const;
};

/// The backdrop of `frame` (an ARGB32 surface): of its left and right edges when `sides`,
/// otherwise of its top and bottom.
BarBackdrop makeBarBackdrop(cairo_surface_t* frame, bool sides);

/// Paints the bars around `game` (output pixels) on `cr`, an output of `outputW` x `outputH`
/// pixels with an identity matrix; the game's rectangle is left alone.
void paintBars(cairo_t* cr, const PixelBox& game, int outputW, int outputH, const BarBackdrop& bars);

}  // namespace engine
