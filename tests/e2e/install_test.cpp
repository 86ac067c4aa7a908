// An installed copy: its files where desktops look for them and valid for them, and a program
// that plays from any folder with no build tree behind it; the same from the Debian package.
#include "tests/e2e/e2e_support.h"

#include <regex>
#include <set>

namespace e2e {
namespace {

// Checks an installed copy of the game from outside: one test installs from the build folder with
// CMake, the other unpacks the Debian package, and both hand the resulting root to
// playWalkthrough, which plays the whole script there. The program is told no asset folder on its
// command line, so it has to find the pack under its own root. Tools and game alike go through
// run, so each test needs a finished build and those tools at hand. Everything written lands under
// the fixture's dir_.
const std::string kId = CAKEPARTY_APP_ID;

class InstallTest : public RunnerTest {
protected:
    // Hides nothing about the outcome: callers check status, out and err themselves. Each call
    // names the same run.txt, so look at the returned result rather than at that file. Without cwd
    // an empty path is handed on.
    RunResult run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd = {}) {
        return runProgram(program, args, dir_ / "run.txt", {"SDL_AUDIODRIVER=dummy", "CAKEPARTY_ASSETS="}, cwd);
    }

    /// Plays the walkthrough with the program under `root` from a folder of its own, where
    /// nothing of the build is; checks it reached the party and used the pack beside it.
    void playWalkthrough(const fs::path& root) {
        const fs::path elsewhere = dir_ / "elsewhere";
        fs::create_directories(elsewhere);
        const fs::path trace = dir_ / "walk.jsonl";
        const RunResult r = run((root / "bin" / "cakeparty").string(),
                                {"--headless", "--seed", "1", "--verbose", "--script",
                                 CAKEPARTY_SOURCE_DIR "/assets/walkthrough.script", "--trace", trace.string(),
                                 "--shots", (dir_ / "shots").string(), "--data", (dir_ / "data").string()},
                                elsewhere);
        // A failed ASSERT leaves only this helper and not the calling test, which is why both
        // tests call it as their last step.
        ASSERT_EQ(r.status, 0) << r.err;
        // No --assets is given above, so this line in the log shows which pack the program found
        // by itself. For a root of dir_/moved it has to be dir_/moved/share/cakeparty.
        EXPECT_NE(r.err.find((root / "share" / "cakeparty").string() + ": the asset pack"), std::string::npos)
            << r.err;
        // A picture that could not be used is replaced and the game goes on with status 0, so only
        // the log tells a complete pack from a damaged one.
        EXPECT_EQ(r.err.find("stand-in"), std::string::npos) << r.err;
        std::vector<std::string> running;
        for (const auto& e : readTrace(trace))
            if (e["ev"] == "running") running.push_back(e["name"]);
        // Guards the index below: with fewer than two entries, size() - 2 would wrap round to a
        // huge unsigned number.
        ASSERT_GE(running.size(), 2u);
        // The script visits phase_8 and comes back, so the list has to end in phase_8, phase_7.
        EXPECT_EQ(running[running.size() - 2], "phase_8");
        EXPECT_EQ(running.back(), "phase_7") << "the walkthrough ends at the party";
    }
};

TEST_F(InstallTest, AnInstalledCopyHasItsFilesInPlaceAndPlaysFromAnyFolder) {
    const fs::path prefix = dir_ / "prefix";
    // Installs what the build folder already holds into a prefix inside the test's own folder, so
    // nothing on the system is touched.
    RunResult r = run(CAKEPARTY_CMAKE, {"--install", CAKEPARTY_BINARY_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Moved after installing, so no path the build wrote into the program can lead to it.
    const fs::path root = dir_ / "moved";
    fs::rename(prefix, root);

    std::vector<std::string> expected = {"bin/cakeparty",
                                         "share/cakeparty/MultiLanguage.plist",
                                         "share/cakeparty/manifest",
                                         "share/applications/" + kId + ".desktop",
                                         "share/metainfo/" + kId + ".metainfo.xml",
                                         "share/icons/hicolor/scalable/apps/" + kId + ".svg",
                                         "share/man/man6/cakeparty.6",
                                         "share/doc/cakeparty/LICENSE"};
    // Size 48, for example, adds share/icons/hicolor/48x48/apps/ followed by the id and .png.
    for (int size : {48, 64, 128, 256, 512}) {
        const std::string s = std::to_string(size);
        expected.push_back("share/icons/hicolor/" + s + "x" + s + "/apps/" + kId + ".png");
    }
    // EXPECT rather than ASSERT, so one run lists every missing file.
    for (const auto& f : expected) EXPECT_TRUE(fs::is_regular_file(root / f)) << f;

    const std::string entry = readText(root / "share/applications" / (kId + ".desktop"));
    // The entry is written at install time and keeps the first prefix, so Exec names
    // dir_/prefix/bin/cakeparty although the files now lie under dir_/moved.
    EXPECT_NE(entry.find("Exec=" + (prefix / "bin/cakeparty").string() + "\n"), std::string::npos) << entry;
    r = run("desktop-file-validate", {(root / "share/applications" / (kId + ".desktop")).string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // With --no-net the validator leaves web addresses unchecked, so the result does not depend on
    // a connection.
    r = run("appstreamcli", {"validate", "--no-net", (root / "share/metainfo" / (kId + ".metainfo.xml")).string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;

    // The manual names every option --help does.
    r = run((root / "bin/cakeparty").string(), {"--help"});
    ASSERT_EQ(r.status, 0);
    // A position of 0 means the help text starts with these words; finding them further down would
    // fail.
    EXPECT_EQ(r.out.find("cakeparty: a children's game"), 0u) << r.out;
    // Manual pages write a hyphen as a backslash and a hyphen. After the replacement \-\-frame
    // reads --frame and can be compared with the help text.
    const std::string man = std::regex_replace(readText(root / "share/man/man6/cakeparty.6"), std::regex(R"(\\-)"), "-");
    // Takes a whole option, inner hyphens included: --frame-times is one match, and the match
    // stops at a space or an equals sign.
    static const std::regex option(R"(--[a-z][a-z-]*)");
    std::set<std::string> options;
    for (auto m = std::sregex_iterator(r.out.begin(), r.out.end(), option); m != std::sregex_iterator(); ++m)
        options.insert(m->str());
    // If the pattern or the help layout changed and nothing matched, the loop below would pass
    // without checking anything; this stops that.
    EXPECT_GT(options.size(), 20u);
    for (const auto& o : options) EXPECT_NE(man.find(o), std::string::npos) << o << " is not in the manual";

    playWalkthrough(root);
}

TEST_F(InstallTest, TheDebianPackageUnpacksIntoAProgramThatPlays) {
    const fs::path out = dir_ / "package";
    RunResult r = run(CAKEPARTY_CPACK, {"--config", CAKEPARTY_BINARY_DIR "/CPackConfig.cmake", "-G", "DEB", "-B",
                                        out.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The package's file name is not fixed here, so it is found by its extension.
    fs::path deb;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << r.out;
    r = run("dpkg-deb", {"-f", deb.string(), "Depends"});
    EXPECT_NE(r.out.find("libsdl2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fonts-comfortaa"), std::string::npos) << r.out;
    const fs::path root = dir_ / "root";
    // Unpacks the files without installing them, so neither root rights nor the package's
    // dependencies are asked for.
    r = run("dpkg-deb", {"-x", deb.string(), root.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Unlike the copy installed with --prefix, the package names its final place, /usr/bin, even
    // while unpacked under dir_/root.
    EXPECT_NE(readText(root / "usr/share/applications" / (kId + ".desktop")).find("Exec=/usr/bin/cakeparty\n"),
              std::string::npos);
    playWalkthrough(root / "usr");
}

}  // namespace
}  // namespace e2e
