// Plays animations on numbered tracks. Each track has a current entry and a
// queue; higher tracks are applied after lower ones, so their keyed
// properties win. Animations switch at once (no cross-fading).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/fx/skeleton/skeleton.h"
#include "engine/fx/skeleton/skeleton_data.h"

namespace engine {

/// One animation on a track. Pointers stay valid until the entry leaves its
/// track (replaced, finished into a queued one, or cleared).
struct TrackEntry {
    const SkeletonAnimation* animation = nullptr;
    int track = 0;
    bool loop = false;
    /// While queued: seconds after the previous entry started at which this one takes over.
    /// While current: seconds still to wait before the time starts running.
    float delay = 0;
    /// Seconds this entry has been playing.
    float trackTime = 0;
    /// The track time up to which its events have been fired; below 0 before the first.
    float eventTime = -1;

    /// Time within the animation: wraps when looping, holds at the end otherwise.
    float animationTime() const;
    /// True once a non-looping entry has reached its end (it keeps showing its last pose).
    bool isComplete() const;
};

class AnimationState {
public:
    /// `data` must outlive the state.
    explicit AnimationState(const SkeletonData& data) : data_(&data) {}

    /// Plays `name` on `track` now, dropping what the track held; null (and a diagnostic) if unknown.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    /// Queues `name` after the track's last entry. delay > 0: seconds after that entry starts;
    /// delay <= 0: at its end plus delay. On an empty track it plays at once (after delay, if > 0).
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    /// Empties every track; the skeleton keeps its current pose.
    void clearTracks();
    /// Empties one track; the skeleton keeps its current pose.
    void clearTrack(int track);
    /// The entry playing on `track`, or null.
    TrackEntry* getCurrent(int track);
    /// Multiplies the dt of update(); 1 by default.
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    /// Called with each event key the tracks pass, in order, after they have moved.
    using EventListener = std::function<void(const TrackEntry&, const SkeletonEvent&)>;
    void setEventListener(EventListener listener) { listener_ = std::move(listener); }

    /// Advances every track by dt seconds, moving on to queued entries as they come due, and
    /// fires the events passed on the way.
    void update(float dt);
    /// Poses the skeleton's bones and slots (local poses only; call updateWorldTransform after).
    void apply(Skeleton& skeleton);

private:
    struct Track {
        std::unique_ptr<TrackEntry> current;
        std::deque<std::unique_ptr<TrackEntry>> queue;
    };
    Track& trackAt(int track);
    const SkeletonAnimation* lookup(const std::string& name, const char* what) const;
    void retire(std::unique_ptr<TrackEntry> entry);

    const SkeletonData* data_;
    std::vector<Track> tracks_;
    /// Animations that left a track since the last apply: what they keyed returns to setup.
    std::vector<const SkeletonAnimation*> retired_;
    float timeScale_ = 1;
    EventListener listener_;
};

}  // namespace engine
