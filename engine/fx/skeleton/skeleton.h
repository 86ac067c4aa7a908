// A posable instance of SkeletonData: bones with local and world transforms, slots with a
// colour and the attachment they show, constraints applied in the data's order. Skeleton space
// is y up, rotations counter-clockwise, in points, with the root at the origin.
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
    Inherit inherit = Inherit::Normal;  ///< what it takes from its parent (4.2 animates it)
    /// The pose the world transform was last made from (constraints change it).
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    void setToSetupPose();
    /// Bone space -> skeleton space, valid after Skeleton::updateWorldTransform().
    const AffineTransform& getWorldTransform() const { return world_; }
    /// Origin of the bone in skeleton space.
    Vec2 getWorldPosition() const { return {world_.tx, world_.ty}; }
    /// False while a skin-only bone's skin is not shown: it is not posed and its slots draw nothing.
    bool isActive() const { return active_; }

private:
    friend class Skeleton;
    friend struct SkeletonSolver;
    const BoneData* data_;
    const Bone* parent_ = nullptr;
    AffineTransform world_;
    bool active_ = true;
    bool appliedStale_ = false;  ///< world set by a constraint since the applied pose
};

class Slot {
public:
    explicit Slot(const SlotData& data) : data_(&data) { setToSetupPose(); }
    const SlotData& getData() const { return *data_; }
    /// Multiplies the attachment's colour; alpha 0 hides it.
    void setColor(const SkeletonColor& c) { color_ = c; }
    void setColor(float r, float g, float b, float a) { color_ = {r, g, b, a}; }
    const SkeletonColor& getColor() const { return color_; }
    /// Two-colour tint: what the texture's darkest parts become (alpha unused).
    void setDarkColor(const SkeletonColor& c) { dark_ = c; }
    const SkeletonColor& getDarkColor() const { return dark_; }
    /// Name of the attachment shown, empty for none. A new one drops the mesh's deform.
    void setAttachment(const std::string& name) {
        if (name != attachment_) deform.clear(), sequenceIndex = -1;
        attachment_ = name;
    }
    const std::string& getAttachment() const { return attachment_; }
    void setToSetupPose() {
        color_ = data_->color;
        dark_ = data_->dark;
        setAttachment(data_->attachment);
    }
    /// Offsets from the setup shape of the mesh shown (deform keys); empty for none.
    std::vector<float> deform;
    /// The frame of a picture sequence shown (sequence keys); -1 for the setup frame.
    int sequenceIndex = -1;

private:
    const SlotData* data_;
    SkeletonColor color_, dark_;
    std::string attachment_;
};

/// What the constraints' timelines change, per constraint.
struct IkPose {
    float mix = 1, softness = 0;
    int bendDirection = 1;
    bool compress = false, stretch = false;
};
struct TransformPose {
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
};
struct PathPose {
    float position = 0, spacing = 0, mixRotate = 1, mixX = 1, mixY = 1;
};

class Skeleton {
public:
    /// Keeps `data` alive for as long as the skeleton lives.
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    Skeleton(const Skeleton&) = delete;  // bones point at their parents
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& getData() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& getDataPtr() const { return data_; }
    std::vector<Bone>& getBones() { return bones_; }
    const std::vector<Bone>& getBones() const { return bones_; }
    std::vector<Slot>& getSlots() { return slots_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    /// Slot indices back to front, as they draw.
    std::vector<int>& getDrawOrder() { return drawOrder_; }
    const std::vector<int>& getDrawOrder() const { return drawOrder_; }
    std::vector<IkPose>& getIkPoses() { return ik_; }
    std::vector<TransformPose>& getTransformPoses() { return transforms_; }
    std::vector<PathPose>& getPathPoses() { return paths_; }

    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);

    /// Shows the named skin, falling back to "default" for attachments it lacks; false if unknown.
    /// At first the default skin is shown, or when that holds nothing, the first named skin.
    bool setSkin(const std::string& name);
    /// Shows several skins at once (a later one wins where two have an attachment); false, and
    /// nothing changed, if any is unknown.
    bool setSkins(const std::vector<std::string>& names);
    /// The attachment the slot shows now, or null (none, or not found in the skins).
    const AttachmentData* getAttachment(size_t slotIndex) const;
    /// The named attachment as the slot would find it in the skins shown, or null.
    const AttachmentData* findAttachment(size_t slotIndex, const std::string& name) const;

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    /// Recomputes every bone's world transform from the local poses, root first, then applies
    /// the constraints in the data's order.
    void updateWorldTransform();

    /// Skeleton-space positions of the slot's vertex attachment `att` (2 floats a vertex,
    /// deform included when it is the slot's own).
    void computeWorldVertices(size_t slotIndex, const AttachmentData& att, std::vector<float>& out) const;

private:
    friend struct SkeletonSolver;
    void updateActive();
    bool constraintActive(ConstraintKind kind, int index) const;

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int> drawOrder_;
    std::vector<const SkinData*> skins_;  ///< shown, searched last to first
    std::vector<IkPose> ik_;
    std::vector<TransformPose> transforms_;
    std::vector<PathPose> paths_;
    std::vector<uint8_t> constraintOn_[4];
};

}  // namespace engine
