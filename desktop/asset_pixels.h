// Geometry statements judged pixel by pixel: a picture clear at its corners, one picture
// lying wholly under another where both are shown, a gauge's colour bands, glass.
#pragma once

#include <string>

#include "tools/assetgen/manifest_statements.h"

namespace cakeparty {

/// True for the claims judgePixels decides.
bool judgedByPixels(assetgen::Claim claim);

/// Empty when statement `s` about the picture at `path` holds, else what the picture does
/// instead; `dir` is the pack, where a statement's other file is found.
std::string judgePixels(const assetgen::Statement& s, const std::string& path, const std::string& dir);

}  // namespace cakeparty
