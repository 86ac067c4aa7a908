// What --check-assets finds wrong inside a file that otherwise reads: each fault one sentence.
// An empty list means the file is sound.
#pragma once

#include <string>
#include <vector>

namespace cakeparty {

/// Pages that are missing, not PNG pictures, or named outside the pack; regions with no size
/// (a file cut short) or outside their page.
std::vector<std::string> atlasFaults(const std::string& path);
/// Values beyond the engine's particle limits; a texture that is named outside the pack,
/// missing, broken or too large.
std::vector<std::string> particleFaults(const std::string& path);
/// A localisation dictionary whose root is not a dictionary, or whose values are not arrays
/// of at least 14 strings.
std::vector<std::string> stringsFaults(const std::string& path);
/// A sound that is empty, or that the audio library cannot decode into any sound.
std::vector<std::string> soundFaults(const std::string& path);

}  // namespace cakeparty
