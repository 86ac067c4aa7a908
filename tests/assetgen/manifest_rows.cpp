/*
 * Tests the asset manifest on two levels: parseManifest() on short texts written in the tests, and
 * readManifest() on the real manifest under the source directory. The first group settles the row
 * format and the error messages, the second the names, ranges and sizes of the real rows. Errors
 * come back through a string, which stays empty on success.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/assetgen/manifest.h"

using assetgen::Entry;
using assetgen::parseManifest;

namespace {

std::vector<Entry> packManifest() {
    std::string error;
    auto rows = assetgen::readManifest(std::string(CAKEPARTY_SOURCE_DIR) + "/assets/manifest", &error);
    // Not fatal, since an ASSERT cannot be used in a function that returns a value; after an error
    // the caller goes on with the rows it got.
    EXPECT_EQ(error, "");
    return rows;
}

}  // namespace

TEST(ManifestRows, ParsesFieldsCommentsAndBlankLines) {
    // Starts non-empty to show that a successful parse clears it.
    std::string error = "stale";
    auto rows = parseManifest(
        "# heading\n\n"
        "bowl.png | picture | 340x280 | bowl front: a bowl | meets the drop rectangle\n"
        "  Yummy.mp3 |voice| - | Yummy! |\n"
        "fire.plist | particles | - | flame\n",
        &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "bowl.png");
    EXPECT_EQ(rows[0].width, 340);
    EXPECT_EQ(rows[0].height, 280);
    EXPECT_EQ(rows[0].constraint, "meets the drop rectangle");
    EXPECT_EQ(rows[0].line, 3);
    EXPECT_EQ(rows[1].name, "Yummy.mp3");
    EXPECT_EQ(rows[1].look, "Yummy!");
    // A dash in the size field leaves the width at 0.
    EXPECT_EQ(rows[1].width, 0);
    // This row has only four fields; the constraint may be left out.
    EXPECT_EQ(rows[2].constraint, "");
}

TEST(ManifestRows, BadRowNamesItsLine) {
    const struct {
        const char* row;
        const char* why;
    } cases[] = {
        {"a.png | picture | 10 | blob", "bad size"},
        {"a.png | picture | 0x10 | blob", "bad size"},
        {"a.png | picture | 10x10x | blob", "bad size"},
        {"a.png | painting | 10x10 | blob", "unknown kind"},
        {"a.mp3 | sound | 10x10 | pop", "no size"},
        {"a.png | picture", "fields"},
        {"a.png | picture | 10x10 |  ", "empty look"},
        {"../a.png | picture | 10x10 | blob", "bad file name"},
        {"ok.png | picture | 4x4 | blob\nok.png | picture | 4x4 | blob", "duplicate"},
    };
    for (const auto& c : cases) {
        std::string text = std::string("# first\nfine.png | picture | 4x4 | blob\n") + c.row + "\n";
        std::string error;
        auto rows = parseManifest(text, &error);
        EXPECT_TRUE(rows.empty()) << c.row;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.row << " -> " << error;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        EXPECT_NE(error.find(std::string(c.why) == "duplicate" ? "line 4" : "line 3"), std::string::npos) << error;
    }
}

TEST(ManifestRows, MissingFileIsAnError) {
    std::string error;
    EXPECT_TRUE(assetgen::readManifest("/nonexistent/manifest", &error).empty());
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(ManifestPack, EveryPatternOfTheGameIsExpanded) {
    auto rows = packManifest();
    std::set<std::string> names;
    // insert() reports false for a name already in the set, so the loop checks uniqueness while
    // collecting the names for the lookups below.
    for (const auto& r : rows) EXPECT_TRUE(names.insert(r.name).second) << "duplicate " << r.name;
    for (const char* name : {"p4_frosting_3_15.png", "p4_frosting_1_1.png", "ph7_down_Item2_26.png", "Girl4.json",
                             "Girl4.atlas", "Girl4.png", "firework0.plist", "firework4.plist", "p8_BV_bg3.png",
                             "MultiLanguage.plist", "round_fade.png", "ph6_downitem3_use_13.png",
                             "ph7_down_Item4_inCake_10.png", "CV_UseItem_7.png", "ph5_panelitem15.png",
                             "gift_5.png", "MS_candleglow3.png", "Girl4_Happy_Jump.mp3", "Yummy.mp3"})
        EXPECT_TRUE(names.count(name)) << name;
    // ranges end where the game's do
    for (const char* name : {"ph6_downitem3_14.png", "ph7_down_Item1_6.png", "firework5.plist", "Girl5.json",
                             "ph7_down_Item3_inCake_1.png"})
        EXPECT_FALSE(names.count(name)) << name;
}

TEST(ManifestPack, SizesAndLooksAreFilledIn) {
    for (const auto& r : packManifest()) {
        if (assetgen::kindHasSize(r.kind)) {
            EXPECT_GT(r.width, 0) << r.name;
            EXPECT_GT(r.height, 0) << r.name;
        }
        if (r.kind == "voice") {
            // The look of a voice row is the text to be spoken, so it must not hold a file name.
            EXPECT_EQ(r.look.find(".mp3"), std::string::npos) << r.name;
        }
        if (r.look.rfind("background", 0) == 0) {  // at least the portrait canvas; the splash is wider
            EXPECT_GE(r.width, 768) << r.name;
            EXPECT_GE(r.height, 1024) << r.name;
        }
    }
}
