// The program's icon for desktops: the pack's birthday cake with its candle lit.
#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

/// Draws the icon filling a square of `size` units on `cr`.
void drawIcon(cairo_t* cr, double size);

/// Writes DIR/hicolor/NxN/apps/NAME.png for the usual sizes 48 to 512 and
/// DIR/hicolor/scalable/apps/NAME.svg. False (with `err`) when a file cannot be written.
bool writeIcons(const std::string& dir, const std::string& name, std::string* err);

}  // namespace assetgen
