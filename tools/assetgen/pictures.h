// Placeholder pictures of the pack, drawn with cairo and pango.
//
// The first word of an entry's look (before ':' and any further words)
// picks the drawing routine; the number in the file name varies colour and
// shape within a series. Safe to call from several threads at once.
#pragma once

#include <cairo.h>

#include <string>

#include "tools/assetgen/manifest.h"

namespace assetgen {

/// Draws the entry's picture at its manifest size (ARGB32); the caller owns the
/// surface. Returns nullptr (with *err set) if the entry has no size.
cairo_surface_t* renderPicture(const Entry& entry, std::string* err);

/// Renders the picture and writes it as outDir/entry.name through a temporary file.
bool writePicture(const Entry& entry, const std::string& outDir, std::string* err);

/// The last number in a file name ("gift_4.png" → 4), or 0 if there is none.
int seriesNumber(const std::string& name);

/// True if the look names a full-window, opaque background picture.
bool isBackgroundLook(const std::string& look);

}  // namespace assetgen
