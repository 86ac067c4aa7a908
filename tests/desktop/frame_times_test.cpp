/*
 * Feeds JSON lines of frame costs to summarizeFrameTimes and checks the figures per scene. A
 * frame's cost is the sum of its build, update and draw times, and scenes are listed in the order
 * they first appear.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "desktop/frame_times.h"

using namespace cakeparty;

TEST(FrameTimes, SummaryGivesEachSceneItsMedianP95AndMaxInOrderOfAppearance) {
    std::stringstream in;
    // Twenty frames of the main screen costing 1..20 ms, then two of the batter scene.
    for (int i = 1; i <= 20; ++i)
        in << R"({"t":)" << i << R"(,"name":"MainScreen","build":0,"update":)" << i - 0.5 << R"(,"draw":0.5})" << '\n';
    in << R"({"t":21,"name":"CakeMaker_View","build":30,"update":1,"draw":2})" << '\n'
       << "not json\n"
       << R"({"t":22,"name":"CakeMaker_View","build":0,"update":1,"draw":1})" << '\n'
       << R"({"t":23,"build":1})" << '\n';
    size_t skipped = 0;
    const auto stats = summarizeFrameTimes(in, &skipped);
    // The two skipped lines are the one that is not JSON and the one without a name.
    EXPECT_EQ(skipped, 2u);
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0].name, "MainScreen");
    EXPECT_EQ(stats[0].frames, 20u);
    EXPECT_DOUBLE_EQ(stats[0].median, 10);
    // The costs are 1 to 20, since i - 0.5 and 0.5 add up to i. The 95th percentile is the 19th of
    // 20 sorted values, and the median the 10th, with no averaging of 10 and 11.
    EXPECT_DOUBLE_EQ(stats[0].p95, 19);
    EXPECT_DOUBLE_EQ(stats[0].max, 20);
    EXPECT_EQ(stats[1].name, "CakeMaker_View");
    // The first frame costs 30 + 1 + 2 = 33, the second only 2.
    EXPECT_DOUBLE_EQ(stats[1].max, 33);
    EXPECT_DOUBLE_EQ(stats[1].maxBuild, 30);
    EXPECT_DOUBLE_EQ(stats[1].maxDraw, 2);
}
