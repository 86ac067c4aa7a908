// Atlas text in both layouts, and the --inspect facts of atlas and skeleton files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "engine/fx/skeleton/atlas.h"
#include "engine/fx/skeleton/skeleton_inspect.h"
#include "skeleton_fixture.h"

using namespace engine;

namespace {

// The same two regions; "hand" is turned on the page and trimmed of whitespace.
const char* kOldAtlas = R"(
girl.png
size: 64,32
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 2, 2
  size: 20, 10
  orig: 20, 10
  offset: 0, 0
  index: -1
hand
  rotate: true
  xy: 30, 4
  size: 8, 6
  orig: 10, 8
  offset: 1, 2
  index: -1
)";

// The newer layout, with tabs and CRLF line ends. `bounds` joins xy and size, `offsets` joins
// offset and orig in that order, and the turn is given in degrees. "body" has no `offsets` line,
// so its original size has to come from its bounds.
const char* kNewAtlas = "girl.png\r\n"
                        "\tsize: 64, 32\r\n"
                        "\tfilter: Linear, Linear\r\n"
                        "\tpma: true\r\n"
                        "body\r\n"
                        "\tbounds: 2, 2, 20, 10\r\n"
                        "hand\r\n"
                        "\tbounds: 30, 4, 8, 6\r\n"
                        "\toffsets: 1, 2, 10, 8\r\n"
                        "\trotate: 90\r\n";

// The folder has a fixed name and is kept, so writing the same name again replaces the file.
// Binary mode leaves the \r\n of the text alone, and the stream closes before the path is
// returned.
std::string writeTemp(const std::string& name, const std::string& text) {
    const auto dir = std::filesystem::temp_directory_path() / "cakeparty_skeleton_atlas_test";
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

}  // namespace

TEST(SkeletonAtlas, BothLayoutsGiveTheSameRegions) {
    for (const char* text : {kOldAtlas, kNewAtlas}) {
        std::string why;
        const auto atlas = parseAtlas(text, &why);
        ASSERT_TRUE(atlas) << why;
        ASSERT_EQ(atlas->pages.size(), 1u);
        EXPECT_EQ(atlas->pages[0].name, "girl.png");
        EXPECT_EQ(atlas->pages[0].width, 64);
        ASSERT_EQ(atlas->regions.size(), 2u);
        const AtlasRegion* body = atlas->findRegion("body");
        ASSERT_TRUE(body);
        EXPECT_FALSE(body->rotated());
        // Only the older text states this size. For the newer one it is the 20 x 10 of the bounds.
        EXPECT_EQ(body->originalWidth, 20);
        EXPECT_EQ(body->originalHeight, 10);
        const AtlasRegion* hand = atlas->findRegion("hand");
        ASSERT_TRUE(hand);
        EXPECT_TRUE(hand->rotated());
        // The older text says just `rotate: true`, which has to be read as 90.
        EXPECT_EQ(hand->degrees, 90);
        // Width and height stay in the order the file gives them, 8 by 6, and are not swapped for
        // the turn.
        EXPECT_EQ((std::array{hand->x, hand->y, hand->width, hand->height}), (std::array{30, 4, 8, 6}));
        EXPECT_EQ((std::array{hand->offsetX, hand->offsetY, hand->originalWidth, hand->originalHeight}),
                  (std::array{1, 2, 10, 8}));
    }
}

TEST(SkeletonAtlas, SeveralPagesAndRegionsInOrder) {
    // The blank line ends the first page, so the next bare line names a page and the one after it
    // a region. The second page has no size line, and the two regions use different layouts in one
    // text.
    const auto atlas = parseAtlas("a.png\nsize: 8,8\none\nxy: 0,0\nsize: 1,1\n\nb.png\ntwo\nbounds: 1,2,3,4\n");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->pages.size(), 2u);
    EXPECT_EQ(atlas->pages[1].name, "b.png");
    ASSERT_EQ(atlas->regions.size(), 2u);
    EXPECT_EQ(atlas->regions[0].page, 0);
    EXPECT_EQ(atlas->regions[1].page, 1);
    EXPECT_EQ(atlas->regions[1].height, 4);
}

TEST(SkeletonAtlas, BadTextIsRefusedWithAReason) {
    const char* cases[] = {
        "",
        "\n\n",
        "size: 4,4\n",                          // a property before any page
        "page.png\nsize: 4,4\n",                // no regions
        "page.png\nr\nxy: 1\n",                 // too few numbers
        "page.png\nr\nbounds: a, b, c, d\n",
        "page.png\nr\nsize: -3, 4\n",
        "{\"bones\": []}",
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
    };
    // Passed as a C string, the PNG case ends at its first zero byte, so the parser gets just the
    // eight bytes of the signature.
    for (const char* text : cases) {
        // Declared inside the loop so that a reason left by one case cannot pass for the next.
        std::string why;
        EXPECT_FALSE(parseAtlas(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST(SkeletonInspect, AtlasFacts) {
    const auto facts = inspectAtlasFile(writeTemp("girl.atlas", kNewAtlas));
    // Compares the whole text, so key order counts too. A region's list is x, y, width, height and
    // whether it is turned.
    EXPECT_EQ(facts.dump(), R"({"kind":"atlas","pages":["girl.png"],)"
                            R"("regions":{"body":[2,2,20,10,false],"hand":[30,4,8,6,true]}})");
    // A file that cannot be read still gives an object with its kind, plus an error entry, so a
    // caller can report it like any other result.
    const auto missing = inspectAtlasFile("/nonexistent/x.atlas");
    EXPECT_EQ(missing["kind"], "atlas");
    EXPECT_TRUE(missing.contains("error"));
}

TEST(SkeletonInspect, SkeletonFactsKeepFileOrder) {
    const auto facts =
        inspectSkeletonFile(writeTemp("girl.json", skeleton_fixture::skeletonJson(skeleton_fixture::Encoding::V37)));
    // "wave" stays ahead of "jump", which sorting by name would reverse. The number beside each
    // animation is its duration in seconds.
    EXPECT_EQ(facts.dump(), R"({"kind":"skeleton","version":"3.7.94","bones":["root","arm"],"slots":["body","hand"],)"
                            R"("skins":["default"],"animations":{"wave":3.0,"jump":0.75}})");
    const auto broken = inspectSkeletonFile(writeTemp("broken.json", "{\"bones\": [}"));
    EXPECT_EQ(broken["kind"], "skeleton");
    EXPECT_TRUE(broken.contains("error"));
}
