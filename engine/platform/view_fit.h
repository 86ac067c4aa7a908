// Where the portrait game goes inside an output of whole pixels (a window, a browser canvas, a
// shot): the whole design canvas, aspect kept, centred, with bars on the two free sides.
// Pure arithmetic, the same on every platform.
#pragma once

#include "engine/core/geometry.h"

namespace engine {

/// The game's place in an output, in output pixels from the top-left.
struct ViewFit {
    int x = 0, y = 0, w = 0, h = 0;  ///< the rectangle the game's picture is shown in
    /// Pixels per design point the picture is drawn at; the drawn picture is the design canvas
    /// times this, rounded (Renderer's own rounding), and it is shown stretched onto (x, y, w, h):
    /// an exact fit for a 3:4 layout, the design's own stretch for a taller one.
    float scale = 1;
    /// Whether the game leaves part of the output to bars.
    bool hasBars(int outputW, int outputH) const { return x > 0 || y > 0 || w < outputW || h < outputH; }
};

/// The frame a launch lays the game out for, given a device of `device` pixels: the device itself
/// when it is at least as tall as `design` (portrait, 3:4 or taller), otherwise the widest frame of
/// the design's shape that fits inside it, so a landscape screen lays out as a portrait one.
Size layoutFrame(Size device, Size design);

/// The fit of a game laid out for a `layout` frame (only its shape matters) with a design canvas
/// of `design` points into an output of `outputW` x `outputH` pixels: the largest rectangle of the
/// layout's shape, centred. An empty output or layout gives an empty fit.
ViewFit fitView(Size design, Size layout, int outputW, int outputH);
/// Same with the design canvas's own shape as the layout.
inline ViewFit fitView(Size design, int outputW, int outputH) { return fitView(design, design, outputW, outputH); }

/// An output pixel position mapped into the game: design points, y up from the bottom-left.
struct FitPoint {
    Vec2 point;
    bool onBar = false;  ///< outside the game's rectangle: the game must not be reached
};
/// Output pixel position (x right, y down, from the top-left; fractions allowed) -> design point.
FitPoint outputToDesign(const ViewFit& fit, Size design, float px, float py);
/// Design point -> output pixel position, the inverse of outputToDesign inside the game.
Vec2 designToOutput(const ViewFit& fit, Size design, Vec2 point);

}  // namespace engine
