// Particle-designer plists: an emitter description per effect name, with its
// texture drawn by cairo and embedded as gzip'd, base64'd PNG.
#pragma once

#include <string>

#include "tools/assetgen/manifest.h"

namespace assetgen {

/// The plist text for an entry (its look chosen by keywords of its name, then its look);
/// empty if the texture could not be made.
std::string particlePlist(const Entry& e);

/// Standard base64 of bytes.
std::string base64Encode(const std::string& bytes);

/// gzip (RFC 1952) of bytes; empty on failure.
std::string gzipBytes(const std::string& bytes);

}  // namespace assetgen
