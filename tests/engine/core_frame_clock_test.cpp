// The fixed frame step: wall time becomes whole frames of one interval, a stall is caught
// up in such frames up to a quarter second, and what lies beyond is dropped.
#include <gtest/gtest.h>

#include "engine/core/frame_clock.h"

namespace {

constexpr double kFrame = 1.0 / 60;

TEST(FrameClockTest, WallTimeBecomesWholeFramesAndCarriesTheRest) {
    struct Case {
        double elapsed;
        int due;
    };
    // One clock fed in turn: a frame's worth, less than a frame (owed), the rest of it,
    // a quarter-second stall, a long stall (clamped to a quarter second), nothing, a negative.
    constexpr Case kCases[] = {{kFrame, 1}, {kFrame / 2, 0}, {kFrame / 2, 1}, {0.25, 15},
                               {3.0, 15},   {0, 0},          {-1.0, 0}};
    engine::FrameClock clock(kFrame);
    for (const Case& c : kCases) EXPECT_EQ(clock.advance(c.elapsed), c.due) << "after " << c.elapsed << " s";
    EXPECT_DOUBLE_EQ(clock.interval(), kFrame);
    EXPECT_LT(clock.lag(), kFrame);
}

}  // namespace
