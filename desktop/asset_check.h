// Checking an asset pack, or one asset, the way the game will read it.
#pragma once

#include <string>

namespace cakeparty {

/// Prints what the engine reads from one asset as JSON; 0, or 1 when it cannot be read.
int inspectAsset(const std::string& path);

/// Checks the pack in `dir` against the manifest (DIR/manifest when there is one, else the
/// project's): one line per fault; exit status 1 when any is an error, 0 otherwise.
int checkAssets(const std::string& dir, const std::string& unusedAssetsOption);

}  // namespace cakeparty
