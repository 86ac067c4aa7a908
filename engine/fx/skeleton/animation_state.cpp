/*
 * Moves animation tracks through time and writes their poses to a skeleton. setAnimation and
 * addAnimation fill a track's current entry and queue, update advances the clocks, promotes
 * entries that have come due and fires events, and apply poses the skeleton from the current
 * entries. Animations that are replaced collect in retired_, so that the next apply can undo what
 * they keyed before the remaining tracks write. update itself touches no bone, so a new pose needs
 * update, then apply, then the skeleton's world transform pass.
 */
#include "engine/fx/skeleton/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/fx/skeleton/skeleton_timelines.h"
#include "engine/io/diagnostics.h"

namespace engine {

namespace {

// Track numbers come from game code; keep a wild one from allocating the world.
constexpr int kMaxTracks = 64;

}  // namespace

// With a duration of 2 and a track time of 5, a loop gives 1 and a one-shot holds at 2. A missing
// animation or zero duration gives 0, which also keeps fmod from dividing by zero.
float TrackEntry::animationTime() const {
    const float d = animation ? animation->duration : 0;
    if (d <= 0) return 0;
    if (loop) return std::fmod(trackTime, d);
    return std::min(trackTime, d);
}

bool TrackEntry::isComplete() const { return !loop && animation && trackTime >= animation->duration; }

// Grows the list on demand; callers check the range first. Growing may move the Track objects, so
// a Track reference must not be kept across calls, while the entries are separate heap objects and
// stay put.
AnimationState::Track& AnimationState::trackAt(int track) {
    if (static_cast<size_t>(track) >= tracks_.size()) tracks_.resize(static_cast<size_t>(track) + 1);
    return tracks_[static_cast<size_t>(track)];
}

const SkeletonAnimation* AnimationState::lookup(const std::string& name, const char* what) const {
    const SkeletonAnimation* a = data_->findAnimation(name);
    if (!a) diag::report(std::string("skeleton ") + what, "no animation named \"" + name + "\"");
    return a;
}

// Takes ownership, so the entry dies here and pointers to it dangle; only its animation is
// remembered, once however many tracks dropped it.
void AnimationState::retire(std::unique_ptr<TrackEntry> entry) {
    if (entry && entry->animation && std::find(retired_.begin(), retired_.end(), entry->animation) == retired_.end())
        retired_.push_back(entry->animation);
}

TrackEntry* AnimationState::setAnimation(int track, const std::string& name, bool loop) {
    if (track < 0 || track >= kMaxTracks) {
        diag::report("skeleton setAnimation", "track " + std::to_string(track) + " out of range");
        return nullptr;
    }
    // The name is resolved before the track is touched, so a failed call leaves it playing as
    // before.
    const SkeletonAnimation* anim = lookup(name, "setAnimation");
    if (!anim) return nullptr;
    Track& t = trackAt(track);
    retire(std::move(t.current));
    t.queue.clear();
    // eventTime keeps its default of -1, below the first possible key, so that an event at time 0
    // still counts as not yet passed.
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
    if (!std::isfinite(delay)) delay = 0;
    Track& t = trackAt(track);
    if (!t.current) {
        t.current = std::make_unique<TrackEntry>(TrackEntry{anim, track, loop, std::max(delay, 0.f), 0});
        return t.current.get();
    }
    // The new delay is measured on the clock of the entry just before it, which is the current one
    // only when the queue is empty.
    const TrackEntry& last = t.queue.empty() ? *t.current : *t.queue.back();
    if (delay <= 0) {
        // At the end of the last entry: for a loop, the end of the cycle it is in;
        // for a finished one-shot, now.
        const float d = last.animation->duration;
        // A looping 2 s entry at track time 5 gives 2 * (1 + 2) = 6, so a delay of -0.5 becomes
        // 5.5. A 2 s one-shot already at 3 gives 3, so the new entry takes over at the next
        // update.
        float end = d;
        if (last.loop && d > 0) end = d * (1 + std::floor(last.trackTime / d));
        else end = std::max(d, last.trackTime);
        delay = std::max(0.f, end + delay);
    }
    t.queue.push_back(std::make_unique<TrackEntry>(TrackEntry{anim, track, loop, delay, 0}));
    return t.queue.back().get();
}

// Bypasses retire, so the next apply resets nothing on behalf of these entries.
void AnimationState::clearTracks() { tracks_.clear(); }

void AnimationState::clearTrack(int track) {
    if (track >= 0 && static_cast<size_t>(track) < tracks_.size()) tracks_[static_cast<size_t>(track)] = Track{};
}

TrackEntry* AnimationState::getCurrent(int track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(track)].current.get();
}

void AnimationState::update(float dt) {
    if (!std::isfinite(dt) || dt < 0) return;
    dt *= timeScale_;
    // Events are gathered first: a listener may set or clear the tracks.
    struct Fired {
        // A copy, because the listener may destroy the real entry before this event is delivered.
        TrackEntry entry;
        const SkeletonEvent* event;
    };
    std::vector<Fired> fired;
    std::vector<const SkeletonEvent*> passed;
    // Time passed is noted with or without a listener, so one set later hears only what follows.
    auto gather = [&](TrackEntry& e, float to) {
        if (listener_ && e.animation) {
            passed.clear();
            firedEvents(*e.animation, e.eventTime, to, e.loop, passed);
            for (const SkeletonEvent* ev : passed) fired.push_back({e, ev});
        }
        e.eventTime = to;
    };
    for (Track& t : tracks_) {
        if (!t.current) continue;
        float step = dt;
        if (t.current->delay > 0) {
            t.current->delay -= step;
            if (t.current->delay > 0) continue;
            // The overshoot becomes playing time: a delay of 0.5 and a step of 0.7 start the entry
            // at 0.2.
            step = -t.current->delay;
            t.current->delay = 0;
        }
        t.current->trackTime += step;
        // Move on through every queued entry that has come due, carrying the time left over.
        while (!t.queue.empty() && t.current->trackTime >= t.queue.front()->delay) {
            std::unique_ptr<TrackEntry> next = std::move(t.queue.front());
            t.queue.pop_front();
            // The old entry's events are gathered only up to the handover, and before retire
            // destroys it. next->delay must still hold the handover time here and in the next
            // line; it is zeroed afterwards because on a current entry it means waiting.
            gather(*t.current, next->delay);
            next->trackTime = t.current->trackTime - next->delay;
            next->delay = 0;
            retire(std::move(t.current));
            t.current = std::move(next);
        }
        gather(*t.current, t.current->trackTime);
    }
    if (!listener_) return;
    const EventListener listener = listener_;  // the listener may replace itself
    for (const Fired& f : fired) listener(f.entry, *f.event);
}

void AnimationState::apply(Skeleton& skeleton) {
    if (&skeleton.getData() != data_) return;
    // Resets come before the tracks are applied, so a property that a playing animation also keys
    // gets its animated value back in the same call.
    for (const SkeletonAnimation* a : retired_) resetKeyed(*a, skeleton);
    retired_.clear();
    for (Track& t : tracks_) {
        if (!t.current || t.current->delay > 0) continue;
        applyAnimation(*t.current->animation, t.current->animationTime(), skeleton);
    }
}

}  // namespace engine
