/*
 * Turns named animations into skeleton poses in two steps: update() moves time forward on each
 * track and hands over to queued entries, then apply() writes the values for that time into bones
 * and slots. Bone values are worked out from the setup pose, not from the last frame, so repeated
 * calls do not pile up. An entry that is replaced or handed over from leaves its animation on a
 * retired list, and the next apply() undoes what it keyed before the current entries write theirs.
 * Clearing a track bypasses that list, which is why the pose stays.
 */
#include "engine/fx/skeleton/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/io/diagnostics.h"

namespace engine {

namespace {

// Track numbers come from game code; keep a wild one from allocating the world.
constexpr int kMaxTracks = 64;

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
    // Reached only by a value outside the cases above; a reference must still refer to something.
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

// Returns a reference into `c`, so the same helper reads from the setup colour and writes to the
// working copy.
float& channel(SkeletonColor& c, ColorChannel ch) {
    switch (ch) {
        case ColorChannel::R: return c.r;
        case ColorChannel::G: return c.g;
        case ColorChannel::B: return c.b;
        case ColorChannel::A: return c.a;
    }
    return c.a;
}

/// Bone values: rotation, translation and shear add to the setup pose; scale multiplies it.
float boneValue(const BoneData& d, BoneProperty p, float v) {
    // Setup scale 2 with key 1.5 gives 3; setup rotation 30 with key 10 gives 40.
    switch (p) {
        case BoneProperty::ScaleX:
        case BoneProperty::ScaleY: return setupProperty(d, p) * v;
        default: return setupProperty(d, p) + v;
    }
}

// Writes only what the animation keys, so other properties keep what a lower track or the game
// set. Timelines need at least one key, and `v` has room for four values, so no timeline may carry
// more than four properties or channels.
void applyAnimation(const SkeletonAnimation& anim, float t, Skeleton& sk) {
    auto& bones = sk.getBones();
    auto& slots = sk.getSlots();
    float v[4];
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
        // Edits a copy of the current colour, so channels without keys go back unchanged.
        SkeletonColor c = s.getColor();
        if (t < tl.keys.times.front()) {
            SkeletonColor setup = s.getData().color;
            for (ColorChannel ch : tl.channels) channel(c, ch) = channel(setup, ch);
        } else {
            tl.keys.evaluate(t, v);
            for (size_t i = 0; i < tl.channels.size(); ++i) channel(c, tl.channels[i]) = std::clamp(v[i], 0.f, 1.f);
        }
        s.setColor(c);
    }
    for (const AttachmentTimeline& tl : anim.attachments) {
        Slot& s = slots[static_cast<size_t>(tl.slot)];
        if (t < tl.times.front()) {
            s.setAttachment(s.getData().attachment);
            continue;
        }
        // The last key at or before t: with times 0, 0.5, 1 and t = 0.5, upper_bound gives index
        // 2, less one is 1. The check above ensures the subtraction cannot go below zero.
        const size_t i = static_cast<size_t>(std::upper_bound(tl.times.begin(), tl.times.end(), t) - tl.times.begin()) - 1;
        // A key without a name hides the attachment, since an empty name means none.
        s.setAttachment(tl.names[i].value_or(std::string()));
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
        SkeletonColor c = s.getColor(), setup = s.getData().color;
        for (ColorChannel ch : tl.channels) channel(c, ch) = channel(setup, ch);
        s.setColor(c);
    }
    for (const AttachmentTimeline& tl : anim.attachments) {
        Slot& s = slots[static_cast<size_t>(tl.slot)];
        s.setAttachment(s.getData().attachment);
    }
}

}  // namespace

float TrackEntry::animationTime() const {
    const float d = animation ? animation->duration : 0;
    // Also keeps fmod from dividing by zero, which would give NaN.
    if (d <= 0) return 0;
    // With a duration of 2 and a trackTime of 5, a loop shows time 1 and a one-shot holds at 2.
    if (loop) return std::fmod(trackTime, d);
    return std::min(trackTime, d);
}

bool TrackEntry::isComplete() const { return !loop && animation && trackTime >= animation->duration; }

AnimationState::Track& AnimationState::trackAt(int track) {
    // Growing may move the Track objects, so a Track& must not be kept across calls; entries live
    // on the heap and stay where they are.
    if (static_cast<size_t>(track) >= tracks_.size()) tracks_.resize(static_cast<size_t>(track) + 1);
    return tracks_[static_cast<size_t>(track)];
}

const SkeletonAnimation* AnimationState::lookup(const std::string& name, const char* what) const {
    const SkeletonAnimation* a = data_->findAnimation(name);
    if (!a) diag::report(std::string("skeleton ") + what, "no animation named \"" + name + "\"");
    return a;
}

