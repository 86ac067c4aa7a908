// Timelines applied to a skeleton. Internal to the skeleton runtime.
#pragma once

#include <vector>

#include "engine/fx/skeleton/skeleton.h"
#include "engine/fx/skeleton/skeleton_data.h"

namespace engine {

/// Poses what `anim` keys at time t (seconds into it); before a timeline's first key, the setup pose.
void applyAnimation(const SkeletonAnimation& anim, float t, Skeleton& sk);
/// Puts what the animation keys back to the setup pose.
void resetKeyed(const SkeletonAnimation& anim, Skeleton& sk);
/// The event keys passed going from track time `from` (exclusive; below 0: from the start,
/// inclusive) to `to` (inclusive), for an entry that loops or not.
void firedEvents(const SkeletonAnimation& anim, float from, float to, bool loop, std::vector<const SkeletonEvent*>& out);

}  // namespace engine
