/*
 * Checks how names become file paths: through ordered search paths, as absolute paths, as
 * references found inside asset files, and under the writable directory. FileUtils is one shared
 * object, so each test builds a small tree in its own temporary directory, points the search paths
 * there and clears the settings afterwards. bowl.png lies in two folders to show which search path
 * won, and secret.txt lies above both, where no relative name may reach it.
 */
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"

#include "io_temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

class Files : public iotest::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        iotest::writeText(dir / "pack" / "bowl.png", "bowl-in-pack");
        iotest::writeText(dir / "pack" / "sub" / "spoon.png", "spoon");
        iotest::writeText(dir / "override" / "bowl.png", "bowl-override");
        iotest::writeText(dir / "secret.txt", "secret");
        // override is listed first and wins for bowl.png; spoon.png exists only in pack and shows
        // the fall through to the second path.
        fu().setSearchPaths({(dir / "override").string(), (dir / "pack").string()});
    }
    // Both settings live in the shared object and would otherwise point later tests at a directory
    // that has been removed.
    void TearDown() override {
        fu().setSearchPaths({});
        fu().setWritablePath("");
        TempDirTest::TearDown();
    }
    static FileUtils& fu() { return FileUtils::getInstance(); }
};

TEST_F(Files, SearchPathsAreTriedInOrder) {
    EXPECT_EQ(fu().fullPathForFilename("bowl.png"), (dir / "override" / "bowl.png").string());
    EXPECT_EQ(fu().fullPathForFilename("sub/spoon.png"), (dir / "pack" / "sub" / "spoon.png").string());
    EXPECT_EQ(fu().fullPathForFilename("./sub/spoon.png"), (dir / "pack" / "sub" / "spoon.png").string());
    EXPECT_EQ(fu().fullPathForFilename("missing.png"), "");
    EXPECT_EQ(fu().fullPathForFilename("sub"), "");  // a folder is not a file
    EXPECT_EQ(fu().fullPathForFilename(""), "");
    EXPECT_EQ(fu().readText("bowl.png"), "bowl-override");

    // The true puts pack in front of override. bowl.png has been looked up before, so a result
    // remembered from the old order would show here.
    fu().addSearchPath((dir / "pack").string(), true);
    EXPECT_EQ(fu().readText("bowl.png"), "bowl-in-pack");
    EXPECT_FALSE(fu().readFile("missing.png"));
}

TEST_F(Files, AbsolutePathsPassThroughWhenTheyExist) {
    auto secret = (dir / "secret.txt").string();
    EXPECT_EQ(fu().fullPathForFilename(secret), secret);
    EXPECT_TRUE(fu().isFileExist(secret));
    EXPECT_EQ(fu().readText(secret), "secret");
    EXPECT_EQ(fu().fullPathForFilename((dir / "nothing.png").string()), "");
}

TEST_F(Files, NamesThatClimbOutAreRefused) {
    // The parts of the name decide, not where it would end: a/../bowl.png comes down to bowl.png,
    // which exists, and is refused all the same.
    for (const char* name : {"../secret.txt", "sub/../../secret.txt", "..", "sub/..", "a/../bowl.png"}) {
        EXPECT_EQ(fu().fullPathForFilename(name), "") << name;
        EXPECT_FALSE(fu().isFileExist(name)) << name;
        EXPECT_FALSE(fu().readFile(name)) << name;
    }
    // The length is given because a string built from the bare literal would stop at the NUL and
    // lose the part under test.
    EXPECT_FALSE(FileUtils::isContainedName(std::string("bowl.png\0x", 10)));
    // Two dots are refused only as a whole part of the path; at the start of a longer name they
    // are ordinary characters.
    EXPECT_TRUE(FileUtils::isContainedName("..bowl.png"));
    EXPECT_EQ(fu().readText("..bowl.png"), std::nullopt);
}

TEST_F(Files, NamesInsideAssetFilesStayBesideTheirFileOrInThePack) {
    // An atlas in pack/atlases names its pages; what may it reach?
    iotest::writeText(dir / "pack" / "atlases" / "page.png", "page");
    const std::string folder = (dir / "pack" / "atlases").string();
    struct Case {
        std::string name;
        fs::path found;  // empty: refused or missing
    };
    // A name not found as written falls back to its last part beside the atlas, so
    // art/exports/page.png gives atlases/page.png. Names with a .. part get no such fallback, even
    // where the target exists: ../bowl.png would be pack/bowl.png.
    const Case cases[] = {
        {"page.png", dir / "pack" / "atlases" / "page.png"},
        {"bowl.png", dir / "override" / "bowl.png"},               // through the search paths
        {"sub/spoon.png", dir / "pack" / "sub" / "spoon.png"},
        {"art/exports/page.png", dir / "pack" / "atlases" / "page.png"},  // the author's folders dropped
        {"/Users/someone/page.png", dir / "pack" / "atlases" / "page.png"},
        {"../../secret.txt", {}},
        {"../bowl.png", {}},
        {"sub/../page.png", {}},
        {(dir / "secret.txt").string(), {}},  // absolute: only its last part, beside the atlas
        {"/etc/passwd", {}},
        {"..", {}},
        {"", {}},
        {std::string("page.png\0.txt", 12), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fu().resolveReferenced(c.name, folder), c.found.empty() ? "" : c.found.string()) << c.name;
}

TEST_F(Files, WritableDirectoryIsCreatedOnDemand) {
    auto data = dir / "deep" / "data";
    // Neither deep nor data exists yet, so both levels have to be made. The path comes back with a
    // trailing slash, ready for a file name to be appended.
    fu().setWritablePath(data.string());
    EXPECT_EQ(fu().getWritablePath(), data.string() + "/");
    EXPECT_TRUE(fs::is_directory(data));
}

TEST_F(Files, WritableDirectoryDefaultsToXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The text is copied now because setenv may invalidate what getenv returned. Later the
    // pointers are only tested for null, which tells an unset variable from an empty one.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(fu().getWritablePath(), (dir / "xdg" / "cakeparty").string() + "/");
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "cakeparty"));

    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    // A relative XDG_DATA_HOME is ignored and HOME/.local/share takes over. The environment is
    // read again here, as the previous answer came from the old value.
    EXPECT_EQ(fu().getWritablePath(), (dir / "home" / ".local/share/cakeparty").string() + "/");
    EXPECT_FALSE(fs::exists("relative"));

    // The environment belongs to the whole process, so a variable that was unset before must be
    // unset again, not left empty.
    oldXdg ? ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(Files, PlistsAreFoundThroughSearchPaths) {
    iotest::writeText(dir / "pack" / "MultiLanguage.plist",
                      "<plist><dict><key>Do you want to</key><array><string>x</string></array></dict></plist>");
    auto v = readPlistFile("MultiLanguage.plist");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->find("Do you want to")->asArray().at(0).asString(), "x");

    // Not through the working directory either.
    iotest::writeText(dir / "outside.plist", "<plist><true/></plist>");
    auto cwd = fs::current_path();
    // From inside pack, ../outside.plist names a real file for the operating system, so a reader
    // that fell back on the working directory would open it.
    fs::current_path(dir / "pack");
    EXPECT_FALSE(readPlistFile("../outside.plist"));
    EXPECT_FALSE(readPlistFile("sub/../../outside.plist"));
    // Restored before the fixture removes the directory the process is standing in.
    fs::current_path(cwd);
    EXPECT_TRUE(readPlistFile((dir / "outside.plist").string()));
}

}  // namespace
