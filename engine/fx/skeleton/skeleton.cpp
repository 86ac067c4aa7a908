/*
 * Holds the pose of one skeleton instance and turns it into world matrices and vertices. The
 * constructor builds bones and slots from shared data, picks a skin, and sets the setup pose;
 * animation then changes the local values, updateWorldTransform computes the matrices and runs the
 * constraints, and computeWorldVertices reads those matrices. Skins decide through updateActive
 * which bones and constraints take part, so that has to run after a skin change and before the
 * next world pass. Bones are stored parent first, and several loops here depend on it.
 */
#include "engine/fx/skeleton/skeleton.h"

#include <algorithm>
#include <cmath>

#include "engine/fx/skeleton/skeleton_solver.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.f;
constexpr float kRadToDeg = 180.f / 3.14159265358979f;
}  // namespace

// Restores only the local values; the world matrix keeps its old contents until the next
// updateWorldTransform.
void Bone::setToSetupPose() {
    x = data_->x;
    y = data_->y;
    rotation = data_->rotation;
    scaleX = data_->scaleX;
    scaleY = data_->scaleY;
    shearX = data_->shearX;
    shearY = data_->shearY;
    inherit = data_->inherit;
}

// --- Bone world transforms ---------------------------------------------------
//
// In the comments' notation a bone's world matrix is [a b; c d] (columns: the bone's x and y
// axes in skeleton space); AffineTransform keeps it as {a, c, b, d}.

void SkeletonSolver::updateWorld(Bone& bone, float x, float y, float rotation, float scaleX, float scaleY,
                                 float shearX, float shearY) {
    // The values used are kept as the applied pose, apart from the local one, so a constraint can
    // pass its own numbers without overwriting what the animation set.
    bone.ax = x, bone.ay = y, bone.arotation = rotation, bone.ascaleX = scaleX, bone.ascaleY = scaleY;
    bone.ashearX = shearX, bone.ashearY = shearY;
    bone.appliedStale_ = false;
    // The y axis has its own angle, 90 degrees ahead of the x axis plus shearY. A rotation of 90
    // with unit scale and no shear gives la 0, lc 1, lb -1, ld 0.
    const float rx = (rotation + shearX) * kDegToRad, ry = (rotation + 90.f + shearY) * kDegToRad;
    float la = std::cos(rx) * scaleX, lb = std::cos(ry) * scaleY;
    float lc = std::sin(rx) * scaleX, ld = std::sin(ry) * scaleY;
    // A root has no parent to inherit from, so its local matrix is its world matrix and the
    // inherit mode plays no part.
    if (!bone.parent_) {
        bone.world_ = {la, lc, lb, ld, x, y};
        return;
    }
    const AffineTransform& p = bone.parent_->world_;
    float pa = p.a, pb = p.c, pc = p.b, pd = p.d;
    // The position goes through the parent's full matrix in every inherit mode; the modes differ
    // only in the axes. It is computed first because a case below overwrites pa to pd. For a
    // parent at (100, 0) turned by 90 and scaled by 2, a child at (10, 0) lands at (100, 20).
    const float wx = pa * x + pb * y + p.tx, wy = pc * x + pd * y + p.ty;
    float a, b, c, d;
    switch (bone.inherit) {
        case Inherit::Normal:
            a = pa * la + pb * lc, b = pa * lb + pb * ld, c = pc * la + pd * lc, d = pc * lb + pd * ld;
            break;
        case Inherit::OnlyTranslation: a = la, b = lb, c = lc, d = ld; break;
        case Inherit::NoRotationOrReflection: {
            // The parent's scale without its rotation: shear and scale carried on its x axis.
            float s = pa * pa + pc * pc, prx;
            // The parent's y axis is replaced by one perpendicular to its x axis, with length
            // |det| / |x axis|, which keeps the area but drops any mirroring. The sign of pb is
            // applied in the final product.
            if (s > 0.0001f) {
                s = std::fabs(pa * pd - pb * pc) / s;
                pb = pc * s;
                pd = pa * s;
                prx = std::atan2(pc, pa) * kRadToDeg;
            } else {
                // The parent's x axis is too short to give a dependable angle, so the angle comes
                // from its y axis, and dividing by s is avoided.
                pa = 0;
                pc = 0;
                prx = 90 - std::atan2(pd, pb) * kRadToDeg;
            }
            // Subtracting prx cancels the turn that the parent's matrix adds back. With a parent
            // turned by 90 and scaled (2, 3), an unrotated child ends as a 3, b 0, c 0, d 2: it is
            // not turned, and it is stretched along the directions in which the parent's axes lie.
            const float rx2 = (rotation + shearX - prx) * kDegToRad, ry2 = (rotation + shearY - prx + 90) * kDegToRad;
            la = std::cos(rx2) * scaleX, lb = std::cos(ry2) * scaleY;
            lc = std::sin(rx2) * scaleX, ld = std::sin(ry2) * scaleY;
            a = pa * la - pb * lc, b = pa * lb - pb * ld, c = pc * la + pd * lc, d = pc * lb + pd * ld;
            break;
        }
        case Inherit::NoScale:
        case Inherit::NoScaleOrReflection: {
            // The parent's rotation (and reflection for noScale) with unit scale.
            const float r = rotation * kDegToRad, cs = std::cos(r), sn = std::sin(r);
            // The direction of the bone's x axis after the parent's matrix, scaled to length 1
            // below. If the parent has flattened it to almost nothing, the division is skipped and
            // the axis stays near zero.
            float za = pa * cs + pb * sn, zc = pc * cs + pd * sn;
            float s = std::sqrt(za * za + zc * zc);
            if (s > 0.00001f) s = 1 / s;
            za *= s;
            zc *= s;
            s = std::sqrt(za * za + zc * zc);
            // A negative determinant means the parent is mirrored. For a parent scaled (-2, 3) and
            // an unrotated child, NoScale gives x axis (-1, 0) and y axis (0, 1), which keeps the
            // mirroring; NoScaleOrReflection gives y axis (0, -1), a plain half turn.
            if (bone.inherit == Inherit::NoScale && pa * pd - pb * pc < 0) s = -s;
            const float rr = 3.14159265358979f / 2 + std::atan2(zc, za);
            const float zb = std::cos(rr) * s, zd = std::sin(rr) * s;
            // The bone's rotation is already in za and zc, so only its own shear and scale are
            // applied here; adding the rotation again would turn it twice.
            const float sx = shearX * kDegToRad, sy = (90 + shearY) * kDegToRad;
            la = std::cos(sx) * scaleX, lb = std::cos(sy) * scaleY, lc = std::sin(sx) * scaleX, ld = std::sin(sy) * scaleY;
            a = za * la + zb * lc, b = za * lb + zb * ld, c = zc * la + zd * lc, d = zc * lb + zd * ld;
            break;
        }
        default: a = la, b = lb, c = lc, d = ld; break;
    }
    bone.world_ = {a, c, b, d, wx, wy};
}

