// The parts of posing a skeleton that work on its bones directly: world transforms from a
// local pose, the pose back from a world transform, and the constraints. Internal to the
// skeleton runtime.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/fx/skeleton/skeleton.h"

namespace engine {

struct SkeletonSolver {
    /// Sets the bone's applied pose and its world transform from it and its parent's world.
    static void updateWorld(Bone& bone, float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                            float shearY);
    /// updateWorld from the bone's local pose.
    static void updateLocal(Bone& bone);
    /// The applied pose that gives the bone's world transform (after a constraint set it).
    static void updateApplied(Bone& bone);
    /// updateApplied when a constraint set the bone's world transform since its applied pose.
    static void freshen(Bone& bone) {
        if (bone.appliedStale_) updateApplied(bone);
        bone.appliedStale_ = false;
    }
    /// Applies one constraint; `moved[i]` is set for each bone it poses.
    static void apply(Skeleton& sk, const ConstraintRef& c, std::vector<uint8_t>& moved);

    static void ik(Skeleton& sk, int index, std::vector<uint8_t>& moved);
    static void transform(Skeleton& sk, int index, std::vector<uint8_t>& moved);
    static void path(Skeleton& sk, int index, std::vector<uint8_t>& moved);
    static const std::vector<int>& drawOrderOf(const Skeleton& sk) { return sk.drawOrder_; }
};

}  // namespace engine
