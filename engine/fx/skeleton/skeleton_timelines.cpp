// Timelines applied to a skeleton: bones, slot colours and attachments, deform, draw order
// and constraints.
#include "engine/fx/skeleton/skeleton_timelines.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Writes an animation's values at a time t into a skeleton's bones, slots, constraint poses and
// draw order, puts the same things back to setup, and lists the events passed between two times.
// applyAnimation takes the timelines kind by kind, using the setup value before a timeline's first
// key and the keyed one from then on. resetKeyed walks the same lists without a time and shares
// the setup helpers. What an animation doesn't key keeps its current value. Bones are changed in
// their local pose only, so world transforms have to be worked out afterwards.
float& boneProperty(Bone& b, BoneProperty p) {
    switch (p) {
        case BoneProperty::Rotate: return b.rotation;
        case BoneProperty::X: return b.x;
        case BoneProperty::Y: return b.y;
        case BoneProperty::ScaleX: return b.scaleX;
        case BoneProperty::ScaleY: return b.scaleY;
        case BoneProperty::ShearX: return b.shearX;
        case BoneProperty::ShearY: return b.shearY;
    }
    return b.rotation;
}

float setupProperty(const BoneData& d, BoneProperty p) {
    switch (p) {
        case BoneProperty::Rotate: return d.rotation;
        case BoneProperty::X: return d.x;
        case BoneProperty::Y: return d.y;
        case BoneProperty::ScaleX: return d.scaleX;
        case BoneProperty::ScaleY: return d.scaleY;
        case BoneProperty::ShearX: return d.shearX;
        case BoneProperty::ShearY: return d.shearY;
    }
    return 0;
}

// The reference points into whichever of the two colours owns the channel, so callers pass local
// copies, write through it and then hand both colours back to the slot.
float& channel(SkeletonColor& c, SkeletonColor& dark, ColorChannel ch) {
    switch (ch) {
        case ColorChannel::R: return c.r;
        case ColorChannel::G: return c.g;
        case ColorChannel::B: return c.b;
        case ColorChannel::A: return c.a;
        case ColorChannel::DR: return dark.r;
        case ColorChannel::DG: return dark.g;
        case ColorChannel::DB: return dark.b;
    }
    return c.a;
}

// The index of the last key at or before t (t at or after the first key).
size_t keyAt(const std::vector<float>& times, float t) {
    // upper_bound finds the first key later than t, and the one before it is in force: with times
    // 0, 1, 2, t = 1 gives 2 - 1 = 1 and t = 5 gives 3 - 1 = 2. For t before the first key, 0 - 1
    // would wrap to a huge index, so callers handle that case first.
    return size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
}

// Restores just the fields the timeline's property covers: a path's position, spacing and mixes
// have separate timelines, and resetting one must not wipe what another has set. The same index
// picks the constraint in the loaded data and in the poses.
void setupConstraint(const ConstraintTimeline& tl, Skeleton& sk) {
    const SkeletonData& d = sk.getData();
    const size_t i = size_t(tl.constraint);
    switch (tl.property) {
        case ConstraintTimeline::IkMix: {
            const IkData& c = d.ik[i];
            sk.getIkPoses()[i] = {c.mix, c.softness, c.bendDirection, c.compress, c.stretch};
            break;
        }
        case ConstraintTimeline::TransformMix: {
            const TransformData& c = d.transforms[i];
            sk.getTransformPoses()[i] = {c.mixRotate, c.mixX, c.mixY, c.mixScaleX, c.mixScaleY, c.mixShearY};
            break;
        }
        case ConstraintTimeline::PathPosition: sk.getPathPoses()[i].position = d.paths[i].position; break;
        case ConstraintTimeline::PathSpacing: sk.getPathPoses()[i].spacing = d.paths[i].spacing; break;
        case ConstraintTimeline::PathMix: {
            PathPose& p = sk.getPathPoses()[i];
            p.mixRotate = d.paths[i].mixRotate, p.mixX = d.paths[i].mixX, p.mixY = d.paths[i].mixY;
            break;
        }
    }
}

