// What a parent sets: the settings files, the options over them, and what the quit setting
// does to the requests that end the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <filesystem>

#include "desktop/options.h"
#include "desktop/quit_gate.h"
#include "desktop/settings.h"
#include "tests/support/temp_dir.h"

namespace cakeparty {
namespace {
namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
struct EnvFor {
    EnvFor(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before setenv runs, since the pointer getenv
        // returns may not stay valid once the variable changes.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    // A variable that was not set before is removed again rather than left empty, because code
    // reading it can tell the two apart.
    ~EnvFor() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The defaults are what loadSettings must give when neither a file nor an option says anything, so
// a row names just the fields that differ.
struct Expect {
    bool fullscreen = false, mute = false, share = true, quit = true;
    const char* pictures = "";
};

void expectSettings(const ParentSettings& s, const Expect& e) {
    EXPECT_EQ(s.fullscreen, e.fullscreen);
    EXPECT_EQ(s.mute, e.mute);
    EXPECT_EQ(s.share, e.share);
    EXPECT_EQ(s.quit, e.quit);
    EXPECT_EQ(s.pictures, e.pictures);
}

TEST(Settings, FilesGiveTheSettingsAndBadLinesNameFileLineAndKey) {
    testsupport::TempDir dir;
    EnvFor home("HOME", "/home/ann");
    struct Case {
        const char* text;  ///< nullptr: the path is a folder, which cannot be read
        Expect want;
        std::vector<std::string> says;  ///< each message holds these, in order of the messages
    };
    // The first row also fixes how loosely a line is read: "  Mute=ON" must turn mute on despite
    // the indent, the capitals and the absent spaces. The row with a byte order mark, CRLF ends
    // and quotes must give plain /srv/a b.
    const Case cases[] = {
        {"# a small child plays alone\nfullscreen = yes\n  Mute=ON\nshare = no\n; comment\nquit = false\n"
         "pictures = /srv/kids photos\n",
         {true, true, false, false, "/srv/kids photos"}, {}},
        {"", {}, {}},
        {"fullscreen = yes\ncolour = red\n", {.fullscreen = true}, {"settings.ini:2: unknown setting 'colour'"}},
        {"mute = maybe\nquit = no\nshare\n", {.quit = false},
         {"settings.ini:1: mute: 'maybe' is not yes or no; no is used", "settings.ini:3: not a 'key = value'"}},
        {"pictures = Pictures/kids\n", {}, {"settings.ini:1: pictures: 'Pictures/kids' is not an absolute folder"}},
        {"pictures = ~/Kids\n", {.pictures = "/home/ann/Kids"}, {}},
        {"\xEF\xBB\xBFmute = yes\r\npictures = \"/srv/a b\"\r\n", {.mute = true, .pictures = "/srv/a b"}, {}},
        {nullptr, {}, {"settings.ini: cannot be read"}},
    };
    int k = 0;
    for (const Case& c : cases) {
        // Each case has its own numbered folder, 1/settings.ini, 2/settings.ini and so on, so the
        // last case can make a folder of that name without meeting an earlier file.
        const fs::path f = dir / std::to_string(++k) / "settings.ini";
        if (c.text) testsupport::writeText(f, c.text);
        else fs::create_directories(f);
        SCOPED_TRACE(c.text ? c.text : "(a folder)");
        std::vector<std::string> messages;
        expectSettings(loadSettings({f.string()}, {}, &messages), c.want);
        // Stops here on a mismatch, because the loop below indexes c.says by the message number.
        // The first message is printed only if there is one, as front() on an empty vector is
        // undefined.
        ASSERT_EQ(messages.size(), c.says.size()) << (messages.empty() ? "" : messages.front());
        for (size_t i = 0; i < messages.size(); ++i) {
            // The expected texts begin at "settings.ini", so the folder is checked apart: a
            // message must tell which of several files of that name it means.
            EXPECT_NE(messages[i].find(f.parent_path().string()), std::string::npos) << messages[i];
            EXPECT_NE(messages[i].find(c.says[i]), std::string::npos) << messages[i];
        }
    }
}

TEST(Settings, TheUsersFileIsOverTheSystemsAndAnOptionOverBoth) {
    testsupport::TempDir dir;
    testsupport::writeText(dir / "etc.ini", "fullscreen = yes\nquit = no\nshare = no\n");
    testsupport::writeText(dir / "user.ini", "share = yes\nmute = yes\n");
    // Later files win. The absent one stands between the two others to show that reading goes on
    // past it.
    const std::vector<std::string> files = {(dir / "etc.ini").string(), (dir / "absent.ini").string(),
                                            (dir / "user.ini").string()};
    std::vector<std::string> messages;
    // share is left at its default of true, yet it tests the order: etc.ini says no and user.ini
    // then says yes. quit stays false because user.ini does not mention it.
    expectSettings(loadSettings(files, {}, &messages), {.fullscreen = true, .mute = true, .quit = false});
    EXPECT_TRUE(messages.empty()) << "a missing file is no fault";

    std::vector<const char*> args = {"cakeparty", "--windowed", "--quit", "--no-share", "--pictures", "/tmp/pics"};
    const auto o = parseOptions(int(args.size()), args.data(), nullptr);
    ASSERT_TRUE(o);
    // Each option given contradicts the files, while mute has no option and so keeps the yes from
    // user.ini.
    expectSettings(loadSettings(files, o->given, &messages),
                   {.fullscreen = false, .mute = true, .share = false, .quit = true, .pictures = "/tmp/pics"});
}

TEST(Settings, EachSwitchHasAnOptionEachWay) {
    struct Case {
        const char* option;
        // A pointer to member lets one loop check each row against its own field.
        std::optional<bool> SettingOverrides::*field;
        bool value;
    };
    const Case cases[] = {
        {"--fullscreen", &SettingOverrides::fullscreen, true}, {"--windowed", &SettingOverrides::fullscreen, false},
        {"--mute", &SettingOverrides::mute, true},             {"--sound", &SettingOverrides::mute, false},
        {"--share", &SettingOverrides::share, true},           {"--no-share", &SettingOverrides::share, false},
        {"--quit", &SettingOverrides::quit, true},             {"--no-quit", &SettingOverrides::quit, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args = {"cakeparty", c.option};
        const auto o = parseOptions(int(args.size()), args.data(), nullptr);
        ASSERT_TRUE(o) << c.option;
        // An empty optional equals neither true nor false, so an option that was parsed but not
        // recorded fails here even where false is expected.
        EXPECT_EQ(o->given.*(c.field), c.value) << c.option;
    }
    std::string err;
    std::vector<const char*> args = {"cakeparty", "--pictures"};
    EXPECT_FALSE(parseOptions(int(args.size()), args.data(), &err));
    EXPECT_NE(err.find("--pictures needs a folder"), std::string::npos) << err;
}

TEST(Settings, TheFilesAreUnderXdgConfigHomeOverEtc) {
    EnvFor home("HOME", "/home/ann");
    {
        // The inner scope puts the variable back before the next EnvFor saves it, so the value
        // restored at the end is the one from before the test.
        EnvFor config("XDG_CONFIG_HOME", "/home/ann/conf");
        EXPECT_EQ(settingsFiles(), (std::vector<std::string>{"/etc/cakeparty/settings.ini",
                                                             "/home/ann/conf/cakeparty/settings.ini"}));
    }
    EnvFor config("XDG_CONFIG_HOME", "relative");  // not a base folder: the default is used
    EXPECT_EQ(settingsFiles().back(), "/home/ann/.config/cakeparty/settings.ini");
}

// A stand-in for the message box: answers with the button whose text is `answer`, and
// remembers what it was asked.
struct Answers {
    std::string answer;
    std::vector<std::string> asked;
    // The function returned holds a pointer to this object, which must therefore outlive the gate
    // using it. An answer matching no button gives -1, as "Yes" does when the buttons are sums.
    AskFn fn() {
        return [this](const std::string& text, const std::vector<std::string>& buttons) {
            asked.push_back(text);
            for (size_t i = 0; i < buttons.size(); ++i)
                if (buttons[i] == answer) return int(i);
            return -1;
        };
    }
};

TEST(QuitGate, WithQuitOffOnlyTheGrownUpsRightAnswerEndsTheGame) {
    // The same seed, 5, goes to each gate below, so the test knows the sum that will be asked.
    const GrownUpSum sum = makeGrownUpSum(5);
    // The wrong answer is the next choice, wrapping from 3 to 0.
    const std::string right = std::to_string(sum.a + sum.b), wrong = std::to_string(sum.choices[(sum.right + 1) % 4]);
    ASSERT_EQ(sum.choices[sum.right], sum.a + sum.b);
    struct Case {
        bool allowed;
        QuitRequest request;
        std::string answer;
        bool quits;
        size_t questions;
    };
    const Case cases[] = {
        // Quitting allowed: as the game always did.
        {true, QuitRequest::CloseWindow, "", true, 0},
        {true, QuitRequest::BackKey, "Yes", true, 1},
        {true, QuitRequest::BackKey, "No", false, 1},
        // Off: both requests need the sum answered.
        {false, QuitRequest::BackKey, right, true, 1},
        {false, QuitRequest::CloseWindow, right, true, 1},
        {false, QuitRequest::BackKey, wrong, false, 1},
        {false, QuitRequest::CloseWindow, "Keep playing", false, 1},
        {false, QuitRequest::CloseWindow, "", false, 1},  // the box could not be shown
        {false, QuitRequest::BackKey, "Yes", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.allowed) + " " + std::to_string(int(c.request)) + " '" + c.answer + "'");
        Answers a{c.answer, {}};
        QuitGate gate(c.allowed, a.fn(), 5);
        EXPECT_EQ(gate.allows(c.request), c.quits);
        // Must hold before asked[0] is read below.
        ASSERT_EQ(a.asked.size(), c.questions);
        if (!c.allowed) {
            EXPECT_NE(a.asked[0].find(std::to_string(sum.a) + " + " + std::to_string(sum.b)), std::string::npos);
        }
    }
}

TEST(QuitGate, EachSumHasItsAnswerOnceAmongNearMisses) {
    for (uint32_t seed = 1; seed < 200; ++seed) {
        const GrownUpSum s = makeGrownUpSum(seed);
        ASSERT_EQ(s.choices.size(), 4u);
        // A repeated answer would let a wrong button carry the right number.
        EXPECT_EQ(std::count(s.choices.begin(), s.choices.end(), s.a + s.b), 1) << seed;
        EXPECT_EQ(s.choices[s.right], s.a + s.b);
    }
}

}  // namespace
}  // namespace cakeparty
