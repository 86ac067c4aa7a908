/*
 * Exercises the settings store: values set in memory reach an XML plist on flush() and are read
 * from it again on reload(). The store is a single shared object, so the fixture points it at a
 * file in a fresh directory before each test and removes hooks afterwards. Reloading stands in for
 * the next start of the game, which is how the tests tell what was saved from what was only set.
 * Others cover interrupted writes, leftover temporary files, file modes, text XML cannot hold, and
 * a store that cannot be read.
 */
#include "engine/io/atomic_file.h"
#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"
#include "engine/io/user_default.h"

#include "io_temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <climits>
#include <set>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each test works on its own directory although all of them share one UserDefault; moving the
// store path has to bring in the new file's contents, or one test's values would show up in the
// next.
class Store : public iotest::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path = dir / "UserDefault.xml";
        ud().setStorePath(path.string());
    }
    // The observer and the simulated crash outlive a test unless they are reset here. An observer
    // may capture the test's local variables by reference, so it must not be called once the test
    // has ended.
    void TearDown() override {
        ud().setObserver({});
        simulateCrashBeforeRename(false);
        TempDirTest::TearDown();
    }
    static UserDefault& ud() { return UserDefault::getInstance(); }
    // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
    // Directory order is unspecified, so callers must not rely on the order of the result.
    std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
        return out;
    }
    fs::path path;
};

TEST_F(Store, MissingKeysReadAsDefaults) {
    EXPECT_EQ(ud().getIntegerForKey("SpineResetData"), 0);
    EXPECT_FALSE(ud().getBoolForKey("isResumeOnLangChange"));
    EXPECT_EQ(ud().getFloatForKey("Scale_Ratio"), 0.0f);
    EXPECT_EQ(ud().getStringForKey("1000"), "");
    EXPECT_EQ(ud().getIntegerForKey("x", 7), 7);
    EXPECT_FALSE(ud().hasKey("x"));
    EXPECT_FALSE(fs::exists(path));  // reading never writes
}

TEST_F(Store, ValuesSurviveFlushAndReload) {
    ud().setIntegerForKey("SpineResetData", 1000);
    // INT_MIN has no positive counterpart in int, so it catches code that parses the digits first
    // and negates afterwards.
    ud().setIntegerForKey("min", INT_MIN);
    ud().setBoolForKey("Ad_Gravity_Bottom", true);
    ud().setBoolForKey("IsAppOpenFirsTime_Spine", false);
    ud().setFloatForKey("Scale_Ratio", 0.1f);
    ud().setStringForKey("1000", "  spaced <&> \"name\"");
    ud().setStringForKey("empty", "");
    ASSERT_TRUE(ud().flush());
    // This value is set after the flush, so reload() must discard it: the file replaces what is in
    // memory and is not merged into it.
    ud().setIntegerForKey("unflushed", 5);
    ud().reload();
    EXPECT_EQ(ud().getIntegerForKey("SpineResetData"), 1000);
    EXPECT_EQ(ud().getIntegerForKey("min"), INT_MIN);
    EXPECT_TRUE(ud().getBoolForKey("Ad_Gravity_Bottom"));
    EXPECT_FALSE(ud().getBoolForKey("IsAppOpenFirsTime_Spine"));
    // A stored false reads the same as a missing key, so only hasKey() can show that it was saved.
    EXPECT_TRUE(ud().hasKey("IsAppOpenFirsTime_Spine"));
    EXPECT_EQ(ud().getFloatForKey("Scale_Ratio"), 0.1f);
    EXPECT_EQ(ud().getStringForKey("1000"), "  spaced <&> \"name\"");
    EXPECT_TRUE(ud().hasKey("empty"));
    EXPECT_FALSE(ud().hasKey("unflushed"));
    // The shared file is a plain plist another program can read.
    auto doc = readPlistFile(path.string());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->find("SpineResetData")->asInt(), 1000);
    EXPECT_TRUE(doc->find("Ad_Gravity_Bottom")->isBool());
}