// Starts again from the local pose, so it replaces applied values and a world matrix that a
// constraint had set on this bone.
void SkeletonSolver::updateLocal(Bone& bone) {
    SkeletonSolver::updateWorld(bone, bone.x, bone.y, bone.rotation, bone.scaleX, bone.scaleY, bone.shearX,
                                bone.shearY);
}

// Works backwards from a world matrix to applied values, for when the matrix was changed directly.
// The local pose is left alone.
void SkeletonSolver::updateApplied(Bone& bone) {
    const AffineTransform& w = bone.world_;
    const float a = w.a, b = w.c, c = w.b, d = w.d;
    if (!bone.parent_) {
        bone.ax = w.tx, bone.ay = w.ty;
        bone.arotation = std::atan2(c, a) * kRadToDeg;
        bone.ascaleX = std::sqrt(a * a + c * c);
        bone.ascaleY = std::sqrt(b * b + d * d);
        bone.ashearX = 0;
        bone.ashearY = std::atan2(a * b + c * d, a * d - b * c) * kRadToDeg;
        return;
    }
    const AffineTransform& p = bone.parent_->world_;
    const float pa = p.a, pb = p.c, pc = p.b, pd = p.d;
    const float det = pa * pd - pb * pc;
    // A parent flattened to zero area has no inverse. Using 0 makes the offset and scales come out
    // as 0 instead of infinite or NaN.
    const float pid = std::fabs(det) > 1e-12f ? 1 / det : 0;
    const float dx = w.tx - p.tx, dy = w.ty - p.ty;
    // The world offset is taken back through the parent's inverse: with a parent at (10, 0) scaled
    // by 2, a bone at (16, 0) gets ax = 6 * 2 / 4 = 3.
    bone.ax = dx * pd * pid - dy * pb * pid;
    bone.ay = dy * pa * pid - dx * pc * pid;
    const float ia = pid * pd, id = pid * pa, ib = pid * pb, ic = pid * pc;
    // The bone's axes in the parent's space, that is, the parent's inverse times the world matrix.
    const float ra = ia * a - ib * c, rb = ia * b - ib * d, rc = id * c - ic * a, rd = id * d - ic * b;
    bone.ashearX = 0;
    bone.ascaleX = std::sqrt(ra * ra + rc * rc);
    if (bone.ascaleX > 0.0001f) {
        const float rdet = ra * rd - rb * rc;
        bone.ascaleY = rdet / bone.ascaleX;
        bone.ashearY = std::atan2(ra * rb + rc * rd, rdet) * kRadToDeg;
        bone.arotation = std::atan2(rc, ra) * kRadToDeg;
    } else {
        // Without a usable x axis, the rotation is read from the y axis, which is normally 90
        // degrees ahead.
        bone.ascaleX = 0;
        bone.ascaleY = std::sqrt(rb * rb + rd * rd);
        bone.ashearY = 0;
        bone.arotation = 90 - std::atan2(rd, rb) * kRadToDeg;
    }
}

