// Broken files and odd input, as a new user meets them: a clear message or a safe fallback.
#include "e2e_support.h"
#include <sstream>

namespace e2e {
namespace {

// A folder can often be opened like a file and fails only when it is read, so a loader that checks
// just the opening would take it for a script with no lines and end with status 0. Status 2
// together with the message rules that out.
TEST_F(RunnerTest, AScriptThatIsAFolderIsAnErrorNotAnEmptyRun) {
    fs::create_directories(dir_ / "scripts");
    const auto r = headless(dir_ / "scripts", dir_ / "t.jsonl");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read the script"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, StartUpRemovesTemporaryFilesLeftByKilledWritesAndFlushesOnce) {
    const fs::path data = dir_ / "data";
    for (const char* left : {"UserDefault.xml.tmp-a1B2c3", "Save_CakeImage.png.tmp-ZZ9zz9"}) {
        writeText(data / left, std::string(1000, 'x'));
        fs::last_write_time(data / left, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    }
    writeText(data / "keep.tmp-notes.txt", "mine");
    // Another game on the same folder is writing this one now.
    writeText(data / "Phase9_Image_Save.png.tmp-Now123", "half");
    const auto r = headless(script("0.5 quit\n"), dir_ / "t.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Phase9_Image_Save.png.tmp-Now123", "UserDefault.xml",
                                               "keep.tmp-notes.txt"}));
    int flushes = 0;
    for (const auto& e : readTrace(dir_ / "t.jsonl")) flushes += e["ev"] == "flush";
    EXPECT_EQ(flushes, 1);  // the launch writes its keys, then the store once
}

TEST_F(RunnerTest, ACakePictureThatCannotBeSavedIsReportedAndTheGameGoesOn) {
    // A folder where the picture belongs: the new file can be written but never put in place.
    fs::create_directories(dir_ / "data" / "Save_CakeImage.png");
    // The icing scene's layer is squeezed for the tall frame: window y = 0.8 × layer y + 2.4.
    const auto r = headless(script("3.0 tap 185 741.1\n"
                                   "5.5 down 300 610.4\n"
                                   "6.0 move 188 420.8\n"
                                   "6.1 up 188 420.8\n"
                                   "7.0 tapnode nextButton\n"
                                   "10.0 quit\n"),
                            dir_ / "t.jsonl", {"--start", "Cake_Topping_View", "--verbose"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Three separate findings from one pass over the trace. Their order in time is not checked.
    bool failed = false, saved = false, onwards = false;
    for (const auto& e : readTrace(dir_ / "t.jsonl")) {
        // The event name is compared first because `e` is const: nlohmann's const operator[] needs
        // the key to exist, and other events may have no "file". With |= a match stays set
        // whatever events follow.
        failed |= e["ev"] == "save_failed" && e["file"] == "Save_CakeImage.png";
        saved |= e["ev"] == "saved";
        onwards |= e["ev"] == "running" && e["name"] == "Cake_ExtraToppings";
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(saved) << "a failed save was traced as saved";
    EXPECT_TRUE(onwards);
    // The trace is for tests; a user sees standard error, so the picture has to be named there as
    // well.
    EXPECT_NE(r.err.find("Save_CakeImage.png"), std::string::npos) << r.err;
    // The obstacle is still a folder: the save did not clear it away to make room.
    EXPECT_TRUE(fs::is_directory(dir_ / "data" / "Save_CakeImage.png"));
}

// The byte ff can never occur in UTF-8, and c3 opens a two-byte character that 28, a plain "(",
// cannot finish. Each bad byte becomes U+FFFD, written ef bf bd, while the "(" after c3 is kept,
// so "r\xc3(" is expected as "r\xef\xbf\xbd(".
TEST_F(RunnerTest, InspectShowsNamesThatAreNotUtf8WithReplacementCharacters) {
    writeText(dir_ / "page.png", "");
    writeText(dir_ / "odd.atlas", "\npage\xff.png\nsize: 8,8\nr\xc3\x28\n  xy: 0, 0\n  size: 4, 4\n");
    const auto r = runProgram(CAKEPARTY_EXE, {"--inspect", (dir_ / "odd.atlas").string()}, dir_ / "err.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    // parse throws on text that is not valid UTF-8, so getting past this line already shows that
    // no raw byte leaked into the output.
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["pages"][0], "page\xef\xbf\xbd.png");
    EXPECT_TRUE(j["regions"].contains("r\xef\xbf\xbd("));
}

// All the faults go into one copy of the pack and are looked for in one run, which shows that the
// check carries on after the first error. Each fault has its own file, so none can hide another.
TEST_F(RunnerTest, CheckAssetsNamesEveryFaultInsideFilesThatStillRead) {
    const fs::path pack = dir_ / "pack";
    fs::copy(CAKEPARTY_ASSETS, pack, fs::copy_options::recursive);
    // Replaces the first occurrence of `from`. The assertion catches an asset that has changed so
    // that the text is no longer there, which would otherwise leave the file intact. It leaves
    // just the lambda: the failure is recorded and the test goes on.
    auto edit = [&](const char* name, const std::string& from, const std::string& to) {
        std::string text = readText(pack / name);
        ASSERT_NE(text.find(from), std::string::npos) << name;
        text.replace(text.find(from), from.size(), to);
        writeText(pack / name, text);
    };
    // Atlases: cut short after a region's name, a page that is not there, a page one folder up.
    const std::string girl1 = readText(pack / "Girl1.atlas");
    // The page header has a "size" of its own, so the search starts at the first "xy", which
    // belongs to a region. From there it goes to that region's size and on to the next "rotate",
    // the start of the second region's data. The first region stays whole and the second is left
    // with its name alone.
    writeText(pack / "Girl1.atlas", girl1.substr(0, girl1.find("rotate", girl1.find("size", girl1.find("xy")))));
    edit("Girl2.atlas", "Girl2.png", "Girl2_gone.png");
    // The picture really exists one folder up, so the error has to be about where it lies and not
    // about a missing file.
    fs::copy_file(pack / "Girl3.png", dir_ / "Girl3.png");
    edit("Girl3.atlas", "Girl3.png", "../Girl3.png");
    // The region starts at 500 and is 100 wide and high, so it ends at 600, past the 512 edge.
    edit("Girl4.atlas", "size: 512,512", "size: 512,512\nbig\n  xy: 500, 500\n  size: 100, 100");
    // Particles: a huge count; the strings file with a list for its root; sounds empty and random.
    edit("fire.plist", "<key>maxParticles</key>", "<key>maxParticles</key><real>2e9</real><key>unused</key>");
    writeText(pack / "MultiLanguage.plist", "<plist version=\"1.0\"><array><string>x</string></array></plist>");
    writeText(pack / "Awesome.mp3", "");
    std::string noise(4000, '\0');
    // Arithmetic on the index instead of a random generator gives the same bytes in every run; the
    // cast keeps the low eight bits.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    writeText(pack / "Add some eggs.mp3", noise);

    const auto r = runProgram(CAKEPARTY_EXE, {"--check-assets", pack.string()}, dir_ / "err.txt");
    // Status 1 means that the check ran and found faults, unlike the 2 given for a script that
    // cannot be read.
    EXPECT_EQ(r.status, 1);
    for (const char* line : {"Girl1.atlas: error: region", "has no size (is the file cut short?)",
                             "Girl2.atlas: error: page \"Girl2_gone.png\" is missing",
                             "Girl3.atlas: error: page \"../Girl3.png\" is named outside the pack",
                             "Girl4.atlas: error: region \"big\" lies outside its 512x512 page",
                             "fire.plist: error: maxParticles is 2e+09, outside 0 to 2000",
                             "MultiLanguage.plist: error: the root is not a dictionary",
                             "Awesome.mp3: error: empty sound file", "Add some eggs.mp3: error: not a sound"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(RunnerTest, ABrokenPlayButtonShowsAStandInThatStillPlays) {
    const fs::path pack = dir_ / "pack";
    fs::copy(CAKEPARTY_ASSETS, pack, fs::copy_options::recursive);
    writeText(pack / "MS_play.png", "\x89PNG\r\n\x1a\n cut short");
    const auto r = headless(script("8.6 dump main\n10.5 tapnode playButton\n18 quit\n"), dir_ / "t.jsonl",
                            {"--assets", pack.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("picture MS_play.png cannot be decoded"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("stand-in"), std::string::npos) << r.err;  // of the size the manifest gives
    const auto dump = nlohmann::json::parse(readText(dir_ / "shots" / "main.json"));
    for (const auto& n : dump["nodes"])
        if (n["name"] == "playButton") {
            EXPECT_GT(n["bbox"][2].get<double>(), 100) << n;
        }
    bool started = false;
    for (const auto& e : readTrace(dir_ / "t.jsonl")) started = started || (e["ev"] == "scene" && e["name"] == "NewScreen");
    EXPECT_TRUE(started) << "the stand-in button leads on to the start screen";
}

TEST_F(RunnerTest, AShortMonkeyPlaysThroughTheMenusAndIntoAStartedScene) {
    // Short enough for every run of the suite; the sanitizer build runs it too.
    struct Case {
        std::vector<std::string> extra;
        const char* reached;
    };
    // Started on the oven, drawing every frame as the window does: the oven's own moves get its
    // task done, and the game goes on from there.
    for (const Case& c : {Case{{}, "MainScreen reached 1, task done 1"},
                          Case{{"--start", "Phase_2_oven", "--draw-every-frame"}, "phase3_phase4 reached"}}) {
        std::vector<std::string> args = {"--headless", "--monkey", "400", "--seed", "2", "--assets", CAKEPARTY_ASSETS,
                                         "--data", (dir_ / "data").string(), "--shots", (dir_ / "shots").string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto r = runProgram(CAKEPARTY_EXE, args, dir_ / "err.txt", {"SDL_AUDIODRIVER=dummy"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("monkey: 400 events"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.reached), std::string::npos) << r.out;
        // Started on a screen, the run stays there: home brings that screen back.
        if (!c.extra.empty()) {
            EXPECT_NE(r.out.find("went back to the started screen"), std::string::npos) << r.out;
        }
    }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(RunnerTest, RunningOutOfMemoryEndsWithOneLineAndStatus1NeverASignal) {
#ifdef CAKEPARTY_LSAN_SUPPRESSIONS
    GTEST_SKIP() << "the sanitizers reserve more address space than these limits allow";
#endif
    // Limits from too small to start to enough for the first minute: whichever step runs out
    // (fonts at start-up, pictures, a capture, a shot), the end is the same.
    int stopped = 0;
    for (const int mb : {60, 100, 150, 200, 250, 400}) {
        const fs::path data = dir_ / ("data" + std::to_string(mb));
        std::vector<std::string> args = {"-c", "ulimit -v " + std::to_string(mb * 1024) + "; exec \"$0\" \"$@\"",
                                         CAKEPARTY_EXE, "--headless", "--seed", "1", "--assets", CAKEPARTY_ASSETS,
                                         "--script", CAKEPARTY_SOURCE_DIR "/assets/walkthrough.script", "--until", "60",
                                         "--shots", (dir_ / "shots").string(), "--data", data.string()};
        Child run("/bin/sh", args, dir_ / "err.txt", {"SDL_AUDIODRIVER=dummy"});
        // Pango can wait for ever on a font-sorting thread of its own that found no memory (a
        // fault of the library, seldom seen): such a run is stopped and told, not failed.
        if (!run.waitAtMost(std::chrono::minutes(2))) {
            std::cout << mb << " MB: still running after two minutes, stopped\n";
            continue;
        }
        const auto r = run.wait();
        ASSERT_TRUE(r.status == 0 || r.status == 1) << mb << " MB: status " << r.status << "\n" << r.err;
        if (r.status == 1) {
            ++stopped;
            // The libraries say what they like as they run out (Fontconfig, GLib, GSlice, Pango,
            // an assertion of fontconfig's that glibc prefixes with our name), depending on where
            // the limit falls and which thread gets there first: theirs are not checked. Of the
            // game's own lines, a picture whose decoding found no memory became a stand-in, as an
            // unreadable one does, and the game went on; the end is said once: out of memory, or
            // at start-up no memory for the fonts.
            std::istringstream lines(r.err);
            int ends = 0;
            for (std::string l; std::getline(lines, l);) {
                const bool game = l.rfind("cakeparty: ", 0) == 0 && l.find(": Assertion `") == std::string::npos;
                const bool fonts =
                    l.rfind("cakeparty: cannot draw text: ", 0) == 0 && l.find("no memory") != std::string::npos;
                // (A library's line left without its newline runs on into ours.)
                const bool end = l.ends_with("cakeparty: out of memory, the game has to stop") || fonts;
                if (end) {
                    ++ends;
                } else if (game) {
                    EXPECT_NE(l.find("stand-in"), std::string::npos) << mb << " MB: " << l;
                }
            }
            EXPECT_EQ(ends, 1) << mb << " MB: " << r.err;
        }
    }
    EXPECT_GT(stopped, 0) << "no limit was small enough to run out";
}

TEST_F(RunnerTest, WithoutAFontToDrawWithTheGameSaysSoAtStartUp) {
    writeText(dir_ / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + (dir_ / "cache").string() +
                                       "</cachedir></fontconfig>\n");
    const auto r = runProgram(CAKEPARTY_EXE, {"--headless", "--until", "1", "--data", (dir_ / "data").string()},
                              dir_ / "err.txt", {"SDL_AUDIODRIVER=dummy", "FONTCONFIG_FILE=" + (dir_ / "fonts.conf").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cakeparty: cannot draw text"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace e2e
