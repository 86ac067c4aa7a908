// The desktop shell's answers: pictures copied under names that never overwrite, and
// headless calls that only leave a trace line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "desktop/desktop_bridge.h"
#include "desktop/trace.h"
#include "engine/core/director.h"
#include "engine/io/diagnostics.h"
#include "engine/platform/java_bridge.h"
#include "engine/platform/native_callbacks.h"
#include "game/app/demo_class.h"
#include "tests/support/temp_dir.h"

namespace cakeparty {
namespace {
namespace fs = std::filesystem;

// Gives each test its own folder holding a small source picture. The bridge registry and the
// director are shared by the whole process, and a registration can carry a pointer to a test's
// Trace or a callback into its locals, so both are cleared after each test.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty path the files below would land in the working directory; a fatal failure
        // here keeps the test body from running.
        ASSERT_FALSE(dir_.empty());
        testsupport::writeText(dir_ / "Image_Save.png", "picture");
    }
    void TearDown() override {
        engine::JavaBridge::unregisterAll();
        engine::Director::getInstance()->reset();
    }
    // Must stay declared before dir_, which is initialised from it.
    testsupport::TempDir tmp_{"cakeparty-bridge"};
    const fs::path dir_ = tmp_.path();

    // Sorted, because a directory is listed in no fixed order. Folders are listed too, and a
    // folder that does not exist gives an empty list, not an exception.
    static std::vector<fs::path> filesIn(const fs::path& folder) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(BridgeTest, CopiesNeverOverwriteAnEarlierPicture) {
    // Neither this folder nor its parent exists yet; the first copy has to make both. The second
    // copy then meets a taken name and gets the number 2, while a source that is not there gives
    // an empty string.
    const fs::path out = dir_ / "Pictures" / "cakeparty";
    const std::string a = copyUnique((dir_ / "Image_Save.png").string(), out.string(), "Image_Save.png");
    const std::string b = copyUnique((dir_ / "Image_Save.png").string(), out.string(), "Image_Save.png");
    EXPECT_EQ(fs::path(a).filename(), "Image_Save.png");
    EXPECT_EQ(fs::path(b).filename(), "Image_Save-2.png");
    EXPECT_EQ(copyUnique((dir_ / "missing.png").string(), out.string(), "missing.png"), "");
}

TEST_F(BridgeTest, HeadlessCallsAreTraceLinesAndTouchNothingOutside) {
    const fs::path pictures = dir_ / "pictures";
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    Trace trace;
    ASSERT_TRUE(trace.open((dir_ / "t.jsonl").string(), nullptr));
    bool quit = false;
    registerDesktopBridge({true, dir_.string(), &trace, [&] { quit = true; }});
    demoClass::Open_Share_Sheet();
    demoClass::saveToGallry((dir_ / "Image_Save.png").string());
    demoClass::getInstance();
    demoClass::My_LanguageCodeIs(4);
    ::unsetenv("XDG_PICTURES_DIR");
    EXPECT_FALSE(fs::exists(pictures));
    EXPECT_FALSE(quit);
    // Read while the trace is still open, so each call must have put its line in the file by the
    // time it returns.
    std::ifstream in(dir_ / "t.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["call"], "Open_Share_Sheet");
    EXPECT_EQ(lines[0]["arg"], "Image_Save.png");
    EXPECT_EQ(lines[1]["call"], "saveToGallry");
    EXPECT_EQ(lines[2]["call"], "getInstance");
    // The call passed 4 and the trace holds 13: the number is translated on its way to the bridge.
    EXPECT_EQ(lines[3]["arg"], "13");
}

TEST_F(BridgeTest, ShareTakesOnlyTheFileNamePartOfItsArgument) {
    // A shell that passes a path must not make the desktop copy from outside the writable folder.
    const fs::path pictures = dir_ / "pictures";
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);  // no viewer is started
    registerDesktopBridge({false, (dir_ / "data").string(), nullptr, nullptr});
    fs::create_directories(dir_ / "data");
    // From the data folder the argument below leads up to the fixture's picture, which holds other
    // text. The content of the copy therefore tells which of the two files was taken.
    std::ofstream(dir_ / "data" / "Image_Save.png") << "inside";
    engine::JavaBridge::callStaticVoidMethod(kShellBridgeClass, "SaveImageAndroidJNI", "(Ljava/lang/String;)V",
                                             "../Image_Save.png");
    ::unsetenv("XDG_PICTURES_DIR");
    ::setenv("PATH", path.c_str(), 1);
    const auto copies = filesIn(pictures / "cakeparty");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(testsupport::readText(copies[0]), "inside");
}

TEST_F(BridgeTest, CopiesAreMadeAsTheUmaskSaysAndAFailureSaysWhy) {
    struct Case {
        mode_t umask, mode;
    };
    // The umask belongs to the whole process, so the old one is kept and put back after the loop.
    const mode_t before = ::umask(022);
    // The wanted mode is 0666 without the bits of the umask: 027 takes the group's write bit and
    // all bits for others, leaving 0640. A copy left at a fixed 0600 would pass only the third
    // case.
    for (const Case& c : {Case{022, 0644}, Case{027, 0640}, Case{077, 0600}, Case{0, 0666}}) {
        ::umask(c.umask);
        const std::string copy = copyUnique((dir_ / "Image_Save.png").string(), (dir_ / "u").string(), "p.png");
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(fs::status(copy).permissions(), fs::perms(c.mode)) << std::oct << c.umask;
    }
    ::umask(before);
    // A file where the folder should be: the message names that, not a later "no such file".
    testsupport::writeText(dir_ / "taken", "a file");
    engine::diag::setVerbose(true);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(copyUnique((dir_ / "Image_Save.png").string(), (dir_ / "taken" / "cakeparty").string(), "p.png"), "");
    const std::string said = ::testing::internal::GetCapturedStderr();
    engine::diag::setVerbose(false);
    EXPECT_NE(said.find("cannot make the folder: Not a directory"), std::string::npos) << said;

    // A disk that fills up part way through the copy (a file size limit stands in for it, with
    // no disk to fill): the message gives the system's reason, and nothing half-written stays.
    testsupport::writeText(dir_ / "big.png", std::string(64 * 1024, 'p'));
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit small = was;
    // Only the soft limit goes down. The hard one stays, so the process may raise the limit again
    // without special rights.
    small.rlim_cur = 4096;  // room for the captured message, not for the picture
    // A write past the limit raises this signal, which by default ends the process. Once it is
    // ignored, the write fails with EFBIG, and that is the reason looked for in the message.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    engine::diag::setVerbose(true);
    ::testing::internal::CaptureStderr();
    // The limit holds for every file this process writes, so it is set just before the one copy
    // and lifted right after it. The picture has 65536 bytes against the 4096 allowed, so the copy
    // cannot be finished.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string full = copyUnique((dir_ / "big.png").string(), (dir_ / "full").string(), "p.png");
    ::setrlimit(RLIMIT_FSIZE, &was);
    const std::string told = ::testing::internal::GetCapturedStderr();
    engine::diag::setVerbose(false);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(full, "");
    EXPECT_NE(told.find(std::string("cannot write the copy: ") + std::strerror(EFBIG)), std::string::npos) << told;
    EXPECT_TRUE(filesIn(dir_ / "full").empty()) << "neither a copy nor its temporary";
}

TEST_F(BridgeTest, CopiesNeverReplaceAFileAndLeaveNoTemporaries) {
    const fs::path out = dir_ / "out";
    testsupport::writeText(out / "p.png", "earlier");
    testsupport::writeText(out / "p-2.png", "earlier too");
    const std::string c = copyUnique((dir_ / "Image_Save.png").string(), out.string(), "p.png");
    // Both p.png and p-2.png are taken, so the search for a free name has to go on to 3. The count
    // of three files below also shows that no temporary stayed.
    EXPECT_EQ(fs::path(c).filename(), "p-3.png");
    EXPECT_EQ(testsupport::readText(out / "p.png"), "earlier");
    EXPECT_EQ(testsupport::readText(out / "p-2.png"), "earlier too");
    EXPECT_EQ(testsupport::readText(c), "picture");
    EXPECT_EQ(filesIn(out).size(), 3u);
}

TEST_F(BridgeTest, GalleryCopiesEachPhotoUnderANewName) {
    const fs::path pictures = dir_ / "pictures";
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    registerDesktopBridge({false, dir_.string(), nullptr, nullptr});
    // Each round overwrites the same source file, as a new photo does. The saves can fall within
    // one second, so a name made from the time to the second would not be enough to keep them
    // apart.
    for (const char* content : {"first", "second", "third"}) {
        testsupport::writeText(dir_ / "Phase9_Image_Save.png", content);
        demoClass::saveToGallry((dir_ / "Phase9_Image_Save.png").string());
    }
    ::unsetenv("XDG_PICTURES_DIR");
    std::vector<std::string> texts;
    for (const auto& f : filesIn(pictures / "cakeparty")) texts.push_back(testsupport::readText(f));
    // Sorted by content, so the test does not depend on which copy got which name.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(BridgeTest, AGalleryCopyThatCannotBeMadeIsToldToTheGame) {
    // The pictures folder is a file: nothing can go in it.
    testsupport::writeText(dir_ / "pictures", "a file");
    ::setenv("XDG_PICTURES_DIR", (dir_ / "pictures").c_str(), 1);
    registerDesktopBridge({false, dir_.string(), nullptr, nullptr});
    registerNativeCallbacks();
    testsupport::writeText(dir_ / "Phase9_Image_Save.png", "photo");
    EXPECT_FALSE(demoClass::saveToGallry((dir_ / "Phase9_Image_Save.png").string()));
    ::setenv("XDG_PICTURES_DIR", (dir_ / "gallery").c_str(), 1);
    // The bridge is not registered again, so the folder has to be looked up at each save for this
    // one to succeed.
    EXPECT_TRUE(demoClass::saveToGallry((dir_ / "Phase9_Image_Save.png").string()));
    ::unsetenv("XDG_PICTURES_DIR");
    // The fixture's TearDown clears the Java bridge but not these callbacks.
    engine::NativeCallbacks::unregisterAll();
}

TEST_F(BridgeTest, AnUnfinishedCopyOfOursIsClearedByTheNextAndNothingElseIsTouched) {
    const fs::path pictures = dir_ / "pictures";
    const fs::path ours = pictures / "cakeparty";
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    registerDesktopBridge({false, dir_.string(), nullptr, nullptr});
    testsupport::writeText(dir_ / "Phase9_Image_Save.png", "photo");
    // This first save makes the folder and yields a real picture name, from which the first
    // leftover's name is built.
    demoClass::saveToGallry((dir_ / "Phase9_Image_Save.png").string());
    const std::vector<fs::path> first = filesIn(ours);
    ASSERT_EQ(first.size(), 1u);
    // What a copy cut short leaves: the temporary of a picture named as the game names them.
    const std::string cut = first[0].filename().string() + ".tmp-a1B2c3";
    // Age tells an abandoned temporary from one still being written: two minutes is old enough to
    // be cleared, while the file made just before the save must stay.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    struct Left {
        fs::path path;
        bool removed;
    };
    // A file goes only if it lies directly in this folder and its whole name fits: a picture name
    // of ours, then .tmp- and six characters. The rows that stay break one of these rules each,
    // such as a letter among the digits of the time or an ending of three characters.
    const Left left[] = {
        {ours / cut, true},
        {ours / "cakeparty-2026-01-02-030405.png.tmp-Zz9Zz9", true},
        {ours / "cakeparty-2026-01-02-030405.png", false},          // a finished picture
        {ours / "holiday.png.tmp-Zz9Zz9", false},                   // not a name of ours
        {ours / "cakeparty-2026-01-02-030405.png.tmp-Zz9", false},  // not a temporary of ours
        {ours / "cakeparty-2026-01-02-0304x5.png.tmp-Zz9Zz9", false},
        {ours / "keep" / "cakeparty-2026-01-02-030405.png.tmp-Zz9Zz9", false},  // deeper down
        {pictures / "cakeparty-2026-01-02-030405.png.tmp-Zz9Zz9", false},      // outside our folder
    };
    for (const Left& l : left) {
        ASSERT_TRUE(testsupport::writeText(l.path, "left"));
        // Set after the text is written, since writing would make the file new again.
        fs::last_write_time(l.path, old);
    }
    // One being written right now by another run, one linking out of the folder, a folder.
    const fs::path fresh = ours / "cakeparty-2026-01-02-030406.png.tmp-Fresh1";
    testsupport::writeText(fresh, "being written");
    const fs::path linked = ours / "cakeparty-2026-01-02-030407.png.tmp-Link01";
    // The link's name fits but its target is the photo itself, whose text is checked below to show
    // that the link was not followed.
    fs::create_symlink(dir_ / "Phase9_Image_Save.png", linked);
    const fs::path folder = ours / "cakeparty-2026-01-02-030408.png.tmp-Dir001";
    fs::create_directories(folder);
    // Aged like the files above, so that being a folder, not being new, is what has to keep it.
    fs::last_write_time(folder, old);

