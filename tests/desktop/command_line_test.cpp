// The program's command line and script: what a person types, read right or refused clearly.
#include <gtest/gtest.h>

#include "desktop/options.h"
#include "desktop/script.h"

namespace cakeparty {
namespace {

// Puts the program name in front, as argv[0] is in a real call. The list is taken by value, so the
// insertion does not touch the caller's.
std::optional<Options> parse(std::vector<const char*> args, std::string* err = nullptr) {
    args.insert(args.begin(), "cakeparty");
    return parseOptions(int(args.size()), args.data(), err);
}

TEST(Options, EveryOptionIsRead) {
    const auto o = parse({"--headless", "--frame", "800x1216", "--seed", "42", "--script", "s.txt", "--until", "2.5",
                          "--draw-every-frame", "--trace", "-", "--shots", "out", "--data", "d", "--assets", "a",
                          "--verbose", "--monkey", "1000000"});
    ASSERT_TRUE(o);
    // frameGiven records that a size was typed, which the width and height alone could not tell
    // from a default.
    EXPECT_TRUE(o->headless && o->drawEveryFrame && o->verbose && o->frameGiven);
    EXPECT_EQ(o->frameWidth, 800);
    EXPECT_EQ(o->frameHeight, 1216);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->until, 2.5);
    EXPECT_EQ(o->script, "s.txt");
    EXPECT_EQ(o->trace, "-");
    EXPECT_EQ(o->shots, "out");
    EXPECT_EQ(o->data, "d");
    EXPECT_EQ(o->assets, "a");
    EXPECT_EQ(o->monkey, 1000000u);
}

// A refusal must return nothing and name the option at fault. For --monkey without --headless the
// text to find is --headless, the option that is absent.
TEST(Options, BadValuesNameTheOption) {
    struct Case {
        std::vector<const char*> args;
        const char* says;
    };
    // Numbers must be used up to their end, so 5s and 100x100x fail. Values that parse can still
    // be refused: nan is no time, 1e300 is too large, and a frame side or monkey count of 0 is too
    // small.
    for (const Case& c : {Case{{"--frame", "0x100"}, "--frame"}, Case{{"--frame", "100"}, "--frame"},
                          Case{{"--frame", "100x100x"}, "--frame"}, Case{{"--seed", "-3"}, "--seed"},
                          Case{{"--until", "nan"}, "--until"}, Case{{"--until", "5s"}, "--until"},
                          Case{{"--script"}, "--script"}, Case{{"--colour"}, "--colour"},
                          Case{{"--until", "1e300"}, "--until"}, Case{{"--headless", "--monkey", "0"}, "--monkey"},
                          Case{{"--headless", "--monkey", "-5"}, "--monkey"}, Case{{"--monkey", "10"}, "--headless"}}) {
        std::string err;
        EXPECT_FALSE(parse(c.args, &err)) << c.args.front();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST(Script, VerbsParseIntoCommands) {
    // Times may repeat but not go back. Comments, whole-line or trailing, produce no command, so
    // nine lines of text give eight commands.
    ScriptError err;
    const auto s = parseScript("# comment\n0.5 tap 10 20\n1 drag 1 2 3 4 0.5 # trailing comment\n"
                               "1 dragnode bowl 300 400 1\n2 key back\n2 native ScaleMyView 80\n3 native AdColonyVideoShown\n"
                               "4 shot one\n4 frame 800x1216\n",
                               &err);
    ASSERT_TRUE(s) << err.message;
    ASSERT_EQ(s->size(), 8u);
    using V = ScriptCommand::Verb;
    EXPECT_EQ((*s)[0].verb, V::Tap);
    EXPECT_EQ((*s)[0].line, 2);
    EXPECT_EQ((*s)[0].from, engine::Vec2(10, 20));
    EXPECT_EQ((*s)[1].to, engine::Vec2(3, 4));
    EXPECT_DOUBLE_EQ((*s)[1].seconds, 0.5);
    EXPECT_EQ((*s)[2].name, "bowl");
    EXPECT_EQ((*s)[2].to, engine::Vec2(300, 400));
    EXPECT_EQ((*s)[3].verb, V::KeyBack);
    EXPECT_EQ((*s)[4].arg, "80");
    // A native call without an argument is valid and leaves arg empty.
    EXPECT_EQ((*s)[5].arg, "");
    EXPECT_EQ((*s)[6].name, "one");
    EXPECT_EQ((*s)[7].verb, V::Frame);
    // A frame command has no field of its own for the size: width and height travel in from.
    EXPECT_EQ((*s)[7].from, engine::Vec2(800, 1216));
}

TEST(Script, BadLinesAreRefusedWithTheirNumber) {
    struct Case {
        const char* text;
        int line;
    };
    // Names for shot and dump may not hold a slash or be "..", which would lead out of the output
    // folder. 1e39 does not fit a float, while -2e6 does and is still out of range. A frame takes
    // one WxH word, so two separate numbers fail.
    for (const Case c : {Case{"x tap 1 1\n", 1}, Case{"1\n", 1}, Case{"1 tap 1 1\n0.5 tap 1 1\n", 2},
                         Case{"1 tap 1\n", 1}, Case{"1 tap 1 y\n", 1}, Case{"1 key home\n", 1},
                         Case{"1 shot a/b\n", 1}, Case{"1 dump ..\n", 1}, Case{"1 drag 1 1 2 2 -1\n", 1},
                         Case{"\n\n1 fly 1 1\n", 3}, Case{"1 native\n", 1}, Case{"1 tap 1e39 2\n", 1},
                         Case{"1 tap 1 -2e6\n", 1}, Case{"1e300 tap 1 1\n", 1}, Case{"1 drag 1 1 2 2 1e9\n", 1},
                         Case{"1 frame 768\n", 1}, Case{"1 frame 768x1024x2\n", 1}, Case{"1 frame 0x1024\n", 1},
                         Case{"1 frame 768 1024\n", 1}}) {
        ScriptError err;
        EXPECT_FALSE(parseScript(c.text, &err)) << c.text;
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_FALSE(err.message.empty());
    }
}

}  // namespace
}  // namespace cakeparty
