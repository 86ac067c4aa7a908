#pragma once
// The asset manifest: one row per file of the pack.
//
// Row format: `name | kind | WxH | look | constraint`, pipe-separated.
// '#' starts a comment, blank lines are skipped, fields are trimmed.
// WxH is "-" for files that are not pictures; constraint may be empty.
// A line starting with '-' under a row is a geometry statement about that file
// (manifest_statements.h; the forms are listed at the top of assets/manifest).

#include <string>
#include <vector>

#include "tools/assetgen/manifest_statements.h"

namespace assetgen {

/// One file of the pack as the manifest describes it.
struct Entry {
    std::string name, kind;      ///< file name; picture, particles, skeleton, atlas, page, sound, voice, music, strings
    int width = 0, height = 0;   ///< size in pixels (0 × 0 for non-pictures)
    std::string look, constraint;///< what to draw or say; the geometry the size serves (may be empty)
    int line = 0;                ///< 1-based line in the manifest file
    std::vector<Statement> geometry{};  ///< the '-' lines under the row, in order
};

/// Parses manifest text; on a bad row returns {} and sets *error to "line N: why".
std::vector<Entry> parseManifest(const std::string& text, std::string* error);

/// Reads and parses the manifest at path; a missing file or bad row returns {} with *error set.
std::vector<Entry> readManifest(const std::string& path, std::string* error);

/// True for the kinds that carry a pixel size (picture, page).
bool kindHasSize(const std::string& kind);

} // namespace assetgen
