// Broken files and odd input, as a new user meets them: a clear message or a safe fallback.
#include "e2e_support.h"

namespace e2e {
namespace {

TEST_F(RunnerTest, AScriptThatIsAFolderIsAnErrorNotAnEmptyRun) {
    fs::create_directories(dir_ / "scripts");
    const auto r = headless(dir_ / "scripts", dir_ / "t.jsonl");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read the script"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, StartUpRemovesTemporaryFilesLeftByKilledWritesAndFlushesOnce) {
    const fs::path data = dir_ / "data";
    for (const char* left : {"UserDefault.xml.tmp-a1B2c3", "Save_CakeImage.png.tmp-ZZ9zz9"})
        writeText(data / left, std::string(1000, 'x'));
    writeText(data / "keep.tmp-notes.txt", "mine");
    const auto r = headless(script("0.5 quit\n"), dir_ / "t.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"UserDefault.xml", "keep.tmp-notes.txt"}));
    int flushes = 0;
    for (const auto& e : readTrace(dir_ / "t.jsonl")) flushes += e["ev"] == "flush";
    EXPECT_EQ(flushes, 1);  // the launch writes its keys, then the store once
}

TEST_F(RunnerTest, InspectShowsNamesThatAreNotUtf8WithReplacementCharacters) {
    writeText(dir_ / "page.png", "");
    writeText(dir_ / "odd.atlas", "\npage\xff.png\nsize: 8,8\nr\xc3\x28\n  xy: 0, 0\n  size: 4, 4\n");
    const auto r = runProgram(CAKEPARTY_EXE, {"--inspect", (dir_ / "odd.atlas").string()}, dir_ / "err.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["pages"][0], "page\xef\xbf\xbd.png");
    EXPECT_TRUE(j["regions"].contains("r\xef\xbf\xbd("));
}

TEST_F(RunnerTest, AShortMonkeyPlaysThroughTheMenusAndIntoAStartedScene) {
    // Short enough for every run of the suite; the sanitizer build runs it too.
    struct Case {
        std::vector<std::string> extra;
        const char* reached;
    };
    for (const Case& c : {Case{{}, "MainScreen ("}, Case{{"--start", "CakeMaker_View"}, "CakeMaker_View ("}}) {
        std::vector<std::string> args = {"--headless", "--monkey", "400", "--seed", "2", "--assets", CAKEPARTY_ASSETS,
                                         "--data", (dir_ / "data").string(), "--shots", (dir_ / "shots").string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto r = runProgram(CAKEPARTY_EXE, args, dir_ / "err.txt", {"SDL_AUDIODRIVER=dummy"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("monkey: 400 events"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.reached), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace e2e
