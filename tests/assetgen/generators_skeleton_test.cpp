/*
 * Checks that the three files written for a figure agree: slots in the JSON refer to its bones,
 * attachments of the skin refer to regions of the text atlas, and the regions lie inside the PNG
 * page. The steps depend on their order, as each uses the names collected by earlier ones. The
 * last test compares whole figures in memory through makeSkeleton(), without writing files.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "tools/assetgen/generators.h"
#include "tools/assetgen/skeletons.h"

namespace assetgen {
namespace {

using nlohmann::json;
using testsupport::readText;
using testsupport::TempDir;

// Every name the game plays on a figure.
const char* const kPlayed[] = {"Idle",  "Idle_Eb",   "Idle_EB", "Laughing",   "Laugh",      "Lipasing",
                               "Lipsing", "Blow",    "Clapping", "Clap",      "Clap_EB",    "Wow",
                               "Happy", "Happy_EB",  "Happy_Jump", "Lookaround_Happy", "Random2", "Sad",
                               "Sad_EB"};

// Largest key time in an animation, a missing time counting as 0.
double lastKey(const json& anim) {
    double last = 0;
    for (const char* group : {"bones", "slots"}) {
        // An absent group is skipped first, because operator[] on a const json object requires the
        // key to exist.
        if (!anim.contains(group)) continue;
        for (const auto& [target, timelines] : anim[group].items())
            for (const auto& [type, keys] : timelines.items())
                for (const json& k : keys) last = std::max(last, k.value("time", 0.0));
    }
    return last;
}

// Regions of a text atlas: name -> {x, y, w, h}.
std::map<std::string, std::array<int, 4>> atlasRegions(const std::string& text, std::string* page) {
    std::map<std::string, std::array<int, 4>> out;
    std::istringstream in(text);
    std::string line, current;
    bool sawPage = false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // An unindented line without a colon is a name, the first one the page and later ones
        // regions. Page properties such as "size: 512,512" have a colon and come while current is
        // still empty, so they are passed over.
        if (line[0] != ' ' && line.find(':') == std::string::npos) {
            if (!sawPage) {
                *page = line, sawPage = true;
            } else {
                current = line;
            }
        } else if (!current.empty()) {
            int a, b;
            // sscanf returns 2 only when the label and both numbers fit, so each line fills at
            // most one pair; a pair that never appears stays 0.
            if (std::sscanf(line.c_str(), "  xy: %d, %d", &a, &b) == 2) out[current][0] = a, out[current][1] = b;
            if (std::sscanf(line.c_str(), "  size: %d, %d", &a, &b) == 2) out[current][2] = a, out[current][3] = b;
        }
    }
    return out;
}

class GeneratorsSkeleton : public ::testing::TestWithParam<const char*> {};

TEST_P(GeneratorsSkeleton, JsonAtlasAndPageAgree) {
    TempDir dir;
    const std::string stem = GetParam();
    std::string err;
    ASSERT_TRUE(writeSkeleton({stem + ".json", "skeleton", 0, 0, "child figure", "", 1}, dir.path().string(), &err))
        << err;

    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // reports as a test failure.
    const json j = json::parse(readText(dir / (stem + ".json")), nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["skeleton"]["spine"].get<std::string>().substr(0, 3), "3.8");

    std::set<std::string> bones;
    // Each name is added after its parent has been looked up, so a parent must stand earlier in
    // the array and a bone cannot be its own parent.
    for (const json& b : j["bones"]) {
        if (b.contains("parent")) {
            EXPECT_TRUE(bones.count(b["parent"])) << "parent after child: " << b;
        }
        bones.insert(b["name"]);
    }
    for (const char* b : {"root", "hip", "torso", "head", "armL", "armR", "legL", "legR"}) EXPECT_TRUE(bones.count(b)) << b;

    std::set<std::string> slots;
    for (const json& s : j["slots"]) {
        slots.insert(s["name"]);
        EXPECT_TRUE(bones.count(s["bone"])) << s;
    }
    EXPECT_TRUE(slots.count("6"));
    EXPECT_TRUE(slots.count("6 (2)"));

    ASSERT_TRUE(j["animations"].is_object());
    for (const char* name : kPlayed) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(j["animations"].contains(name));
        const double len = lastKey(j["animations"][name]);
        // An animation without keys has length 0 and fails here.
        EXPECT_GE(len, 0.8);
        EXPECT_LE(len, 3.0);
    }

    // Every attachment of the skin is a region of the atlas, inside the page picture.
    std::string page;
    const auto regions = atlasRegions(readText(dir / (stem + ".atlas")), &page);
    EXPECT_EQ(page, stem + ".png");
    cairo_surface_t* png = cairo_image_surface_create_from_png((dir / page).c_str());
    // cairo returns a surface object even when loading fails, so the status is tested and not the
    // pointer.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const int pw = cairo_image_surface_get_width(png), ph = cairo_image_surface_get_height(png);
    cairo_surface_destroy(png);

    ASSERT_TRUE(j["skins"].is_array());
    ASSERT_EQ(j["skins"][0]["name"], "default");
    for (const auto& [slot, atts] : j["skins"][0]["attachments"].items()) {
        EXPECT_TRUE(slots.count(slot)) << slot;
        for (const auto& [att, a] : atts.items()) {
            SCOPED_TRACE(slot + "/" + att);
            // Fatal, because regions.at() below throws for a name that is not there.
            ASSERT_TRUE(regions.count(att));
            const auto [x, y, w, h] = regions.at(att);
            EXPECT_EQ(a["width"].get<int>(), w);
            EXPECT_EQ(a["height"].get<int>(), h);
            // x + w is the first column past the region, so equality still fits: a region 40 wide
            // at x 88 ends exactly at the edge of a page 128 wide.
            EXPECT_LE(x + w, pw);
            EXPECT_LE(y + h, ph);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Figures, GeneratorsSkeleton,
                         ::testing::Values("MS_Girl1", "MS_Girl2", "MS_boy", "Girl1", "Girl2", "Girl3", "Girl4"));

TEST(GeneratorsSkeletonLook, FiguresDifferInTheirPictures) {
    const SkeletonFiles a = makeSkeleton("Girl1.json"), b = makeSkeleton("Girl3.json"),
                        boy = makeSkeleton("MS_boy.json");
    ASSERT_TRUE(a.ok && b.ok && boy.ok);
    EXPECT_NE(a.png, b.png);
    EXPECT_NE(a.png, boy.png);
    // The page name at the top differs between figures, so the comparison starts at the first
    // "size:". The two girls must share one layout even though their pictures differ.
    EXPECT_EQ(a.atlas.substr(a.atlas.find("size:")), b.atlas.substr(b.atlas.find("size:")));
}

}  // namespace
}  // namespace assetgen
