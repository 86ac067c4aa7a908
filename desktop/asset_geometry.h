// The manifest's geometry statements, held against the files of a pack: where a
// picture or figure is shown, what it must cover, stay inside or show above.
#pragma once

#include <functional>
#include <string>

#include "tools/assetgen/manifest.h"

namespace cakeparty {

/// Checks every statement of `entry` against its file in `dir`; `fault` gets one message
/// per failed statement, naming its manifest line and what the file really does.
void checkGeometry(const assetgen::Entry& entry, const std::string& dir,
                   const std::function<void(const std::string&)>& fault);

}  // namespace cakeparty