// Takes the entry over and destroys it on return, keeping only the animation pointer, listed once
// however many entries used it.
void AnimationState::retire(std::unique_ptr<TrackEntry> entry) {
    if (entry && entry->animation && std::find(retired_.begin(), retired_.end(), entry->animation) == retired_.end())
        retired_.push_back(entry->animation);
}

TrackEntry* AnimationState::setAnimation(int track, const std::string& name, bool loop) {
    if (track < 0 || track >= kMaxTracks) {
        diag::report("skeleton setAnimation", "track " + std::to_string(track) + " out of range");
        return nullptr;
    }
    // Looked up before the track is touched, so an unknown name leaves the current animation
    // playing.
    const SkeletonAnimation* anim = lookup(name, "setAnimation");
    if (!anim) return nullptr;
    Track& t = trackAt(track);
    retire(std::move(t.current));
    // Queued entries never posed the skeleton, so they are dropped without being retired.
    t.queue.clear();
    t.current = std::make_unique<TrackEntry>(TrackEntry{anim, track, loop, 0, 0});
    return t.current.get();
}

TrackEntry* AnimationState::addAnimation(int track, const std::string& name, bool loop, float delay) {
    if (track < 0 || track >= kMaxTracks) {
        diag::report("skeleton addAnimation", "track " + std::to_string(track) + " out of range");
        return nullptr;
    }
    const SkeletonAnimation* anim = lookup(name, "addAnimation");
    if (!anim) return nullptr;
    // A NaN or infinite delay would never come due and would block everything queued behind it.
    if (!std::isfinite(delay)) delay = 0;
    Track& t = trackAt(track);
    if (!t.current) {
        // Nothing precedes this entry, so a negative delay has no end to count back from and
        // becomes 0.
        t.current = std::make_unique<TrackEntry>(TrackEntry{anim, track, loop, std::max(delay, 0.f), 0});
        return t.current.get();
    }
    const TrackEntry& last = t.queue.empty() ? *t.current : *t.queue.back();
    if (delay <= 0) {
        // At the end of the last entry: for a loop, the end of the cycle it is in;
        // for a finished one-shot, now.
        const float d = last.animation->duration;
        // Looping with d = 2 and trackTime 5, the current cycle ends at 2 * (1 + 2) = 6, so a
        // delay of -0.5 becomes 5.5. An entry still in the queue has trackTime 0, so its end is
        // simply d.
        float end = d;
        if (last.loop && d > 0) end = d * (1 + std::floor(last.trackTime / d));
        else end = std::max(d, last.trackTime);
        delay = std::max(0.f, end + delay);
    }
    t.queue.push_back(std::make_unique<TrackEntry>(TrackEntry{anim, track, loop, delay, 0}));
    return t.queue.back().get();
}

// Destroys the entries, so pointers from getCurrent() or setAnimation() dangle afterwards.
// Animations retired earlier stay listed and are still reset by the next apply().
void AnimationState::clearTracks() { tracks_.clear(); }

void AnimationState::clearTrack(int track) {
    // Swaps in an empty track instead of erasing it, so the higher tracks keep their numbers.
    if (track >= 0 && static_cast<size_t>(track) < tracks_.size()) tracks_[static_cast<size_t>(track)] = Track{};
}

TrackEntry* AnimationState::getCurrent(int track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(track)].current.get();
}

void AnimationState::update(float dt) {
    if (!std::isfinite(dt) || dt < 0) return;
    dt *= timeScale_;
    for (Track& t : tracks_) {
        if (!t.current) continue;
        float step = dt;
        if (t.current->delay > 0) {
            t.current->delay -= step;
            if (t.current->delay > 0) continue;
            // Time beyond the wait counts as playing: a delay of 0.3 and a step of 0.5 leave 0.2.
            step = -t.current->delay;
            t.current->delay = 0;
        }
        t.current->trackTime += step;
        // Move on through every queued entry that has come due, carrying the time left over.
        while (!t.queue.empty() && t.current->trackTime >= t.queue.front()->delay) {
            std::unique_ptr<TrackEntry> next = std::move(t.queue.front());
            t.queue.pop_front();
            next->trackTime = t.current->trackTime - next->delay;
            // Once current, a delay means time still to wait, so it must be cleared or the entry
            // would be held back again.
            next->delay = 0;
            retire(std::move(t.current));
            t.current = std::move(next);
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) {
    // Timelines address bones and slots by index, which fits only skeletons built from this same
    // data object.
    if (&skeleton.getData() != data_) return;
    // Must come before the tracks are applied, or the reset would wipe out values the current
    // animations share with the retired ones.
    for (const SkeletonAnimation* a : retired_) resetKeyed(*a, skeleton);
    retired_.clear();
    for (Track& t : tracks_) {
        // An entry still waiting out its delay does not touch the pose.
        if (!t.current || t.current->delay > 0) continue;
        applyAnimation(*t.current->animation, t.current->animationTime(), skeleton);
    }
}

}  // namespace engine