TEST_F(Store, KeysListsWhatIsStored) {
    ud().setStringForKey("1001", "b");
    ud().setStringForKey("1000", "a");
    ud().setBoolForKey("SpineDataFlag_a", false);
    // The keys come back sorted, not in the order they were set: "1001" went in first.
    EXPECT_EQ(ud().keys(), (std::vector<std::string>{"1000", "1001", "SpineDataFlag_a"}));
    ud().deleteValueForKey("1001");
    ASSERT_TRUE(ud().flush());
    ud().reload();
    EXPECT_EQ(ud().keys(), (std::vector<std::string>{"1000", "SpineDataFlag_a"}));
}

TEST_F(Store, ValuesOfAnotherTypeConvert) {
    // The file is written by hand so that each value has a type the store's typed setters would
    // not have given it for the getter used below.
    iotest::writeText(path, R"(<plist version="1.0"><dict>
        <key>i</key><integer>3</integer>
        <key>huge</key><integer>99999999999</integer>
        <key>r</key><real>2.75</real>
        <key>s</key><string>42</string>
        <key>word</key><string>hello</string>
        <key>t</key><true/>
        <key>arr</key><array><integer>1</integer></array>
    </dict></plist>)");
    ud().reload();
    EXPECT_EQ(ud().getIntegerForKey("r"), 2);
    EXPECT_EQ(ud().getIntegerForKey("s"), 42);
    EXPECT_EQ(ud().getIntegerForKey("t"), 1);
    EXPECT_EQ(ud().getIntegerForKey("word"), 0);
    // 99999999999 does not fit an int and is held at INT_MAX instead of wrapping round.
    EXPECT_EQ(ud().getIntegerForKey("huge"), INT_MAX);
    EXPECT_TRUE(ud().getBoolForKey("i"));
    EXPECT_TRUE(ud().getBoolForKey("s"));
    // Text converts to true only when it says so: "42" counts as a nonzero number, while "hello"
    // is neither a number nor a word for true.
    EXPECT_FALSE(ud().getBoolForKey("word"));
    EXPECT_EQ(ud().getFloatForKey("i"), 3.0f);
    EXPECT_EQ(ud().getFloatForKey("s"), 42.0f);
    EXPECT_EQ(ud().getStringForKey("i"), "3");
    // Unlike asString() on a plist value, this getter does format numbers and booleans as text; an
    // array still gives the default.
    EXPECT_EQ(ud().getStringForKey("r"), "2.75");
    EXPECT_EQ(ud().getStringForKey("t"), "true");
    EXPECT_EQ(ud().getStringForKey("arr"), "");
    // A set replaces the old type.
    ud().setBoolForKey("word", true);
    EXPECT_EQ(ud().getStringForKey("word"), "true");
}

TEST_F(Store, CrashDuringFlushKeepsTheOldStore) {
    ud().setIntegerForKey("SpineIndex", 1);
    ASSERT_TRUE(ud().flush());
    const std::string before = iotest::readText(path);

    // From here a flush stops after its temporary file is written and before the rename, so the
    // real file is never touched and flush() returns false.
    simulateCrashBeforeRename(true);
    ud().setIntegerForKey("SpineIndex", 2);
    EXPECT_FALSE(ud().flush());
    simulateCrashBeforeRename(false);

    EXPECT_EQ(iotest::readText(path), before);
    EXPECT_FALSE(filesStartingWith("UserDefault.xml.tmp").empty());  // the crash left its temp file
    // Memory still holds 2 at this point; reloading drops it and shows the 1 that is on disk.
    ud().reload();  // the next start
    EXPECT_EQ(ud().getIntegerForKey("SpineIndex"), 1);

    // A half-written leftover of some earlier crash does not get in the way either.
    iotest::writeText(dir / "UserDefault.xml.tmp", "<plist><dict><key>Spi");
    ud().setIntegerForKey("SpineIndex", 3);
    ASSERT_TRUE(ud().flush());
    ud().reload();
    EXPECT_EQ(ud().getIntegerForKey("SpineIndex"), 3);
}