    demoClass::saveToGallry((dir_ / "Phase9_Image_Save.png").string());
    ::unsetenv("XDG_PICTURES_DIR");
    for (const Left& l : left) EXPECT_EQ(fs::exists(l.path), !l.removed) << l.path;
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_EQ(testsupport::readText(dir_ / "Phase9_Image_Save.png"), "photo");
    EXPECT_TRUE(fs::is_directory(folder));
    // The result is the number of files removed. The fresh file and the link are still there and
    // do not count, and a folder that does not exist gives 0 as well.
    EXPECT_EQ(removeLeftoverCopies(ours.string()), 0) << "nothing more of ours is left";
    EXPECT_EQ(removeLeftoverCopies((dir_ / "absent").string()), 0);
}

TEST_F(BridgeTest, ShareHandsThePathToTheViewerAsOneArgumentWithoutAShell) {
    // Quotes, spaces and shell syntax in the folder name reach the viewer untouched and run nothing.
    const fs::path pictures = dir_ / "my \"pics\"; touch pwned; $(touch pwned2)";
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    const fs::path viewer = dir_ / "viewer";
    const fs::path seen = dir_ / "seen.txt";
    // The viewer holds none of our files open: not the trace, nor one a library opened plainly.
    Trace trace;
    ASSERT_TRUE(trace.open((dir_ / "held-trace.jsonl").string(), nullptr));
    // Opened without O_CLOEXEC, so a started program would inherit it unless the bridge sees to it
    // that it does not.
    const int plain = ::open((dir_ / "Image_Save.png").c_str(), O_RDONLY);
    const fs::path fds = dir_ / "fds.txt";
    // The script lists its open descriptors first, then writes its argument count and first
    // argument to a temporary and renames that. Once seen.txt exists, both files are therefore
    // complete and the wait below can end.
    testsupport::writeText(viewer, "#!/bin/sh\nls -l /proc/$$/fd/ > \"" + fds.string() + "\"\nprintf '%s\\n' \"$#\" \"$1\" > \"" +
                                       seen.string() + ".tmp\"\nmv \"" + seen.string() + ".tmp\" \"" + seen.string() +
                                       "\"\n");
    fs::permissions(viewer, fs::perms::owner_all);
    BridgeDef def{false, dir_.string(), nullptr, nullptr};
    def.opener = viewer.string();
    registerDesktopBridge(def);
    const fs::path cwd = fs::current_path();
    // The touch commands in the folder name use relative paths. If a shell ran them, their files
    // would appear here, where the test looks for them.
    fs::current_path(dir_);
    demoClass::Open_Share_Sheet();
    ::unsetenv("XDG_PICTURES_DIR");
    while (!fs::exists(seen)) ::usleep(10000);  // the viewer runs on its own: however long it takes
    fs::current_path(cwd);
    const auto copies = filesIn(pictures / "cakeparty");
    ASSERT_EQ(copies.size(), 1u);
    // The leading 1 is the argument count: the spaces in the path did not split it.
    EXPECT_EQ(testsupport::readText(seen), "1\n" + copies[0].string() + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_FALSE(fs::exists(dir_ / "pwned2"));
    ::close(plain);
    const std::string open = testsupport::readText(fds);
    EXPECT_EQ(open.find("held-trace.jsonl"), std::string::npos) << open;
    EXPECT_EQ(open.find("Image_Save.png"), std::string::npos) << open;
}

TEST(PicturesFolder, OnlyAbsoluteFoldersCountFromTheEnvironment) {
    testsupport::TempDir tmp{"cakeparty-home"};
    const std::string home = tmp.path().string();
    testsupport::writeText(tmp.path() / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    struct Case {
        const char *pictures, *home, *config;
        std::string want;
    };
    // The rows walk down the order of choice. An absolute XDG_PICTURES_DIR wins; a relative one is
    // passed over for the user-dirs file, found in XDG_CONFIG_HOME if that is absolute and in
    // .config under the home if not. Without that file the folder is Pictures in the home. With no
    // absolute home to build on, the result is empty.
    const Case cases[] = {
        {"/srv/photos", nullptr, nullptr, "/srv/photos/cakeparty"},
        {"-rf", home.c_str(), nullptr, home + "/Bilder/cakeparty"},  // relative: ignored
        {nullptr, home.c_str(), "relative-config", home + "/Bilder/cakeparty"},
        {nullptr, home.c_str(), "/nowhere", home + "/Pictures/cakeparty"},
        {"pics", "relative-home", nullptr, ""},
        {nullptr, nullptr, nullptr, ""},
    };
    // A null value removes the variable, which is not the same as setting it to an empty string.
    auto set = [](const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    };
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        set("XDG_PICTURES_DIR", c.pictures);
        set("HOME", c.home);
        set("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(picturesFolder(), c.want) << (c.pictures ? c.pictures : "-") << " " << (c.home ? c.home : "-");
    }
    ::unsetenv("XDG_PICTURES_DIR");
    ::unsetenv("XDG_CONFIG_HOME");
    set("HOME", savedHome.empty() ? nullptr : savedHome.c_str());
}

TEST_F(BridgeTest, WithSharingOffShareKeepsTheGalleryCopyInTheChosenFolderAndStartsNoViewer) {
    const fs::path chosen = dir_ / "kids pictures", seen = dir_ / "seen.txt", viewer = dir_ / "viewer";
    testsupport::writeText(viewer, "#!/bin/sh\ntouch \"" + seen.string() + "\"\n");
    fs::permissions(viewer, fs::perms::owner_all);
    Trace trace;
    ASSERT_TRUE(trace.open((dir_ / "t.jsonl").string(), nullptr));
    BridgeDef def{false, dir_.string(), &trace, nullptr};
    // A working viewer is set although none should start: if one did, it would leave seen.txt
    // behind.
    def.opener = viewer.string();
    def.share = false;
    // Used exactly as given: the copies land in it directly, with no cakeparty folder added as
    // there is below XDG_PICTURES_DIR.
    def.pictures = chosen.string();
    registerDesktopBridge(def);
    demoClass::Open_Share_Sheet();
    demoClass::saveToGallry((dir_ / "Image_Save.png").string());
    ::usleep(200000);  // time enough for a viewer, had one been started, to leave its mark
    EXPECT_FALSE(fs::exists(seen));
    const auto copies = filesIn(chosen);
    ASSERT_EQ(copies.size(), 2u) << "the share's copy and the photo's, straight into the chosen folder";
    EXPECT_EQ(testsupport::readText(copies[0]), "picture");
    std::ifstream in(dir_ / "t.jsonl");
    std::vector<std::string> calls;
    for (std::string l; std::getline(in, l);) calls.push_back(nlohmann::json::parse(l)["call"]);
    // With sharing off, the share sheet is traced as a gallery save too, so the two different
    // calls leave two equal lines.
    EXPECT_EQ(calls, (std::vector<std::string>{"saveToGallry", "saveToGallry"})) << "no share hand-off";
}

TEST(UserDirs, PicturesFolderFromTheUserDirsFile) {
    struct Case {
        const char* text;
        const char* want;
    };
    // The home is passed in, so these cases need neither a file nor the environment. A leading
    // $HOME is replaced by it, and blanks around the line and a carriage return are accepted. An
    // empty value, the bare home, a commented line and a text without the entry all give an empty
    // string.
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/ann/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
        {"  XDG_PICTURES_DIR=\"$HOME/Pictures Two\"  \r\n", "/home/ann/Pictures Two"},
        {"XDG_PICTURES_DIR=\"$HOME/\"", ""},  // "disabled": the home itself
        {"XDG_PICTURES_DIR=\"\"", ""},
        {"#XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_MUSIC_DIR=\"$HOME/Music\"", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(picturesDirFromUserDirs(c.text, "/home/ann"), c.want) << c.text;
}

}  // namespace
}  // namespace cakeparty
