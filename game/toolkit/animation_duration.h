// How long a skeleton's animation lasts, so a chain can wait out a character's gesture.
#pragma once

#include <string>

namespace engine {
class SkeletonNode;
}

/// Seconds of the first animation of `skeleton` named exactly `name`; 0 when there is none
/// (or no skeleton).
float GetAnimationDuration(const engine::SkeletonNode* skeleton, const std::string& name);
