/*
 * Checks that property lists survive being written as XML and read again, and that malformed text
 * gives an empty result instead of a partial tree. One sample value holding many kinds of data
 * feeds both the round trip and the truncated document. Further tests pin the reading rules, the
 * depth limit, the conversions between kinds and the base64 coding used for data elements. The
 * last test goes through real files in a temporary directory and needs the atomic write to leave
 * nothing but its target behind.
 */
#include "engine/io/base64.h"
#include "engine/io/plist.h"

#include "io_temp_dir.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds the sample from values that a careless writer or reader would change: blank-only text,
// markup characters, empty containers inside containers, and integers beside reals and booleans.
PlistValue everyKind() {
    PlistDict inner{{"n", PlistValue(-7)}, {"empty", PlistValue(PlistArray{})}, {"none", PlistValue(PlistDict{})}};
    PlistArray arr{PlistValue("one"), PlistValue(2), PlistValue(3.25), PlistValue(false), PlistValue(inner)};
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it comes back wrong if integers
    // pass through floating point. The last two keys differ only by a trailing space, so trimming
    // key text would merge them into one entry.
    return PlistValue(PlistDict{
        {"string", PlistValue("a & b < c > d \"q\" 'a'")},
        {"spaces", PlistValue("      new food?")},
        {"blank", PlistValue(" ")},
        {"empty", PlistValue("")},
        {"control", PlistValue("tab\there\r\nline")},
        {"unicode", PlistValue("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7")},
        {"big", PlistValue(int64_t{9007199254740993})},
        {"negative", PlistValue(int64_t{-42})},
        {"real", PlistValue(0.1)},
        {"float", PlistValue(static_cast<double>(0.1f))},
        {"tiny", PlistValue(5e-324)},
        {"yes", PlistValue(true)},
        {"no", PlistValue(false)},
        {"data", PlistValue(PlistData{0, 1, 2, 254, 255})},
        {"data2", PlistValue(PlistData{'a', 'b'})},
        {"array", PlistValue(arr)},
        {"Do you want to", PlistValue("k1")},
        {"Do you want to ", PlistValue("k2")},
    });
}

TEST(Plist, EveryKindRoundTrips) {
    PlistValue original = everyKind();
    std::string xml = serializePlist(original);
    auto back = parsePlist(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, original);
    // Writing the reread value must give the same bytes, so a load and save without changes leaves
    // the text as it was.
    EXPECT_EQ(serializePlist(*back), xml);
    EXPECT_EQ(back->find("Do you want to")->asString(), "k1");
    EXPECT_EQ(back->find("Do you want to ")->asString(), "k2");
}

TEST(Plist, TextXmlCannotCarryIsWrittenAsReplacementCharacters) {
    // XML 1.0 forbids most control characters as well as U+FFFE and U+FFFF, even as character
    // references, so each becomes one U+FFFD in keys and values alike. 0x7F is allowed and stays.
    const std::string xml = serializePlist(PlistValue(PlistDict{{"k\x01", PlistValue("a\x1F|\xEF\xBF\xBE|\xEF\xBF\xBF|\x7F")}}));
    EXPECT_EQ(xml.find("&#x"), std::string::npos);
    auto back = parsePlist(xml);
    ASSERT_TRUE(back);
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_EQ(back->find("k" + r)->asString(), "a" + r + "|" + r + "|" + r + "|\x7F");
    EXPECT_EQ(xmlUnfitAt("tab\there\r\n\xEF\xBF\xBD ok"), std::string_view::npos);
    // The result is the byte offset of the first character XML cannot carry: 2 here, after "ab",
    // and 1 below, where the three-byte U+FFFF begins. Text that fits gives npos.
    EXPECT_EQ(xmlUnfitAt("ab\x02"), 2u);
    EXPECT_EQ(xmlUnfitAt("a\xEF\xBF\xBF"), 1u);
}

