// Skeleton files read once: a skeleton JSON and its atlas are parsed the first time a node
// needs them, or ahead on the background worker, and every later node shares what was read.
// A file that changes on disk is read again; a pair that fails is not remembered.
#pragma once

#include <memory>
#include <string>

#include "engine/fx/skeleton/atlas.h"
#include "engine/fx/skeleton/skeleton_data.h"

namespace engine {

struct SkeletonFiles {
    std::shared_ptr<const Atlas> atlas;
    std::shared_ptr<const SkeletonData> data;
    explicit operator bool() const { return atlas && data; }
};

/// The parsed pair (names in the search paths, or paths; points times `scale`), read here
/// unless it was read before or is being read ahead (then it waits for that). Empty when
/// either file is missing or broken (a diagnostic says why).
SkeletonFiles loadSkeletonFiles(const std::string& jsonFile, const std::string& atlasFile, float scale);

/// Starts reading the pair on the background worker, so the node made from it later does not.
void preloadSkeletonFiles(const std::string& jsonFile, const std::string& atlasFile, float scale);

}  // namespace engine
