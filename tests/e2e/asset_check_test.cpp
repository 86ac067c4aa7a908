// The pack validator and the one-asset inspector, as an artist runs them.
#include "e2e_support.h"

#include <regex>

namespace e2e {
namespace {

TEST_F(RunnerTest, TheBuiltPackPassesAndABrokenCopyIsReportedLineByLine) {
    const auto ok = runProgram(CAKEPARTY_EXE, {"--check-assets", CAKEPARTY_ASSETS}, dir_ / "err.txt");
    EXPECT_EQ(ok.status, 0);

    const fs::path pack = dir_ / "pack";
    fs::copy(CAKEPARTY_ASSETS, pack, fs::copy_options::recursive);
    fs::remove(pack / "Splash.png");
    std::ofstream(pack / "MS_bg.png") << "not a picture";
    std::ofstream(pack / "MS_boy.json") << R"({"skeleton":{},"bones":[{"name":"root"}],"animations":{"Idle":{}}})";
    std::ofstream(pack / "flour.plist") << "<plist><dict><key>maxParticles";
    // Pictures and figures that no longer fit their places: a shade too small for the window,
    // a girl too short to be seen above the batter table.
    fs::copy_file(pack / "MS_home.png", pack / "PopUp_Bg.png", fs::copy_options::overwrite_existing);
    fs::copy_file(pack / "MS_Girl1.json", pack / "Girl1.json", fs::copy_options::overwrite_existing);
    // Files that read but would show a boy without a head, blank captions, and a frame that
    // takes tens of milliseconds to draw its smoke.
    std::string atlas = readText(pack / "MS_Girl2.atlas");
    const auto head = atlas.find("\nhead\n");
    ASSERT_NE(head, std::string::npos);
    atlas.erase(head + 1, atlas.find("\nbody\n") - head);
    writeText(pack / "MS_Girl2.atlas", atlas);
    writeText(pack / "MultiLanguage.plist", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict/></plist>\n");
    std::string smoke = readText(pack / "smoke.plist");
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"maxParticles", "2000"}, {"startParticleSize", "1024"}})
        smoke = std::regex_replace(smoke, std::regex("(<key>" + key + "</key>\\s*<real>)[^<]*"), "$01" + value);
    writeText(pack / "smoke.plist", smoke);
    // Pictures that contradict what the child did: a candle planted with its panel tile, a
    // round cake body under every shape, a gauge whose bands miss the bake face's turns, an
    // oven door without glass.
    fs::copy_file(pack / "ph7_down_Item1_1.png", pack / "ph7_down_Item3_1.png", fs::copy_options::overwrite_existing);
    fs::copy_file(pack / "p4_frosting_1_1.png", pack / "ph5_displaycake.png", fs::copy_options::overwrite_existing);
    fs::copy_file(pack / "p2_progress.png", pack / "p2_loading.png", fs::copy_options::overwrite_existing);
    fs::copy_file(pack / "p2_oven.png", pack / "p2_door1.png", fs::copy_options::overwrite_existing);
    const auto broken = runProgram(CAKEPARTY_EXE, {"--check-assets", pack.string()}, dir_ / "err.txt");
    EXPECT_EQ(broken.status, 1);
    const std::string& report = broken.out;
    for (const char* line : {"Splash.png: error: missing", "MS_bg.png: error:", "MS_boy.json: error: has no animation \"Laugh\"",
                             "flour.plist: error:", "PopUp_Bg.png: error: line ", "short of the 768 x 1024 window",
                             "Girl1.json: error: line ", "points show above y 469",
                             "MS_Girl2.json: error: draws the region \"head\", which MS_Girl2.atlas does not have",
                             "MultiLanguage.plist: error: has no phrase \"  Are you ready to\"",
                             "smoke.plist: error: costs too much to draw: 2000 particles",
                             "ph7_down_Item3_1.png: error: line ", "corner (pixel",
                             "ph5_displaycake.png: error: line ", "shows beside p4_frosting_2_1.png",
                             "p2_loading.png: error: line ", "where it should be red",
                             "p2_door1.png: error: line ", "hiding what lies behind"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

// Runs the inspector on one file of each kind and reads its answer as JSON. The corrupt picture
// must still be reported as a picture, with status 1 and an error field.
TEST_F(RunnerTest, InspectPrintsWhatTheEngineReadsAndFailsOnACorruptFile) {
    struct Case {
        std::string file;
        std::string kind;
        int status;
    };
    // The file starts like a PNG and then turns to garbage, so the failure comes from its content
    // and not from a missing file.
    std::ofstream(dir_ / "broken.png") << "\x89PNG\r\n garbage";
    for (const Case& c : {Case{std::string(CAKEPARTY_ASSETS) + "/MS_bg.png", "picture", 0},
                          Case{std::string(CAKEPARTY_ASSETS) + "/Girl1.json", "skeleton", 0},
                          Case{std::string(CAKEPARTY_ASSETS) + "/Girl1.atlas", "atlas", 0},
                          Case{std::string(CAKEPARTY_ASSETS) + "/fire.plist", "particles", 0},
                          Case{std::string(CAKEPARTY_ASSETS) + "/MultiLanguage.plist", "plist", 0},
                          Case{(dir_ / "broken.png").string(), "picture", 1}}) {
        const auto r = runProgram(CAKEPARTY_EXE, {"--inspect", c.file}, dir_ / "err.txt");
        EXPECT_EQ(r.status, c.status) << c.file;
        // Standard output must be JSON even when the inspection fails; otherwise parse throws and
        // the test ends here.
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["kind"], c.kind) << c.file;
        // The width is checked only on success, because a picture that could not be read has none
        // to report.
        if (c.status == 0 && c.kind == "picture") { EXPECT_EQ(j["w"], 1024); }
        if (c.kind == "skeleton") { EXPECT_TRUE(j["animations"].contains("Happy_Jump")); }
        if (c.kind == "particles") { EXPECT_EQ(j["texture"]["source"], "embedded"); }
        if (c.status == 1) { EXPECT_TRUE(j.contains("error")); }
    }
}

}  // namespace
}  // namespace e2e
