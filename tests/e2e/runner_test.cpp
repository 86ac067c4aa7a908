// The headless program end to end: scene changes, sounds, dumps, shots, repeatability, errors.
#include <cairo.h>

#include <set>

#include "e2e_support.h"

namespace e2e {
namespace {

// Plays short timed scripts in the real program and judges it by what it leaves: exit status,
// error text, JSON trace, node dumps and pictures. The tests expect status 0 for a good run, 1
// when an output file cannot be written and 2 for a bad script or option. findEvent returns the
// first matching event or null, as a pointer into the caller's trace, so the trace has to stay
// alive and unchanged while it is used. A test that needs the last match walks the trace itself.
const nlohmann::json* findEvent(const std::vector<nlohmann::json>& trace, const std::string& ev,
                                const std::string& key, const std::string& value) {
    // The key is looked for before it is read because events carry different fields, and reading a
    // missing key of a const JSON object is undefined. The "ev" field is read without that check,
    // so each event must have it.
    for (const auto& e : trace)
        if (e["ev"] == ev && e.contains(key) && e[key] == value) return &e;
    return nullptr;
}

TEST_F(RunnerTest, SplashGivesWayToTheMainScreenAfterFourSeconds) {
    const auto r = headless(script("4.5 quit\n"), dir_ / "t.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = readTrace(dir_ / "t.jsonl");
    const auto* splash = findEvent(trace, "scene", "name", "SplashScreen");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ((*splash)["op"], "run");
    const auto* main = findEvent(trace, "scene", "name", "MainScreen");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ((*main)["op"], "replace");
    EXPECT_EQ((*main)["transition"], "none");
    // The scene change is due at 4.0 seconds, and the script quits at 4.5 to leave room for it.
    EXPECT_NEAR((*main)["t"].get<double>(), 4.0, 0.05);
    EXPECT_NE(findEvent(trace, "setting", "key", "SpineResetData"), nullptr);
    EXPECT_NE(findEvent(trace, "bridge", "call", "My_LanguageCodeIs"), nullptr);
}

TEST_F(RunnerTest, ATapOnTheMusicButtonPlaysTheClickAndSilencesTheMusic) {
    const auto r = headless(script("8.5 tapnode musicButton\n9 quit\n"), dir_ / "t.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = readTrace(dir_ / "t.jsonl");
    const auto* click = findEvent(trace, "effect", "file", "Other button.mp3");
    ASSERT_NE(click, nullptr);
    // The click is the first one in the trace, so this also shows that none was played before the
    // tap.
    EXPECT_GE((*click)["t"].get<double>(), 8.5);
    bool silenced = false;
    // Only a zero set at or after the tap counts; one from start-up would prove nothing about the
    // button.
    for (const auto& e : trace)
        if (e["ev"] == "volume" && e["channel"] == "music" && e["value"] == 0.0 && e["t"].get<double>() >= 8.5)
            silenced = true;
    EXPECT_TRUE(silenced);
}

TEST_F(RunnerTest, ADumpListsNamedNodesWithTheirBoxes) {
    // The script has no quit after the dump, and the run still has to end by itself with status 0.
    const auto r = headless(script("6 dump main\n"), dir_ / "t.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dump = nlohmann::json::parse(readText(dir_ / "shots" / "main.json"));
    EXPECT_EQ(dump["scene"], "MainScreen");
    std::set<std::string> names;
    for (const auto& n : dump["nodes"]) {
        names.insert(n["name"].get<std::string>());
        if (n["name"] == "playButton") {
            EXPECT_EQ(n["texture"], "MS_play.png");
            EXPECT_GT(n["bbox"][2].get<double>(), 50);
            EXPECT_GE(n["parent"].get<int>(), 0);
        }
    }
    // Only these names have to be there; other nodes may be added to the screen without breaking
    // the test.
    for (const char* want : {"background", "musicButton", "playButton", "shareButton", "titleBoard"})
        EXPECT_TRUE(names.count(want)) << want;
}

TEST_F(RunnerTest, AShotShowsAPictureNotABlankFrame) {
    const auto r = headless(script("7 shot main\n"), dir_ / "t.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    cairo_surface_t* s = cairo_image_surface_create_from_png((dir_ / "shots" / "main.png").c_str());
    // Cairo reports a missing or unreadable file through the surface's status and not by a null
    // pointer, so this comes before any pixel is read.
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(s), 768);
    EXPECT_EQ(cairo_image_surface_get_height(s), 1024);
    std::set<uint32_t> colours;
    const auto* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Samples every 16th pixel both ways, 64 rows of 48, or 3072 in all. Rows are stepped by the
    // stride, which may be longer than 768 × 4 bytes. The set keeps copies of the values, so the
    // surface can be destroyed before they are counted; a blank frame would give a single colour.
    for (int y = 0; y < 1024; y += 16)
        for (int x = 0; x < 768; x += 16) colours.insert(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
    cairo_surface_destroy(s);
    EXPECT_GT(colours.size(), 20u);
}

TEST_F(RunnerTest, TheSameSeedGivesTheSameTraceTwice) {
    const auto s = script("8.5 tapnode musicButton\n9 tapnode musicButton\n12 quit\n");
    ASSERT_EQ(headless(s, dir_ / "a.jsonl").status, 0);
    // The first run leaves its store here. Kept, it would give the second run a different start
    // and could change the trace.
    fs::remove_all(dir_ / "data");
    ASSERT_EQ(headless(s, dir_ / "b.jsonl").status, 0);
    const std::string a = readText(dir_ / "a.jsonl");
    // Two empty files would be equal too.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, readText(dir_ / "b.jsonl"));
}

TEST_F(RunnerTest, BadScriptLinesStopWithStatus2AndNameTheLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    for (const Case c : {Case{"1 tap 10 10\n2 jump 1 2\n", "line 2"}, Case{"2 tap 1 1\n1 tap 1 1\n", "line 2"},
                         Case{"1 shot ../x\n", "line 1"}, Case{"# ok\n\n5 tapnode noSuchNode\n", "line 3"},
                         Case{"1 tap 1\n", "line 1"}, Case{"1 native NoSuchCall 1\n", "line 1"}}) {
        const auto r = headless(script(c.text), dir_ / "t.jsonl");
        EXPECT_EQ(r.status, 2) << c.text;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.text << " -> " << r.err;
    }
    // A runaway word is echoed cut short, with its length.
    const auto r = headless(script("1 " + std::string(1 << 20, 'x') + " 1 1\n"), dir_ / "t.jsonl");
    EXPECT_EQ(r.status, 2);
    // The word alone is 1 << 20 = 1048576 bytes, so a message under 400 shows it was cut, and the
    // next check that its full length is still told.
    EXPECT_LT(r.err.size(), 400u);
    EXPECT_NE(r.err.find("(1048576 bytes)"), std::string::npos) << r.err.substr(0, 400);
}

TEST_F(RunnerTest, ATraceOrFrameTimesFileThatCannotBeWrittenFailsTheRun) {
    const auto s = script("1 quit\n");
    // Writing to /dev/full fails as on a full disk, although opening it succeeds. The cases cover
    // the trace of a scripted run, the frame times file and the trace of a monkey run.
    for (const auto& [trace, extra] : {std::pair<fs::path, std::vector<std::string>>{"/dev/full", {}},
                                       {dir_ / "t.jsonl", {"--frame-times", "/dev/full"}},
                                       {"/dev/full", {"--monkey", "3"}}}) {
        const auto r = headless(s, trace, extra);
        EXPECT_EQ(r.status, 1) << trace << " " << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    }
}

TEST_F(RunnerTest, AScriptAimedForOneFrameIsRefusedOnlyWhereTheScreensLayOutDifferently) {
    const auto s = script("# aimed\n0 frame 768x1024\n0.5 quit\n");
    // The window's own size and the landscape screens lay out as the default frame does.
    for (const char* frame : {"768x1024", "576x768", "1024x768", "1920x1080", "1536x2048"})
        EXPECT_EQ(headless(s, dir_ / "t.jsonl", {"--frame", frame}).status, 0) << frame;
    // 800x1216 is taller for its width than the aimed frame, about 0.66 against 0.75, and gets
    // another layout.
    const auto r = headless(s, dir_ / "t.jsonl", {"--frame", "800x1216"});
    EXPECT_EQ(r.status, 2);
    // The message has to give the line, the frame in use and the option that would make the script
    // fit.
    for (const char* says : {"line 2", "800x1216", "--frame 768x1024"})
        EXPECT_NE(r.err.find(says), std::string::npos) << says << " -> " << r.err;
}

TEST_F(RunnerTest, StartRunsTheNamedScreenInPlaceOfTheSplash) {
    // The room scene only ever lives pushed over the party, so its pop back must find one.
    struct Case {
        const char* screen;
        const char* below;
    };
    // A null below means the screen runs alone and nothing may be pushed; otherwise it names the
    // scene that has to lie underneath.
    for (const Case& c : {Case{"CakeMaker_View", nullptr}, Case{"phase_8", "phase_7"}}) {
        const auto r = headless(script("0.5 quit\n"), dir_ / "t.jsonl", {"--start", c.screen});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto trace = readTrace(dir_ / "t.jsonl");
        // With phase_8 the scene underneath may run first, so only the last running event tells
        // which screen the player ends on.
        std::string last;
        for (const auto& e : trace)
            if (e["ev"] == "running") last = e["name"];
        EXPECT_EQ(last, c.screen);
        const auto* pushed = findEvent(trace, "scene", "op", "push");
        if (c.below) {
            ASSERT_NE(pushed, nullptr) << c.screen;
            EXPECT_EQ((*pushed)["name"], c.screen);
            EXPECT_NE(findEvent(trace, "scene", "name", c.below), nullptr) << c.screen;
        } else {
            EXPECT_EQ(pushed, nullptr) << c.screen;
        }
    }
}

TEST_F(RunnerTest, WrongOptionsAreRefusedWithAMessage) {
    // Naming the type of the first list fixes it for the whole loop. The cases are a size that is
    // no size, an option without its value, a negative time, an unknown option and an unknown
    // screen.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--frame", "big"}, {"--seed"}, {"--until", "-1"}, {"--nonsense"},
          {"--start", "NoSuchScreen"}}) {
        const auto r = runProgram(CAKEPARTY_EXE, args, dir_ / "err.txt");
        EXPECT_EQ(r.status, 2) << args.front();
        EXPECT_NE(r.err.find("cakeparty:"), std::string::npos) << args.front();
    }
}

TEST_F(RunnerTest, CallsFromTheShellReachTheGameAndItsStore) {
    const auto r = headless(script("5 native ScaleMyView 80\n5.1 native isAdColonyAdAvailable\n6 pause\n"
                                   "6.5 resume\n6.8 dump squeezed\n7 quit\n"),
                            dir_ / "t.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = readTrace(dir_ / "t.jsonl");
    // This finds the first store of the key, so it shows only that there is one; the value that
    // counts is found by the loop below.
    const auto* ratio = findEvent(trace, "setting", "key", "Scale_Ratio");
    ASSERT_NE(ratio, nullptr);
    // The launch stores 1.0 first; the squeeze stores ScalePixels / 100 = 0.81 after it.
    double last = 0;
    for (const auto& e : trace)
        if (e["ev"] == "setting" && e["key"] == "Scale_Ratio") last = e["value"].get<double>();
    EXPECT_NEAR(last, 0.81, 1e-4);
    // The dump is taken at 6.8, after the pause and resume, so the squeeze has to outlast both.
    const auto dump = nlohmann::json::parse(readText(dir_ / "shots" / "squeezed.json"));
    EXPECT_NEAR(dump["nodes"][0]["sy"].get<double>(), 0.81, 1e-3);

    const auto* box = findEvent(trace, "messagebox", "title", "AdColony ad Available");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ((*box)["text"], "AdColony ad Available");
    const auto* ad = findEvent(trace, "setting", "key", "isAdColonyAdAvailable");
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ((*ad)["value"], true);

    // Collects event names from the pause at 6.0 onwards, leaving out what the two native calls
    // traced earlier.
    std::vector<std::string> order;
    for (const auto& e : trace)
        if (e["t"].get<double>() >= 6.0) order.push_back(e["ev"].get<std::string>());
    // The order matters: on pause the setting is stored and flushed before the sounds stop, and
    // resume follows the same pattern. Any other event in between fails the test.
    const std::vector<std::string> expected = {"pause",  "setting", "flush",  "effects_pause_all", "music_pause",
                                               "resume", "setting", "flush",  "effects_resume_all", "music_resume"};
    // The comparison takes the first ten entries, so there must be that many; what follows them is
    // ignored.
    ASSERT_GE(order.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + long(expected.size())), expected);
}

TEST_F(RunnerTest, TheWindowRunsUnderXvfbTakesAShotAndQuits) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const auto s = script("1 shot window\n1.2 quit\n");
    // No --headless here, so a real window opens. The -a lets xvfb-run pick a free display number,
    // which keeps parallel runs apart, and the 800x1100 screen has room for a 768x1024 window.
    const auto r = runProgram("xvfb-run", {"-a", "-s", "-screen 0 800x1100x24", CAKEPARTY_EXE, "--assets",
                                           CAKEPARTY_ASSETS, "--script", s.string(), "--shots", dir_.string(),
                                           "--data", (dir_ / "data").string()},
                              dir_ / "err.txt",
                              {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                               // X libraries that SDL loads and unloads keep a few bytes the leak
                               // checker cannot name; memory errors are still caught.
                               "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(r.status, 0) << r.err;
    // --shots names dir_ itself in this test, so the picture is not in a shots folder.
    EXPECT_TRUE(fs::exists(dir_ / "window.png"));
}

}  // namespace
}  // namespace e2e
