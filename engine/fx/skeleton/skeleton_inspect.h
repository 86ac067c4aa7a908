// What the engine reads from a skeleton or atlas file, as JSON for --inspect.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// {"kind":"skeleton","version","bones":[names],"slots":[names],"skins":[names],
///  "animations":{name: seconds}} with animations in file order;
/// {"kind":"skeleton","error":why} when the file cannot be read.
nlohmann::ordered_json inspectSkeletonFile(const std::string& path);

/// {"kind":"atlas","pages":[names],"regions":{name:[x,y,w,h,rotated]}};
/// {"kind":"atlas","error":why} when the file cannot be read.
nlohmann::ordered_json inspectAtlasFile(const std::string& path);

}  // namespace engine