// --- Skeleton ----------------------------------------------------------------

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    // Parent links are raw pointers into bones_, so they are set only once the bones are all in
    // place, and the vector must not grow or be reordered afterwards.
    bones_.reserve(data_->bones.size());
    for (const BoneData& b : data_->bones) bones_.emplace_back(b);
    for (Bone& b : bones_)
        if (b.data_->parent >= 0) b.parent_ = &bones_[size_t(b.data_->parent)];
    slots_.reserve(data_->slots.size());
    for (const SlotData& s : data_->slots) slots_.emplace_back(s);
    ik_.resize(data_->ik.size());
    transforms_.resize(data_->transforms.size());
    paths_.resize(data_->paths.size());
    // An export whose default skin holds nothing was made to be worn in a named skin: the
    // first one is shown until the game picks another, as the editor showed it.
    const SkinData* shown = data_->defaultSkin();
    // If no named skin holds attachments either, the default skin stays, or none at all when the
    // data has no default.
    if (!shown || shown->attachments.empty())
        for (const SkinData& s : data_->skins)
            if (&s != data_->defaultSkin() && !s.attachments.empty()) {
                shown = &s;
                break;
            }
    if (shown) skins_ = {shown};
    // The order matters: the world pass reads both the local pose and the active flags, so it
    // comes last.
    setToSetupPose();
    updateActive();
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

bool Skeleton::setSkin(const std::string& name) { return setSkins({name}); }

// The names are looked up before anything is changed, so one unknown name leaves the old skins in
// place. Slots keep their attachment names, which now resolve through the new skins, and newly
// active bones get a current matrix only at the next updateWorldTransform.
bool Skeleton::setSkins(const std::vector<std::string>& names) {
    std::vector<const SkinData*> skins;
    for (const std::string& n : names) {
        const SkinData* s = data_->findSkin(n);
        if (!s) return false;
        skins.push_back(s);
    }
    skins_ = std::move(skins);
    updateActive();
    return true;
}

// Later skins win: after setSkins({"a", "b"}), a name found in both for this slot comes from "b".
// The default skin is the last resort even when it is not among the shown ones.
const AttachmentData* Skeleton::findAttachment(size_t slotIndex, const std::string& name) const {
    if (name.empty()) return nullptr;
    const int slot = static_cast<int>(slotIndex);
    for (auto s = skins_.rbegin(); s != skins_.rend(); ++s)
        if (const AttachmentData* a = (*s)->find(slot, name)) return a;
    if (const SkinData* d = data_->defaultSkin()) return d->find(slot, name);
    return nullptr;
}

const AttachmentData* Skeleton::getAttachment(size_t slotIndex) const {
    if (slotIndex >= slots_.size()) return nullptr;
    return findAttachment(slotIndex, slots_[slotIndex].getAttachment());
}