void applyConstraint(const ConstraintTimeline& tl, float t, Skeleton& sk) {
    if (t < tl.keys.times.front()) return setupConstraint(tl, sk);
    float v[6];
    tl.keys.evaluate(t, v);
    const size_t i = size_t(tl.constraint);
    switch (tl.property) {
        case ConstraintTimeline::IkMix: {
            const size_t k = keyAt(tl.keys.times, t);
            // Mix and softness come from the evaluated keys, with softness held at 0 or above. The
            // bend direction and the two flags are not interpolated; they step, keeping the value
            // of the key at or before t.
            sk.getIkPoses()[i] = {v[0], std::max(0.f, v[1]), tl.bend[k], tl.compress[k] != 0, tl.stretch[k] != 0};
            break;
        }
        case ConstraintTimeline::TransformMix: sk.getTransformPoses()[i] = {v[0], v[1], v[2], v[3], v[4], v[5]}; break;
        case ConstraintTimeline::PathPosition: sk.getPathPoses()[i].position = v[0]; break;
        case ConstraintTimeline::PathSpacing: sk.getPathPoses()[i].spacing = v[0]; break;
        case ConstraintTimeline::PathMix: {
            PathPose& p = sk.getPathPoses()[i];
            p.mixRotate = v[0], p.mixX = v[1], p.mixY = v[2];
            break;
        }
    }
}

void setupDrawOrder(Skeleton& sk) {
    std::vector<int>& order = sk.getDrawOrder();
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
}

/// Bone values: rotation, translation and shear add to the setup pose; scale multiplies it.
float boneValue(const BoneData& d, BoneProperty p, float v) {
    // A setup rotation of 30 with a key of 15 gives 45; a setup scale of 2 with a key of 1.5 gives
    // 3. A key that changes nothing is therefore 0 for the sums but 1 for scale.
    switch (p) {
        case BoneProperty::ScaleX:
        case BoneProperty::ScaleY: return setupProperty(d, p) * v;
        default: return setupProperty(d, p) + v;
    }
}

}  // namespace

// Bone values are built from the setup data and t, not from the current pose, so repeated calls
// don't accumulate. Nothing is mixed: where two animations key the same bone property, the one
// applied later wins. Except for the draw order, a timeline must have at least one key, because
// front() is read unchecked.
void applyAnimation(const SkeletonAnimation& anim, float t, Skeleton& sk) {
    auto& bones = sk.getBones();
    auto& slots = sk.getSlots();
    float v[8];
    for (const BoneTimeline& tl : anim.bones) {
        Bone& b = bones[static_cast<size_t>(tl.bone)];
        const BoneData& d = b.getData();
        if (t < tl.keys.times.front()) {  // before the first key: the setup pose
            for (BoneProperty p : tl.properties) boneProperty(b, p) = setupProperty(d, p);
            continue;
        }
        tl.keys.evaluate(t, v);
        for (size_t i = 0; i < tl.properties.size(); ++i)
            boneProperty(b, tl.properties[i]) = boneValue(d, tl.properties[i], v[i]);
    }
    for (const ColorTimeline& tl : anim.colors) {
        Slot& s = slots[static_cast<size_t>(tl.slot)];
        SkeletonColor c = s.getColor(), dark = s.getDarkColor();
        if (t < tl.keys.times.front()) {
            SkeletonColor setup = s.getData().color, setupDark = s.getData().dark;
            for (ColorChannel ch : tl.channels) channel(c, dark, ch) = channel(setup, setupDark, ch);
        } else {
            tl.keys.evaluate(t, v);
            for (size_t i = 0; i < tl.channels.size(); ++i) channel(c, dark, tl.channels[i]) = std::clamp(v[i], 0.f, 1.f);
        }
        s.setColor(c);
        s.setDarkColor(dark);
    }
    // This loop must run before the deform and sequence loops, which test what the slot shows now;
    // after them, they would be testing the previous attachment.
    for (const AttachmentTimeline& tl : anim.attachments) {
        Slot& s = slots[static_cast<size_t>(tl.slot)];
        if (t < tl.times.front()) {
            s.setAttachment(s.getData().attachment);
            continue;
        }
        const size_t i = static_cast<size_t>(std::upper_bound(tl.times.begin(), tl.times.end(), t) - tl.times.begin()) - 1;
        s.setAttachment(tl.names[i].value_or(std::string()));
    }
    for (const InheritTimeline& tl : anim.inherits) {
        Bone& b = bones[static_cast<size_t>(tl.bone)];
        b.inherit = t < tl.times.front() ? b.getData().inherit : tl.modes[keyAt(tl.times, t)];
    }
    for (const DeformTimeline& tl : anim.deforms) {
        Slot& s = slots[static_cast<size_t>(tl.slot)];
        const AttachmentData* shown = sk.getAttachment(static_cast<size_t>(tl.slot));
        // The match is on timelineSource, not on the attachment itself, so different attachments
        // naming the same source can share one deform timeline. On a mismatch the slot's deform is
        // left alone.
        if (!shown || shown->timelineSource != tl.attachment) continue;
        if (t < tl.times.front()) s.deform.clear();
        else tl.evaluate(t, s.deform);
    }
    for (const SequenceTimeline& tl : anim.sequences) {
        Slot& s = slots[static_cast<size_t>(tl.slot)];
        if (sk.getAttachment(static_cast<size_t>(tl.slot)) != tl.attachment) continue;
        // An index of -1 means no keyed frame, the same value resetKeyed puts back.
        s.sequenceIndex = t < tl.times.front() ? -1 : tl.frameAt(t);
    }
    for (const ConstraintTimeline& tl : anim.constraints) applyConstraint(tl, t, sk);
    if (const DrawOrderTimeline& tl = anim.drawOrder; !tl.times.empty()) {
        const auto* moves = t < tl.times.front() ? nullptr : &tl.offsets[keyAt(tl.times, t)];
        std::vector<int>& order = sk.getDrawOrder();
        // A key without moves stands for the setup order, and a failed drawOrderFrom falls back to
        // it too, so the order doesn't stay at what an earlier key left.
        if (!moves || moves->empty() || !drawOrderFrom(*moves, int(order.size()), order)) setupDrawOrder(sk);
    }
}

