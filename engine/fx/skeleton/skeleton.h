// A posable instance of SkeletonData: bones with local and world transforms,
// slots with a colour and the attachment they show. Skeleton space is y up,
// rotations counter-clockwise, in points, with the root at the origin.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/fx/skeleton/skeleton_data.h"

namespace engine {

class Bone {
public:
    explicit Bone(const BoneData& data) : data_(&data) { setToSetupPose(); }
    const BoneData& getData() const { return *data_; }
    /// Local pose, relative to the parent bone.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    void setToSetupPose();
    /// Bone space -> skeleton space, valid after Skeleton::updateWorldTransform().
    const AffineTransform& getWorldTransform() const { return world_; }
    /// Origin of the bone in skeleton space.
    Vec2 getWorldPosition() const { return {world_.tx, world_.ty}; }

private:
    friend class Skeleton;
    const BoneData* data_;
    AffineTransform world_;
};

class Slot {
public:
    explicit Slot(const SlotData& data) : data_(&data) { setToSetupPose(); }
    const SlotData& getData() const { return *data_; }
    /// Multiplies the attachment's colour; alpha 0 hides it.
    void setColor(const SkeletonColor& c) { color_ = c; }
    void setColor(float r, float g, float b, float a) { color_ = {r, g, b, a}; }
    const SkeletonColor& getColor() const { return color_; }
    /// Name of the attachment shown, empty for none.
    void setAttachment(const std::string& name) { attachment_ = name; }
    const std::string& getAttachment() const { return attachment_; }
    void setToSetupPose() {
        color_ = data_->color;
        attachment_ = data_->attachment;
    }

private:
    const SlotData* data_;
    SkeletonColor color_;
    std::string attachment_;
};

class Skeleton {
public:
    /// Keeps `data` alive for as long as the skeleton lives.
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& getData() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& getDataPtr() const { return data_; }
    std::vector<Bone>& getBones() { return bones_; }
    const std::vector<Bone>& getBones() const { return bones_; }
    std::vector<Slot>& getSlots() { return slots_; }
    const std::vector<Slot>& getSlots() const { return slots_; }

    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);

    /// Uses the named skin, falling back to "default" for attachments it lacks; false if unknown.
    bool setSkin(const std::string& name);
    /// The attachment the slot shows now, or null (none, or not found in the skins).
    const AttachmentData* getAttachment(size_t slotIndex) const;

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    /// Recomputes every bone's world transform from the local poses, root first.
    void updateWorldTransform();

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    const SkinData* skin_ = nullptr;
};

}  // namespace engine
