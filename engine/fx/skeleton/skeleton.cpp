/*
 * Builds bones and slots from shared data, resolves which attachment a slot shows, and turns local
 * bone poses into skeleton space. Bones and slots keep the order of the data, so its indices work
 * for both. World transforms are not refreshed when a local pose changes; updateWorldTransform()
 * has to run after posing.
 */
#include "engine/fx/skeleton/skeleton.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.f;
}

void Bone::setToSetupPose() {
    x = data_->x;
    y = data_->y;
    rotation = data_->rotation;
    scaleX = data_->scaleX;
    scaleY = data_->scaleY;
    shearX = data_->shearX;
    shearY = data_->shearY;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    bones_.reserve(data_->bones.size());
    for (const BoneData& b : data_->bones) bones_.emplace_back(b);
    slots_.reserve(data_->slots.size());
    for (const SlotData& s : data_->slots) slots_.emplace_back(s);
    // May be null, which getAttachment() allows for.
    skin_ = data_->defaultSkin();
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
    const int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
    const int i = data_->findSlot(name);
    return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

bool Skeleton::setSkin(const std::string& name) {
    const SkinData* s = data_->findSkin(name);
    // An unknown name keeps the skin in use.
    if (!s) return false;
    skin_ = s;
    return true;
}

const AttachmentData* Skeleton::getAttachment(size_t slotIndex) const {
    if (slotIndex >= slots_.size()) return nullptr;
    const std::string& name = slots_[slotIndex].getAttachment();
    if (name.empty()) return nullptr;
    const int slot = static_cast<int>(slotIndex);
    if (skin_)
        if (const AttachmentData* a = skin_->find(slot, name)) return a;
    // The default skin is searched only if it was not the one just tried.
    if (const SkinData* d = data_->defaultSkin(); d && d != skin_) return d->find(slot, name);
    return nullptr;
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : bones_) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (Slot& s : slots_) s.setToSetupPose();
}

void Skeleton::updateWorldTransform() {
    // Bones come parent first, so one pass in order suffices.
    for (Bone& b : bones_) {
        // Local axes: x along rotation + shearX, y along rotation + 90 + shearY, each scaled.
        const float rx = (b.rotation + b.shearX) * kDegToRad;
        const float ry = (b.rotation + 90.f + b.shearY) * kDegToRad;
        // Rotation 90 with scaleX 2, scaleY 1 and no shear gives the x axis (0, 2) and the y axis
        // (-1, 0).
        const AffineTransform local{std::cos(rx) * b.scaleX, std::sin(rx) * b.scaleX, std::cos(ry) * b.scaleY,
                                    std::sin(ry) * b.scaleY, b.x, b.y};
        const int parent = b.data_->parent;
        // Relies on the parent's world transform being from this pass; a parent placed later would
        // supply its old one.
        b.world_ = parent < 0 ? local : bones_[static_cast<size_t>(parent)].world_.after(local);
    }
}

}  // namespace engine
