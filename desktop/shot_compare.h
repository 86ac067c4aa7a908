// Comparing screenshots: the share of pixels that differ by more than a few levels.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cakeparty {

/// A pixel counts as different when any channel differs by more than this many levels.
inline constexpr int kShotLevels = 8;
/// At most this share of a shot's pixels may differ.
inline constexpr double kShotMaxShare = 0.005;

/// Share (0..1) of the pixels of two PNG files differing by more than kShotLevels; negative when
/// they cannot be compared (missing, unreadable, another size).
double differingShare(const std::filesystem::path& a, const std::filesystem::path& b);

struct ShotDifference {
    std::string name;   ///< the file name
    double share = -1;  ///< as differingShare
};

/// Every PNG of folder `older` against the file of the same name in `newer`, by name.
std::vector<ShotDifference> compareShotFolders(const std::filesystem::path& older,
                                               const std::filesystem::path& newer);

}  // namespace cakeparty
