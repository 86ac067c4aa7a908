// Child-figure skeletons: a JSON in the 3.8 editor layout (skins as an array),
// its text atlas and one page picture, all from one description per figure.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/manifest.h"

namespace assetgen {

/// Size in pixels of a skeleton's atlas page (square).
inline constexpr int kSkeletonPageSize = 512;

/// Every animation a figure carries, as the game asks for them by name.
const std::vector<std::string>& skeletonAnimationNames();

/// The three files of one figure, as text/bytes; ok is false if the page could not be drawn.
struct SkeletonFiles {
    bool ok = false;
    std::string json, atlas, png;
};

/// Height of a figure in skeleton units, feet at the origin, unless its look says otherwise.
inline constexpr double kFigureHeight = 470;

/// Builds the figure for a skeleton name ("Girl2.json", "MS_boy.json"; the stem picks the look),
/// `height` units tall from its feet (the origin) to the top of its head.
SkeletonFiles makeSkeleton(const std::string& name, double height = kFigureHeight);

/// The height a skeleton row's look asks for ("child figure tall 700: ..."), else kFigureHeight.
double figureHeight(const Entry& e);

}  // namespace assetgen
