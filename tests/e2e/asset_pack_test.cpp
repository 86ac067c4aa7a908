// The pack is the same bytes however it is built: one worker or many, the whole manifest or
// a part of it.
#include "e2e_support.h"

#ifdef CAKEPARTY_ASSETGEN
namespace e2e {
namespace {

TEST_F(RunnerTest, VoicesAndPicturesComeOutByteForByteAsInTheBuiltPack) {
    // Every voice (they share the speech synthesizer's state) and a run of pictures, made by
    // one worker, against the pack the build made with many workers and everything else.
    std::ifstream in(std::string(CAKEPARTY_SOURCE_DIR) + "/assets/manifest");
    std::ofstream part(dir_ / "manifest");
    std::vector<std::string> names;
    int pictures = 0;
    bool kept = false;  // the row above, for the statements under it
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("-", 0) == 0) {
            if (kept) part << line << "\n";
            continue;
        }
        const bool voice = line.find("| voice |") != std::string::npos;
        const bool picture = line.find("| picture |") != std::string::npos && pictures < 40;
        kept = voice || picture;
        if (!kept) continue;
        pictures += picture;
        part << line << "\n";
        names.push_back(line.substr(0, line.find(" |")));
    }
    part.close();
    ASSERT_GT(names.size(), 60u);
    const auto r = runProgram(CAKEPARTY_ASSETGEN,
                              {"--manifest", (dir_ / "manifest").string(), "--out", (dir_ / "pack").string(), "--jobs", "1"},
                              dir_ / "err.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& name : names)
        EXPECT_TRUE(readText(dir_ / "pack" / name) == readText(fs::path(CAKEPARTY_ASSETS) / name)) << name;
}

}  // namespace
}  // namespace e2e
#endif