/// Puts what the animation keys back to the setup pose.
void resetKeyed(const SkeletonAnimation& anim, Skeleton& sk) {
    auto& bones = sk.getBones();
    auto& slots = sk.getSlots();
    for (const BoneTimeline& tl : anim.bones) {
        Bone& b = bones[static_cast<size_t>(tl.bone)];
        for (BoneProperty p : tl.properties) boneProperty(b, p) = setupProperty(b.getData(), p);
    }
    for (const ColorTimeline& tl : anim.colors) {
        Slot& s = slots[static_cast<size_t>(tl.slot)];
        SkeletonColor c = s.getColor(), dark = s.getDarkColor(), setup = s.getData().color, setupDark = s.getData().dark;
        for (ColorChannel ch : tl.channels) channel(c, dark, ch) = channel(setup, setupDark, ch);
        s.setColor(c);
        s.setDarkColor(dark);
    }
    for (const AttachmentTimeline& tl : anim.attachments) {
        Slot& s = slots[static_cast<size_t>(tl.slot)];
        s.setAttachment(s.getData().attachment);
    }
    for (const InheritTimeline& tl : anim.inherits) {
        Bone& b = bones[static_cast<size_t>(tl.bone)];
        b.inherit = b.getData().inherit;
    }
    // Cleared whatever attachment the slot shows now, since it may have changed after the deform
    // was applied.
    for (const DeformTimeline& tl : anim.deforms) slots[static_cast<size_t>(tl.slot)].deform.clear();
    for (const SequenceTimeline& tl : anim.sequences) slots[static_cast<size_t>(tl.slot)].sequenceIndex = -1;
    for (const ConstraintTimeline& tl : anim.constraints) setupConstraint(tl, sk);
    if (!anim.drawOrder.times.empty()) setupDrawOrder(sk);
}

// Appends to out without clearing it; the pointers lead into anim.events and last only as long as
// that list. The start is exclusive and the end inclusive, so back-to-back calls don't report an
// event twice. To get events at time 0 on the first call, from must be negative.
void firedEvents(const SkeletonAnimation& anim, float from, float to, bool loop, std::vector<const SkeletonEvent*>& out) {
    const float d = anim.duration;
    if (anim.events.empty() || !(to > from)) return;
    auto window = [&](float lo, float hi, bool fromStart) {
        for (const SkeletonEvent& e : anim.events)
            if ((e.time > lo || (fromStart && e.time >= lo)) && e.time <= hi) out.push_back(&e);
    };
    // A looping animation without a duration also comes here, which avoids dividing by zero below.
    // Capping the end at the duration means nothing more fires once from has reached it.
    if (!loop || d <= 0) {
        window(from, std::min(to, std::max(d, 0.f)), from < 0);
        return;
    }
    // Each cycle the time passed through, at most the last two in full.
    const float c0 = from < 0 ? 0 : std::floor(from / d), c1 = std::floor(to / d);
    // With d = 1, from = 0.5 and to = 5.25, c runs from 3 to 5: cycles 3 and 4 in full, then 5 up
    // to 0.25. A long frame thus can't flood the listener with many repeats.
    for (float c = std::max(c0, c1 - 2); c <= c1; ++c) {
        const bool first = c == c0;
        // Only the cycle holding from starts part-way and exclusively; later ones start at 0
        // inclusive, so events at time 0 fire on each wrap. With d = 1, from = 0.8 and to = 1.3,
        // the windows are 0.8 to 1, then 0 to 0.3.
        window(first && from >= 0 ? from - c * d : 0, std::min(d, to - c * d), !first || from < 0);
    }
}

}  // namespace engine
