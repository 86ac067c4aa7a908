// The sizes in the manifest must make the game's geometry work.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "tools/assetgen/manifest.h"

namespace {

struct Size {
    double w = 0, h = 0;
};

std::map<std::string, Size> sizes() {
    std::string error;
    std::map<std::string, Size> out;
    for (const auto& e : assetgen::readManifest(std::string(CAKEPARTY_SOURCE_DIR) + "/assets/manifest", &error))
        out[e.name] = {double(e.width), double(e.height)};
    return out;
}

bool meets(double ax, double ay, double aw, double ah, double bx, double by, double bw, double bh) {
    return ax <= bx + bw && bx <= ax + aw && ay <= by + bh && by <= ay + ah;
}

}  // namespace

TEST(ManifestGeometry, BowlReachesTheDropRectangle) {
    Size b = sizes()["ph1_bowlfront_withoutshadow.png"];
    EXPECT_TRUE(meets(381 - b.w / 2, 221 - b.h / 2, b.w, b.h, 376, 350, 150, 300));
}

TEST(ManifestGeometry, StirringScoopMeetsTheMixture) {
    auto s = sizes();
    Size scoop = s["ph1_svoop2.png"], mix = s["ph1_bowlmixitem1.png"];
    // stirring over the lower part of the counted box (x 318-511, y 381-450) touches the mixture
    for (auto [x, y] : {std::pair{318.0, 381.0}, std::pair{511.0, 450.0}})
        EXPECT_TRUE(meets(x - scoop.w / 2, y - scoop.h / 2, scoop.w, scoop.h, 381 - mix.w / 2, 266 - mix.h / 2,
                          mix.w, mix.h))
            << x << "," << y;
}

TEST(ManifestGeometry, CutProbeMeetsEveryDotOfTheLine) {
    Size d = sizes()["p3White_Dot.png"];
    // dots up to 40 apart: a probe sampled halfway between two dots still meets one
    EXPECT_GE(d.w, 20 + 1);
    // probe (1, 3) and dot (1, 5) at the same x overlap vertically across the cut line
    EXPECT_GE(d.h * 3 / 2 + d.h * 5 / 2, 40);
}

TEST(ManifestGeometry, LighterProbeHoldsAWick) {
    auto s = sizes();
    Size probe = s["replay.png"];
    EXPECT_GE(probe.w * 0.3, 24);  // at least a candle's width of tolerance
    EXPECT_EQ(s["ph7_down_Item1_inCake_1.png"].h, 70);  // foot on the slot at slot y + 35
}

TEST(ManifestGeometry, ButtonsSuitAChildsFinger) {
    auto s = sizes();
    for (const char* b : {"common_next.png", "MS_home.png", "replay.png", "MS_share.png", "MS_camera.png",
                          "btn_room.png", "MS_sound.png", "MS_btn_sfxon.png", "replay_btn.png"}) {
        EXPECT_GE(s[b].w, 80) << b;
        EXPECT_GE(s[b].h * 0.8, 80 - 8) << b;  // squeezed buttons stay near 80
    }
}

TEST(ManifestGeometry, PanelItemsFitTheirSlots) {
    auto s = sizes();
    EXPECT_LE(s["ph5_panelitem7.png"].w, 123);          // colour slots 123 apart
    EXPECT_LE(s["ph6_downitem3_13.png"].w, 101);        // topping slots about 101 apart
    EXPECT_LE(s["ph7_down_Item2_26.png"].w, 101);       // candle slots
    EXPECT_LE(s["door_3.png"].w, 618 - 391);            // doors side by side
    EXPECT_LE(s["cake_toppingselection1.png"].w, 340);  // icing cards
}