TEST(Plist, ReadsHandWrittenDocument) {
    // The layout is looser than a serializer's: blanks around an integer, base64 broken over
    // indented lines, a comment between entries and a CDATA section whose "<b>" is text and not an
    // element.
    auto v = parsePlist(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <!-- a comment -->
  <key>maxParticles</key> <integer> 120 </integer>
  <key>angle</key><real>-90.5</real>
  <key>when</key><date>2014-03-01T10:00:00Z</date>
  <key>tex</key><data>
    aGVs
    bG8=
  </data>
  <key>cdata</key><string><![CDATA[<b>]]></string>
  <key>dup</key><integer>1</integer>
  <key>dup</key><integer>2</integer>
  <key>on</key><true/>
</dict>
</plist>)");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->find("maxParticles")->asInt(), 120);
    EXPECT_DOUBLE_EQ(v->find("angle")->asReal(), -90.5);
    // A date is kept as its text, with no conversion to a time.
    EXPECT_EQ(v->find("when")->asString(), "2014-03-01T10:00:00Z");
    EXPECT_EQ(v->find("tex")->asData(), (PlistData{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(v->find("cdata")->asString(), "<b>");
    // When a key is repeated the later value wins, so 2 replaces 1.
    EXPECT_EQ(v->find("dup")->asInt(), 2);
    EXPECT_TRUE(v->find("on")->asBool());
    EXPECT_EQ(v->find("missing"), nullptr);
}

TEST(Plist, BadDocumentsGiveNothing) {
    // The first 300 characters stop well before the closing tags, so the parser meets the end of
    // the text with elements still open.
    const std::string truncated = serializePlist(everyKind()).substr(0, 300);
    std::string deep = "<plist><array>";
    // Nesting this deep would exhaust the stack of a parser that recursed without a limit, so the
    // refusal has to come before the depth does harm.
    for (int i = 0; i < 200000; ++i) deep += "<array>";
    // The binary case passes its length to std::string, because the text contains a zero byte at
    // which the plain constructor would stop.
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"empty", ""},
        {"not xml", "this is not xml at all { }"},
        {"binary", std::string("bplist00\xd1\x01\x02\0\0", 12)},
        {"xml, not a plist", "<html><body><dict/></body></html>"},
        {"empty plist", "<plist version=\"1.0\"></plist>"},
        {"truncated", truncated},
        {"unknown element", "<plist><dict><key>a</key><blob/></dict></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><string>a</string></dict></plist>"},
        {"bad integer", "<plist><integer>twelve</integer></plist>"},
        {"bad real", "<plist><real>1.5.5</real></plist>"},
        {"bad base64", "<plist><data>!!!!</data></plist>"},
        {"deep, unclosed", deep},
        {"deep, closed", [] {
             // These 5000 arrays are properly closed, so depth is the only reason left to refuse
             // them.
             std::string s = "<plist>";
             for (int i = 0; i < 5000; ++i) s += "<array>";
             for (int i = 0; i < 5000; ++i) s += "</array>";
             return s + "</plist>";
         }()},
    };
    for (const auto& c : cases) EXPECT_FALSE(parsePlist(c.xml, c.name)) << c.name;
}

// The limit is inclusive: kPlistMaxDepth nested arrays are accepted, and the integer inside the
// innermost one does not count as a further level.
TEST(Plist, NestingUpToTheCapIsRead) {
    std::string s = "<plist>";
    for (int i = 0; i < kPlistMaxDepth; ++i) s += "<array>";
    s += "<integer>5</integer>";
    for (int i = 0; i < kPlistMaxDepth; ++i) s += "</array>";
    auto v = parsePlist(s + "</plist>");
    ASSERT_TRUE(v);
    const PlistValue* p = &*v;
    // at() throws if a level is missing, so the walk down cannot run past the end of an empty
    // array.
    for (int i = 0; i < kPlistMaxDepth; ++i) p = &p->asArray().at(0);
    EXPECT_EQ(p->asInt(), 5);
}

TEST(Plist, ConversionsBetweenKinds) {
    // Reals lose their fraction toward zero, and text is read as a number first, so " 2.5 " gives
    // 2. Text that is no number gives the caller's default.
    EXPECT_EQ(PlistValue(3.9).asInt(), 3);
    EXPECT_EQ(PlistValue("12").asInt(), 12);
    EXPECT_EQ(PlistValue(" 2.5 ").asInt(), 2);
    EXPECT_EQ(PlistValue("abc").asInt(9), 9);
    // 1e300 is far outside int64_t, where a plain cast would be undefined behaviour, so the result
    // is held at the largest value.
    EXPECT_EQ(PlistValue(1e300).asInt(), INT64_MAX);
    EXPECT_DOUBLE_EQ(PlistValue(4).asReal(), 4.0);
    EXPECT_DOUBLE_EQ(PlistValue("0.25").asReal(), 0.25);
    EXPECT_TRUE(PlistValue("YES").asBool());
    EXPECT_TRUE(PlistValue("true").asBool());
    EXPECT_TRUE(PlistValue("1").asBool());
    EXPECT_FALSE(PlistValue("no").asBool());
    EXPECT_TRUE(PlistValue(2).asBool());
    // Numbers are not turned into text at this level, and asking for the wrong container gives an
    // empty array or a null pointer rather than an error.
    EXPECT_EQ(PlistValue(5).asString(), "");
    EXPECT_TRUE(PlistValue("x").asArray().empty());
    EXPECT_EQ(PlistValue("x").find("k"), nullptr);
}

TEST(Base64, EncodesAndDecodes) {
    // Lengths 0 to 6 cover each remainder modulo 3, and so the endings with no, one and two
    // padding signs.
    for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        PlistData bytes(s.begin(), s.end());
        auto back = base64Decode(base64Encode(bytes));
        ASSERT_TRUE(back) << s;
        EXPECT_EQ(*back, bytes) << s;
    }
    EXPECT_EQ(base64Encode(PlistData{'f', 'o', 'o', 'b'}), "Zm9vYg==");
    // Padding may be left out, but not followed by more data as in "Zg==Zg==". A lone "Z" is
    // refused because one character carries 6 bits, less than a byte.
    EXPECT_EQ(base64Decode("Zm9vYg"), (PlistData{'f', 'o', 'o', 'b'}));
    EXPECT_FALSE(base64Decode("Zm9v*g=="));
    EXPECT_FALSE(base64Decode("Zg==Zg=="));
    EXPECT_FALSE(base64Decode("Z"));
}

class PlistFile : public iotest::TempDirTest {};

TEST_F(PlistFile, AtomicWriteReplacesAndReadsBack) {
    auto path = (dir / "a.plist").string();
    iotest::writeText(path, "old");
    PlistValue v(PlistDict{{"k", PlistValue(1)}});
    ASSERT_TRUE(writePlistFileAtomic(v, path));
    auto back = readPlistFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
    // A default-constructed directory_iterator is the end, so the distance counts the entries:
    // only a.plist may be there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temp file left
    EXPECT_FALSE(readPlistFile((dir / "missing.plist").string()));
    // The write does not create a missing parent directory; it reports failure.
    EXPECT_FALSE(writePlistFileAtomic(v, (dir / "no-such-dir" / "b.plist").string()));
}

}  // namespace
