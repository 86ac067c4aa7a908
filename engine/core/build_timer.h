// Wall time spent building scenes, so a frame's cost can be split into building, update
// and draw. Nested builds count once.
#pragma once

namespace engine {

class SceneBuildTimer {
public:
    SceneBuildTimer();
    ~SceneBuildTimer();
    SceneBuildTimer(const SceneBuildTimer&) = delete;
    SceneBuildTimer& operator=(const SceneBuildTimer&) = delete;

    /// Seconds spent inside outermost timers since the last call; resets the count.
    static double takeSeconds();

private:
    double start_ = 0;
};

}  // namespace engine