void Skeleton::updateActive() {
    std::vector<uint8_t> listed(bones_.size(), 0);
    // constraintOn_ serves two purposes in turn: first it notes which constraints the shown skins
    // list, then needs() replaces each note with the final state. Constraints not marked by a skin
    // may still be on if they require none.
    for (auto& on : constraintOn_) on.clear();
    constraintOn_[int(ConstraintKind::Ik)].assign(data_->ik.size(), 0);
    constraintOn_[int(ConstraintKind::Transform)].assign(data_->transforms.size(), 0);
    constraintOn_[int(ConstraintKind::Path)].assign(data_->paths.size(), 0);
    constraintOn_[int(ConstraintKind::Physics)].assign(data_->physics.size(), 0);
    auto mark = [](std::vector<uint8_t>& on, const std::vector<int>& which) {
        // A negative index turns into a huge size_t, so the one comparison rejects it as well as
        // an index past the end.
        for (const int i : which)
            if (size_t(i) < on.size()) on[size_t(i)] = 1;
    };
    for (const SkinData* s : skins_) {
        mark(listed, s->bones);
        mark(constraintOn_[int(ConstraintKind::Ik)], s->ik);
        mark(constraintOn_[int(ConstraintKind::Transform)], s->transform);
        mark(constraintOn_[int(ConstraintKind::Path)], s->path);
        mark(constraintOn_[int(ConstraintKind::Physics)], s->physics);
    }
    // A bone is active when it needs no skin or a shown skin lists it, and its parent is active.
    for (size_t i = 0; i < bones_.size(); ++i) {
        // The parent's flag must already be final here, which the parent-first order ensures; a
        // whole branch thus switches off with its top bone.
        Bone& b = bones_[i];
        b.active_ = (!b.data_->skinRequired || listed[i]) && (!b.parent_ || b.parent_->active_);
    }
    // A constraint runs only if its skin condition holds and the bones it uses are all active,
    // since an inactive bone's matrix is not being refreshed.
    auto needs = [&](std::vector<uint8_t>& on, size_t i, bool skinRequired, const std::vector<int>& bones) {
        bool active = !skinRequired || on[i];
        for (const int b : bones) active = active && bones_[size_t(b)].active_;
        on[i] = active;
    };
    for (size_t i = 0; i < data_->ik.size(); ++i) {
        const IkData& c = data_->ik[i];
        std::vector<int> bones = c.bones;
        bones.push_back(c.target);
        needs(constraintOn_[int(ConstraintKind::Ik)], i, c.skinRequired, bones);
    }
    for (size_t i = 0; i < data_->transforms.size(); ++i) {
        const TransformData& c = data_->transforms[i];
        std::vector<int> bones = c.bones;
        bones.push_back(c.target);
        needs(constraintOn_[int(ConstraintKind::Transform)], i, c.skinRequired, bones);
    }
    for (size_t i = 0; i < data_->paths.size(); ++i) {
        const PathData& c = data_->paths[i];
        std::vector<int> bones = c.bones;
        // A path's target is a slot, unlike the IK and transform targets, so the bone that carries
        // the slot is the one to check.
        bones.push_back(data_->slots[size_t(c.target)].bone);
        needs(constraintOn_[int(ConstraintKind::Path)], i, c.skinRequired, bones);
    }
    for (size_t i = 0; i < data_->physics.size(); ++i) {
        const PhysicsData& c = data_->physics[i];
        needs(constraintOn_[int(ConstraintKind::Physics)], i, c.skinRequired, {c.bone});
    }
}