TEST_F(Store, StaleTemporaryFilesAreRemovedAndNothingElse) {
    simulateCrashBeforeRename(true);
    ud().setIntegerForKey("SpineIndex", 2);
    EXPECT_FALSE(ud().flush());
    // A second leftover, made without the settings store, shows that the cleanup goes by the form
    // of the name and not by whose file it is.
    EXPECT_FALSE(writeFileAtomic((dir / "Save_CakeImage.png").string(), "picture"));
    simulateCrashBeforeRename(false);
    // Near misses of the temporary name, which is a file name, ".tmp-" and six characters: no
    // suffix, one character, seven, a question mark among the six, and nothing before ".tmp-". The
    // set-aside corrupt store must stay as well.
    const char* kept[] = {"UserDefault.xml.tmp", "notes.tmp-1", "a.tmp-ABCDEFG", "a.tmp-AB?DEF", ".tmp-ABCDEF",
                          "UserDefault.xml.corrupt-20260101-000000"};
    for (const char* k : kept) iotest::writeText(dir / k, "x");
    // This name does fit the pattern, but it belongs to a directory, and only files may go.
    fs::create_directory(dir / "folder.tmp-ABCDEF");
    EXPECT_EQ(filesStartingWith("UserDefault.xml.tmp-").size(), 1u);
    // Left there a while ago, by a run that died; every file here is as old.
    const auto longAgo = fs::file_time_type::clock::now() - 2 * kStaleTempAge;
    // Ageing everything leaves the name and the file type as the only grounds for keeping an
    // entry. It has to come before the next file is written, which must stay young.
    for (const auto& e : fs::directory_iterator(dir)) fs::last_write_time(e.path(), longAgo);
    // One being written right now, by another game on the same folder.
    iotest::writeText(dir / "Phase9_Image_Save.png.tmp-Ab12Cd", "half a picture");

    EXPECT_EQ(removeStaleTempFiles(dir.string()), 2);  // the store's and the picture's
    EXPECT_TRUE(filesStartingWith("UserDefault.xml.tmp-").empty());
    EXPECT_TRUE(filesStartingWith("Save_CakeImage.png.tmp-").empty());
    for (const char* k : kept) EXPECT_TRUE(fs::exists(dir / k)) << k;
    EXPECT_TRUE(fs::is_directory(dir / "folder.tmp-ABCDEF"));
    EXPECT_TRUE(fs::exists(dir / "Phase9_Image_Save.png.tmp-Ab12Cd"));
    // A folder that does not exist counts as nothing removed.
    EXPECT_EQ(removeStaleTempFiles((dir / "absent").string()), 0);
}

TEST_F(Store, ASecondGameStartingOnTheSameFolderLeavesTheFirstOnesWriteWhole) {
    // The second start clears the folder while the first game's picture is between its
    // temporary file and the rename.
    runBeforeRename([this] { removeStaleTempFiles(dir.string()); });
    // The hook runs inside this call, when the temporary file is complete but still fresh. Were it
    // deleted there, the rename would have nothing to move and the write would fail. The result is
    // kept in a variable so that the hook is cleared before anything is checked.
    const bool written = writeFileAtomic((dir / "Phase9_Image_Save.png").string(), "the party");
    runBeforeRename({});
    EXPECT_TRUE(written);
    EXPECT_EQ(iotest::readText(dir / "Phase9_Image_Save.png"), "the party");
}

