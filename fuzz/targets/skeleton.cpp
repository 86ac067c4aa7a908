// Skeleton JSON and the runtime playing every animation it holds for a few frames.
#include <memory>
#include <vector>
#include <string>

#include "engine/fx/skeleton/animation_state.h"
#include "engine/fx/skeleton/skeleton.h"
#include "engine/fx/skeleton/skeleton_attachments.h"
#include "engine/fx/skeleton/skeleton_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = engine::parseSkeletonJson(std::string(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    auto shared = std::make_shared<const engine::SkeletonData>(std::move(*parsed));
    engine::Skeleton skeleton(shared);
    engine::AnimationState state(*shared);
    int played = 0;
    for (const auto& a : shared->animations) {
        // Playing stops after eight animations, which bounds the time one input can take.
        if (++played > 8) break;
        // Odd counts go to track 1 and even ones to track 0, and every third animation loops: the
        // 3rd on track 1, the 6th on track 0.
        state.setAnimation(played % 2, a.name, played % 3 == 0);
        for (float dt : {0.f, 1.f / 60, 0.25f, 1.f, 10.f}) {
            // The order matters: time moves on first, the tracks then pose the skeleton, and the
            // world transforms are rebuilt from that pose before vertices are computed from them.
            state.update(dt);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
            // The shapes meshes and clips take in this pose, as drawing makes them.
            engine::SkeletonClipper clipper;
            std::vector<float> world;
            for (size_t i = 0; i < skeleton.getSlots().size(); ++i) {
                const engine::AttachmentData* att = skeleton.getAttachment(i);
                if (!att || att->vertexCount == 0) continue;
                skeleton.computeWorldVertices(i, *att, world);
                if (att->type == engine::AttachmentType::Clipping) clipper.start(world, att->endSlot);
            }
        }
    }
    for (const auto& s : shared->slots) (void)skeleton.findSlot(s.name);
    // Skins change only after the playing is done, so each is set on a skeleton that still holds
    // its last animated pose.
    for (const auto& s : shared->skins) skeleton.setSkin(s.name);
    state.clearTracks();
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    return 0;
}
