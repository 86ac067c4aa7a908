/*
 * Draws pictures from manifest rows and made-up rows, then reads the pixels straight out of the
 * cairo surfaces. The tests own the surfaces they get and destroy each after its last read, since
 * the pixel data goes with it. Sizes, corner transparency and differences between frames are
 * checked on single pictures. The last test turns cards and dollops into masks of equal layout and
 * compares their shapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tools/assetgen/manifest.h"
#include "tools/assetgen/pictures.h"

using assetgen::Entry;

namespace {

// Takes the surface to hold 32-bit pixels with alpha in the top eight bits. The stride is in
// bytes, so the row offset is added to the byte pointer before the cast. The caller must keep x
// and y inside the picture; nothing checks them here.
uint8_t alphaAt(cairo_surface_t* s, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s) + 4 * x);
    return px >> 24;
}

// The result points into rows, so it holds only while that vector lives unchanged. With two rows
// of one name the first is found.
const Entry* find(const std::vector<Entry>& rows, const std::string& name) {
    for (const auto& e : rows)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

TEST(PicturesDrawn, SizeAndTransparencyFollowTheManifest) {
    std::string error;
    auto rows = assetgen::readManifest(std::string(CAKEPARTY_SOURCE_DIR) + "/assets/manifest", &error);
    ASSERT_EQ(error, "");
    const struct {
        const char* name;
        bool opaque;
    } cases[] = {{"ph1_bowlfront_withoutshadow.png", false}, {"MS_home.png", false}, {"ph7_down_Item2_26.png", false},
                 {"p4_frosting_3_15.png", false}, {"gift_4.png", false}, {"unknown_thing_3.png", false},
                 {"p8_BV_bg3.png", true}, {"ph1_bgI-pad.png", true}, {"MS_bg.png", true}};
    for (const auto& c : cases) {
        // A name with no row in the manifest is drawn from this one, at 90 x 70, with a
        // description that says nothing useful. Such a picture must still come out at its size
        // with something in the middle.
        Entry fallback{c.name, "picture", 90, 70, "squiggle: nothing known", "", 0};
        const Entry* e = find(rows, c.name);
        if (!e) e = &fallback;
        cairo_surface_t* s = assetgen::renderPicture(*e, &error);
        ASSERT_NE(s, nullptr) << c.name << ": " << error;
        EXPECT_EQ(cairo_image_surface_get_width(s), e->width) << c.name;
        EXPECT_EQ(cairo_image_surface_get_height(s), e->height) << c.name;
        // Opaque means exactly 255: a corner at 254 counts as transparent. This corner and the
        // opposite one must agree.
        EXPECT_EQ(alphaAt(s, 0, 0) == 255, c.opaque) << c.name;
        EXPECT_EQ(alphaAt(s, e->width - 1, e->height - 1) == 255, c.opaque) << c.name;
        // something is drawn in the middle
        EXPECT_GT(alphaAt(s, e->width / 2, e->height / 2), 0) << c.name;
        cairo_surface_destroy(s);
    }
}

TEST(PicturesDrawn, FramesAndSeriesDiffer) {
    auto bytes = [](const Entry& e) {
        cairo_surface_t* s = assetgen::renderPicture(e, nullptr);
        // Copied before the surface is destroyed, as the pixels belong to it. A 60 x 80 picture
        // gives 240 x 80 = 19200 bytes.
        std::string data(reinterpret_cast<const char*>(cairo_image_surface_get_data(s)),
                         cairo_image_surface_get_stride(s) * e.height);
        cairo_surface_destroy(s);
        return data;
    };
    Entry a{"MS_candleglow1.png", "picture", 60, 80, "glow flicker: frame 1", "", 0};
    Entry b{"MS_candleglow2.png", "picture", 60, 80, "glow flicker: frame 2", "", 0};
    EXPECT_NE(bytes(a), bytes(b));
    Entry g1{"gift_1.png", "picture", 80, 80, "gift 1: wrapped gift", "", 0};
    Entry g2{"gift_2.png", "picture", 80, 80, "gift 2: wrapped gift", "", 0};
    EXPECT_NE(bytes(g1), bytes(g2));
}

TEST(PicturesDrawn, WritesAPngAtomicallyAndRefusesNoSize) {
    namespace fs = std::filesystem;
    const testsupport::TempDir tmp("assetgen-pictures");
    const fs::path& dir = tmp.path();
    ASSERT_FALSE(dir.empty());
    std::string err;
    Entry e{"dot.png", "picture", 30, 30, "dot: soft white dot", "", 0};
    ASSERT_TRUE(assetgen::writePicture(e, dir.string(), &err)) << err;
    cairo_surface_t* s = cairo_image_surface_create_from_png((dir / "dot.png").c_str());
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(s), 30);
    cairo_surface_destroy(s);
    size_t files = 0;
    for (auto& f : fs::directory_iterator(dir)) files += f.is_regular_file();
    EXPECT_EQ(files, 1u);  // no temporary left behind

    Entry none{"x.png", "picture", 0, 0, "dot", "", 0};
    EXPECT_FALSE(assetgen::writePicture(none, dir.string(), &err));
    // Two folder levels are absent here: the write must fail and give a reason.
    EXPECT_FALSE(assetgen::writePicture(e, (dir / "missing" / "deeper").string(), &err));
    EXPECT_FALSE(err.empty());
}

TEST(PicturesDrawn, SeriesNumberIsTheLastNumberOfTheName) {
    EXPECT_EQ(assetgen::seriesNumber("gift_4.png"), 4);
    // The 7 and the 2 come earlier in the name and do not count. A name without digits, as below,
    // gives 0.
    EXPECT_EQ(assetgen::seriesNumber("ph7_down_Item2_26.png"), 26);
    EXPECT_EQ(assetgen::seriesNumber("MS_bg.png"), 0);
}

// A card and the dollop of the same icing style show one shape: the card's middle dollop,
// scaled to the dollop's picture, overlaps that style's dollop better than any other's.
TEST(PicturesDrawn, EachIcingCardShowsTheDollopItsStylePipes) {
    std::string error;
    auto rows = assetgen::readManifest(std::string(CAKEPARTY_SOURCE_DIR) + "/assets/manifest", &error);
    ASSERT_EQ(error, "");
    constexpr int kStyles = 6, kSide = 64;
    using Mask = std::vector<bool>;
    // An ASSERT cannot be used in a lambda that returns a value, so a missing row is reported here
    // and the null result stops the test at the ASSERT_TRUE below.
    auto render = [&](const std::string& name) {
        const Entry* e = find(rows, name);
        EXPECT_NE(e, nullptr) << name;
        return e ? assetgen::renderPicture(*e, &error) : nullptr;
    };
    auto argb = [](cairo_surface_t* s, int x, int y) {
        const unsigned char* d = cairo_image_surface_get_data(s);
        return *reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(s) + 4 * x);
    };
    // Each style's two masks grow together, and the same points are skipped for every style, so
    // index i means the same place in all twelve.
    Mask dollops[kStyles], cards[kStyles];
    for (int n = 1; n <= kStyles; ++n) {
        cairo_surface_t* d = render("ph_caketoppings" + std::to_string(n) + ".png");
        cairo_surface_t* c = render("cake_toppingselection" + std::to_string(n) + ".png");
        ASSERT_TRUE(d && c);
        ASSERT_EQ(cairo_image_surface_get_width(d), kSide);
        // The dollop's drawn radius is its picture's half less 4 px; the card's middle dollop
        // has 0.3 of the card's height, and stands on the card's own colour.
        const int cw = cairo_image_surface_get_width(c), ch = cairo_image_surface_get_height(c);
        // The dollop's radius is 32 - 4 = 28. A card 140 high gives r = 42 and a scale of 42 / 28
        // = 1.5 card pixels to one dollop pixel.
        const double r = 0.3 * ch, scale = r / (kSide / 2.0 - 4);
        // Taken 12 px below the top edge, above the middle dollop, which reaches up to 0.2 of the
        // height: 28 px on a card 140 high.
        const uint32_t ground = argb(c, cw / 2, 12);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Only the dollop's own round: the card's smaller dollops lie beside it.
                if (std::hypot(x + 0.5 - kSide / 2.0, y + 0.5 - kSide / 2.0) > (kSide / 2.0 - 4) * 1.08) continue;
                dollops[n - 1].push_back(alphaAt(d, x, y) > 128);
                // Measured from pixel centres: x = 46 lies 14.5 right of the middle, which at
                // scale 1.5 is 21.75, so cx is cw / 2 + 21.
                const int cx = int(cw / 2 + (x + 0.5 - kSide / 2.0) * scale), cy = int(ch / 2 + (y + 0.5 - kSide / 2.0) * scale);
                const uint32_t px = argb(c, cx, cy);
                int diff = 0;
                for (int k = 0; k < 24; k += 8) diff += std::abs(int((px >> k) & 255) - int((ground >> k) & 255));
                // The sum runs over the three colour channels and leaves alpha out. A pixel 20 off
                // in each gives 60 and still counts as ground.
                cards[n - 1].push_back(diff > 60);
            }
        cairo_surface_destroy(d);
        cairo_surface_destroy(c);
    }
    // Shared points over points set in either mask: 900 of 1000 gives 0.9. Two empty masks give 0,
    // so a blank picture cannot pass as a match.
    auto overlap = [](const Mask& a, const Mask& b) {
        int both = 0, either = 0;
        for (size_t i = 0; i < a.size(); ++i) both += a[i] && b[i], either += a[i] || b[i];
        return either ? double(both) / either : 0.0;
    };
    for (int n = 0; n < kStyles; ++n) {
        const double own = overlap(cards[n], dollops[n]);
        EXPECT_GT(own, 0.8) << "card " << n + 1;
        for (int m = 0; m < kStyles; ++m)
            if (m != n) {
                // With an own overlap of 0.85, every other dollop must stay below 0.82.
                EXPECT_GT(own, overlap(cards[n], dollops[m]) + 0.03) << "card " << n + 1 << " looks like dollop " << m + 1;
            }
    }
}
