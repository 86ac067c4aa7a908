// The one touch the game sees: world locations in points, origin bottom-left.
#pragma once

#include "engine/core/geometry.h"

namespace engine {

class Touch {
public:
    /// Where the touch is now, in world points.
    Vec2 getLocation() const { return location_; }
    /// Where it was at the previous event.
    Vec2 getPreviousLocation() const { return previous_; }
    /// Where it went down.
    Vec2 getStartLocation() const { return start_; }
    /// Movement since the previous event.
    Vec2 getDelta() const { return location_ - previous_; }
    /// The location in view points (origin top-left, y down) on the design canvas.
    Vec2 getLocationInView() const;
    int getID() const { return 0; }

    /// Internal: the dispatcher moves the touch.
    void begin(Vec2 p) { location_ = previous_ = start_ = p; }
    void moveTo(Vec2 p) { previous_ = location_; location_ = p; }

private:
    Vec2 location_, previous_, start_;
};

/// Passed to listener callbacks; a callback may stop the event going to later listeners.
class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

}  // namespace engine