TEST_F(Store, NewFilesTakeTheUmaskAndReplacedOnesKeepTheirMode) {
    const fs::path store = dir / "UserDefault.xml";
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        // Without an existing file the flush has no mode to carry over, so the umask alone
        // decides.
        fs::remove(store);
        // The umask belongs to the whole process, so it is put back straight after the flush and
        // before an ASSERT could leave the test.
        const mode_t before = ::umask(mask);
        ud().setIntegerForKey("SpineIndex", int(mask));
        const bool flushed = ud().flush();
        ::umask(before);
        ASSERT_TRUE(flushed);
        struct stat st {};
        ASSERT_EQ(::stat(store.c_str(), &st), 0);
        // A new file gets 0666 less the masked bits: 022 gives 0644, 077 gives 0600 and 002 gives
        // 0664.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
    ::chmod(store.c_str(), 0640);
    // Replacing by rename puts a new file in the old one's place, so 0640 survives only if the
    // mode is copied to it on purpose.
    ud().setIntegerForKey("SpineIndex", 9);
    ASSERT_TRUE(ud().flush());
    struct stat st {};
    ASSERT_EQ(::stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Store, KeysAndTextsXmlCannotCarryAreRefusedAndSaidSo) {
    ud().setStringForKey("name", "Mia");
    diag::setVerbose(true);
    testing::internal::CaptureStderr();
    // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
    ud().setIntegerForKey("a\x01" "b", 3);
    ud().setBoolForKey("\x1B", true);
    ud().setStringForKey("name", "Mia\x02");
    ud().setStringForKey("nonchar", "\xEF\xBF\xBF");
    const std::string said = testing::internal::GetCapturedStderr();
    diag::setVerbose(false);
    EXPECT_FALSE(ud().hasKey("a\x01" "b"));
    EXPECT_FALSE(ud().hasKey("\x1B"));
    EXPECT_FALSE(ud().hasKey("nonchar"));
    // A refused set leaves the earlier value alone; it neither clears the key nor stores a
    // shortened text.
    EXPECT_EQ(ud().getStringForKey("name"), "Mia");
    // The message spells the control character out as \x01, so the log line itself stays
    // printable.
    EXPECT_NE(said.find("refused key \"a\\x01b\""), std::string::npos) << said;
    EXPECT_NE(said.find("refused the value of key \"name\""), std::string::npos) << said;
    // Tab, line feed and carriage return are XML's own.
    ud().setStringForKey("lines", "one\ttwo\r\nthree");
    ASSERT_TRUE(ud().flush());
    const std::string xml = iotest::readText(path);
    EXPECT_EQ(xml.find("&#x"), std::string::npos);
    ud().reload();
    // An XML reader turns a raw carriage return and line feed into a line feed alone, so getting
    // both back shows that the carriage return was written in a form that survives reading.
    EXPECT_EQ(ud().getStringForKey("lines"), "one\ttwo\r\nthree");
}

TEST_F(Store, BytesThatAreNotUtf8AreWrittenAsReplacementCharacters) {
    // Well-formed characters of two, three and four bytes, which must pass through unchanged.
    const std::string valid = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\x82";
    // Unlike the control characters above, broken UTF-8 is accepted when set and repaired on the
    // way to the file, in the key as well as in the value.
    ud().setStringForKey("a\xFF" "b", "\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\xE2\x82");
    ud().setStringForKey("ok", valid);
    ASSERT_TRUE(ud().flush());
    ud().reload();
    EXPECT_TRUE(ud().hasKey("a\xEF\xBF\xBD" "b"));
    // Overlong, surrogate, past U+10FFFF and cut short: each bad byte becomes one U+FFFD.
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_EQ(ud().getStringForKey("a\xEF\xBF\xBD" "b"), r + r + "|" + r + r + r + "|" + r + r + r + r + "|" + r + r);
    EXPECT_EQ(ud().getStringForKey("ok"), valid);
}

TEST_F(Store, UnreadableStoreIsSetAsideAndTheGameStartsEmpty) {
    // Four ways to be unusable: no XML at all, another root element, a valid plist whose top value
    // is not a dictionary, and an empty file.
    const std::string garbage[] = {"\x01\x02 not xml", "<html/>", "<plist><array/></plist>", ""};
    for (const auto& g : garbage) {
        // Clears the copy set aside in the previous round, so that the count below is about this
        // round alone.
        for (const auto& f : filesStartingWith("UserDefault.xml.corrupt")) fs::remove(f);
        iotest::writeText(path, g);
        ud().reload();
        EXPECT_EQ(ud().getIntegerForKey("SpineResetData"), 0);
        auto aside = filesStartingWith("UserDefault.xml.corrupt-");
        ASSERT_EQ(aside.size(), 1u) << g;
        EXPECT_EQ(iotest::readText(aside[0]), g);
        // The bad file is moved and not copied, which leaves the path free for the new store.
        EXPECT_FALSE(fs::exists(path));

        ud().setIntegerForKey("SpineResetData", 1000);
        ASSERT_TRUE(ud().flush());
        ud().reload();
        EXPECT_EQ(ud().getIntegerForKey("SpineResetData"), 1000);
        EXPECT_EQ(filesStartingWith("UserDefault.xml.corrupt-").size(), 1u);  // a good store stays put
    }
}

TEST_F(Store, TwoCorruptStoresInOneSecondKeepBoth) {
    iotest::writeText(path, "first");
    ud().reload();
    iotest::writeText(path, "second");
    ud().reload();
    // The names carry a time stamp that is only as fine as one second, so the second file needs a
    // different name or it would overwrite the first.
    auto aside = filesStartingWith("UserDefault.xml.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    // A set makes the comparison independent of the order in which the directory lists the two
    // files.
    std::set<std::string> contents{iotest::readText(aside[0]), iotest::readText(aside[1])};
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second"}));
}

TEST_F(Store, ObserverHearsSetsAndFlushes) {
    std::vector<std::string> heard;
    ud().setObserver([&](const SettingEvent& e) {
        // Each event becomes one line of type, key and value, so the comparison below checks the
        // order as well as the content. A flush is recorded by its kind alone.
        heard.push_back(e.kind == SettingEvent::Kind::Flush ? "flush" : e.type + " " + e.key + "=" + e.value);
    });
    ud().setIntegerForKey("SpineResetData", 1000);
    ud().setBoolForKey("isResumeOnLangChange", false);
    ud().setFloatForKey("AdScaleRatio", 1.0f);
    ud().setFloatForKey("Scale_Ratio", 0.44f);
    ud().setStringForKey("1000", "a b");
    ud().flush();
    // Floats are reported in their short form: 0.44f is "0.44", without the digits it gains when
    // widened to double, and 1.0f is "1".
    EXPECT_EQ(heard, (std::vector<std::string>{"int SpineResetData=1000", "bool isResumeOnLangChange=false",
                                               "float AdScaleRatio=1", "float Scale_Ratio=0.44",
                                               "string 1000=a b", "flush"}));
    ud().setObserver({});
    ud().setIntegerForKey("x", 1);
    // Five sets and one flush make six; the set made after the observer was removed must not add a
    // seventh.
    EXPECT_EQ(heard.size(), 6u);
}

TEST_F(Store, DefaultPathIsInTheWritableDirectory) {
    FileUtils::getInstance().setWritablePath((dir / "data").string());
    // An empty path selects the default place, which is worked out from the writable directory, so
    // that directory is set first.
    ud().setStorePath("");
    EXPECT_EQ(ud().getStorePath(), (dir / "data" / "UserDefault.xml").string());
    ud().setIntegerForKey("k", 4);
    ASSERT_TRUE(ud().flush());
    // The test never creates "data" itself; it has to exist by the time the store is written.
    EXPECT_TRUE(fs::exists(dir / "data" / "UserDefault.xml"));
    // The fixture does not reset the writable path, so it is cleared here, or later code would be
    // sent to a directory that is gone.
    FileUtils::getInstance().setWritablePath("");
}

}  // namespace
