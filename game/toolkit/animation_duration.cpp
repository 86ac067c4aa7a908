/*
 * Scans the skeleton's animations in order for an exact name, with 0 standing for a missing
 * skeleton, data or match.
 */
#include "game/toolkit/animation_duration.h"

#include "engine/fx/skeleton/skeleton_node.h"

float GetAnimationDuration(const engine::SkeletonNode* skeleton, const std::string& name) {
    if (!skeleton) return 0;
    const engine::SkeletonData* data = skeleton->getSkeletonData();
    if (!data) return 0;
    for (const auto& animation : data->animations)
        if (animation.name == name) return animation.duration;
    return 0;
}
