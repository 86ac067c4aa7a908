// The portrait game's place in outputs of every shape.
#include <gtest/gtest.h>

#include "engine/platform/view_fit.h"

using namespace engine;

namespace {
constexpr Size kDesign{768, 1024};
}

TEST(ViewFitTest, ALandscapeDeviceLaysOutAsThePortraitFrameInsideIt) {
    struct Case {
        Size device, layout;
    };
    for (const Case c : {Case{{1024, 768}, {576, 768}}, Case{{1920, 1080}, {810, 1080}}, Case{{3840, 2160}, {1620, 2160}},
                         Case{{768, 1024}, {768, 1024}}, Case{{800, 1216}, {800, 1216}}, Case{{0, 0}, {0, 0}}})
        EXPECT_EQ(layoutFrame(c.device, kDesign), c.layout) << c.device.width << "x" << c.device.height;
}

TEST(ViewFitTest, ATallerLayoutIsStretchedAsTheDesignFitsItDrawnAtTheLargerScale) {
    // Launched on a tall phone frame, later shown in a square window: the tall shape is kept.
    const ViewFit f = fitView(kDesign, {800, 1216}, 1000, 1000);
    EXPECT_EQ(f.h, 1000);
    EXPECT_EQ(f.w, 658);
    EXPECT_EQ(f.x, (1000 - 658) / 2);
    EXPECT_FLOAT_EQ(f.scale, 1000.f / 1024);  // only ever shrunk on the way to the screen
    // Points map through the stretch and back.
    for (const Vec2 p : {Vec2{0, 0}, Vec2{384, 512}, Vec2{700, 1000}}) {
        const Vec2 o = designToOutput(f, kDesign, p);
        const FitPoint back = outputToDesign(f, kDesign, o.x, o.y);
        EXPECT_NEAR(back.point.x, p.x, 1e-3);
        EXPECT_NEAR(back.point.y, p.y, 1e-3);
    }
    EXPECT_TRUE(outputToDesign(f, kDesign, 10, 500).onBar);
    EXPECT_TRUE(outputToDesign(f, kDesign, 999, 500).onBar);
}

TEST(ViewFitTest, AnEmptyOutputOrDesignGivesAnEmptyFitWhereEveryPointIsOff) {
    for (const ViewFit f : {fitView(kDesign, 0, 768), fitView(kDesign, 768, -1), fitView({0, 0}, 768, 1024)}) {
        EXPECT_EQ(f.w * f.h, 0);
        EXPECT_TRUE(outputToDesign(f, kDesign, 1, 1).onBar);
    }
}
