// What --check-assets finds wrong inside a file that otherwise reads: each fault one sentence.
// An empty list means the file is sound.
#pragma once

#include <string>
#include <vector>

namespace cakeparty {

/// Pages that are missing, not PNG pictures, or named outside the pack; regions with no size
/// (a file cut short) or outside their page.
std::vector<std::string> atlasFaults(const std::string& path);
/// Regions that attachments of the skeleton `skeletonPath` draw and its atlas `atlasPath` does
/// not have (the part would be missing on screen).
std::vector<std::string> skeletonRegionFaults(const std::string& skeletonPath, const std::string& atlasPath);
/// Values beyond the engine's particle limits; a texture that is named outside the pack,
/// missing, broken or too large; an emitter whose particles would cover more than
/// kParticleCostBudget of drawn area a frame.
std::vector<std::string> particleFaults(const std::string& path);
/// A localisation dictionary whose root is not a dictionary, whose values are not arrays of at
/// least 14 strings, or that lacks one of `phrases` (the game would show a blank caption).
std::vector<std::string> stringsFaults(const std::string& path, const std::vector<std::string>& phrases);

/// The most a particle emitter may draw a frame: its particles times the area each covers at
/// its largest, in square points. Sixteen windows' worth: well above what any effect of the game
/// draws, far below a file that would make a frame last tens of milliseconds.
inline constexpr double kParticleCostBudget = 16.0 * 768 * 1024;
/// A sound that is empty, or that the audio library cannot decode into any sound.
std::vector<std::string> soundFaults(const std::string& path);

}  // namespace cakeparty
