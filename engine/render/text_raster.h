// The part of a label each platform does its own way: laying out and drawing the letters
// (pango on the desktop, the browser's own text drawing in the page). Label keeps the rest.
#pragma once

#include <cairo.h>

#include <string>

#include "engine/render/label.h"

namespace engine {

/// A block of text as a label lays it out.
struct TextBlock {
    std::string text;      ///< UTF-8, '\n' breaks lines; drawn as far as it is valid
    std::string families;  ///< Label::familiesFor of the label's font name
    bool bold = false;
    float size = 12;       ///< points
    float wrapWidth = 0;   ///< wrap lines at this width in points; 0: no wrapping
    TextHAlignment align = TextHAlignment::LEFT;
};

/// The laid-out block's logical box in points: its left offset, width and height, and how many
/// characters no font has.
struct TextExtent {
    float x = 0, width = 0, height = 0;
    int missingGlyphs = 0;
};
TextExtent measureText(const TextBlock& block);

/// Draws `block` with its logical box's top-left at (x, y) in `cr`'s user space: the outline
/// of `outlineWidth` points first (none at 0), the letters in `fill` over it.
void drawText(cairo_t* cr, const TextBlock& block, double x, double y, Color4B fill, Color4B outline,
              int outlineWidth);

/// Starts whatever makes the first layout cheap (the desktop's font catalogue) off the frame.
void warmUpText();

}  // namespace engine