// An index out of range, negative ones included, counts as inactive.
bool Skeleton::constraintActive(ConstraintKind kind, int index) const {
    const auto& on = constraintOn_[int(kind)];
    return size_t(index) < on.size() && on[size_t(index)];
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

// Resets the constraints' mixes and settings along with the bones, since animations can change
// these too. The braces fill the members by position, so their order has to match the structs.
void Skeleton::setBonesToSetupPose() {
    for (Bone& b : bones_) b.setToSetupPose();
    for (size_t i = 0; i < ik_.size(); ++i) {
        const IkData& d = data_->ik[i];
        ik_[i] = {d.mix, d.softness, d.bendDirection, d.compress, d.stretch};
    }
    for (size_t i = 0; i < transforms_.size(); ++i) {
        const TransformData& d = data_->transforms[i];
        transforms_[i] = {d.mixRotate, d.mixX, d.mixY, d.mixScaleX, d.mixScaleY, d.mixShearY};
    }
    for (size_t i = 0; i < paths_.size(); ++i) {
        const PathData& d = data_->paths[i];
        paths_[i] = {d.position, d.spacing, d.mixRotate, d.mixX, d.mixY};
    }
}

void Skeleton::setSlotsToSetupPose() {
    for (Slot& s : slots_) s.setToSetupPose();
    drawOrder_.resize(slots_.size());
    // Each entry is a slot index, so the setup order is 0, 1, 2 and so on.
    for (size_t i = 0; i < drawOrder_.size(); ++i) drawOrder_[i] = static_cast<int>(i);
}

void Skeleton::updateWorldTransform() {
    // Bones come parent first, so one pass in order suffices.
    for (Bone& b : bones_)
        if (b.active_) SkeletonSolver::updateLocal(b);
    if (data_->constraintOrder.empty()) return;
    std::vector<uint8_t> moved(bones_.size());
    for (const ConstraintRef& c : data_->constraintOrder) {
        if (!constraintActive(c.kind, c.index)) continue;
        // The flags describe one constraint at a time; marks left from the previous one would
        // recompute bones that have not moved now.
        std::fill(moved.begin(), moved.end(), 0);
        SkeletonSolver::apply(*this, c, moved);
        // What hangs from a bone the constraint moved follows it (the moved bones keep theirs).
        for (size_t i = 0; i < bones_.size(); ++i) {
            // If bone 1 was moved, its child 2 is recomputed and marked, and then 2's child 3
            // follows in the same pass. Bones already marked are skipped, because updateLocal
            // would undo what the constraint just did to them.
            Bone& b = bones_[i];
            if (moved[i] || !b.parent_ || !b.active_) continue;
            if (moved[size_t(b.data_->parent)]) {
                SkeletonSolver::updateLocal(b);
                moved[i] = 2;  // moved with its parent
            }
        }
    }
}

void Skeleton::computeWorldVertices(size_t slotIndex, const AttachmentData& shown, std::vector<float>& out) const {
    const Slot& slot = slots_[slotIndex];
    // The slot's deform offsets were made for the attachment it currently holds. They are used for
    // the shown one only if both share a timeline source; otherwise the offsets would bend an
    // unrelated mesh.
    const bool own = !slot.deform.empty() && getAttachment(slotIndex) &&
                     getAttachment(slotIndex)->timelineSource == shown.timelineSource;
    const AttachmentData& att = shown.shape();
    const std::vector<float>* deform = own ? &slot.deform : nullptr;
    out.resize(size_t(att.vertexCount) * 2);
    if (att.bones.empty()) {
        const AffineTransform& w = bones_[size_t(slot.getData().bone)].world_;
        // Bounded by both sizes, so a vertex list shorter than vertexCount is not read past its
        // end.
        const size_t n = std::min(out.size(), att.vertices.size());
        for (size_t i = 0; i + 1 < n; i += 2) {
            float x = att.vertices[i], y = att.vertices[i + 1];
            if (deform && i + 1 < deform->size()) x += (*deform)[i], y += (*deform)[i + 1];
            out[i] = w.a * x + w.c * y + w.tx;
            out[i + 1] = w.b * x + w.d * y + w.ty;
        }
        return;
    }
    // Weighted: each vertex the weighted sum of its bones' placements of it.
    size_t v = 0, b = 0, f = 0;  // vertex-value, bones-list and weight-entry cursors
    for (size_t k = 0; k < size_t(att.vertexCount) && b < att.bones.size(); ++k) {
        // The bones list holds a count followed by that many bone indices, and vertices holds x, y
        // and weight for each of them, in that bone's space. After a vertex with two bones, b is
        // 3, v is 6 and f is 2.
        const int n = att.bones[b++];
        float wx = 0, wy = 0;
        for (int j = 0; j < n; ++j, ++b, v += 3, ++f) {
            const AffineTransform& w = bones_[size_t(att.bones[b])].world_;
            float x = att.vertices[v], y = att.vertices[v + 1];
            const float weight = att.vertices[v + 2];
            // Deform has a pair per weight entry, not per vertex, so it is indexed by f. Entries
            // beyond its end stay undeformed.
            if (deform && 2 * f + 1 < deform->size()) x += (*deform)[2 * f], y += (*deform)[2 * f + 1];
            // Weights are used as given, without normalizing: placements at x 0 with weight 0.25
            // and x 8 with weight 0.75 give 6.
            wx += (w.a * x + w.c * y + w.tx) * weight;
            wy += (w.b * x + w.d * y + w.ty) * weight;
        }
        out[2 * k] = wx;
        out[2 * k + 1] = wy;
    }
}

}  // namespace engine
