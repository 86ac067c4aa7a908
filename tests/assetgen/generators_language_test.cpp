/*
 * Writes the string table into a scratch directory, reads the file back as text and picks it apart
 * with two regular expressions, so the checks see the markup as written. One pattern finds a key
 * with its array, the other the strings inside that array.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/assetgen/generators.h"
#include "tools/assetgen/language.h"

namespace assetgen {
namespace {

TEST(GeneratorsLanguage, EveryKeyHas55ColumnsWithEnglishAt13) {
    testsupport::TempDir dir;
    std::string err;
    ASSERT_TRUE(writeLanguage({"MultiLanguage.plist", "strings", 0, 0, "", "", 1}, dir.path().string(), &err)) << err;
    const std::string xml = testsupport::readText(dir / "MultiLanguage.plist");
    ASSERT_NE(xml.find("<plist version=\"1.0\">\n<dict>"), std::string::npos);

    std::map<std::string, std::vector<std::string>> values;
    // The match is lazy, or the first array would run on to the last closing tag and swallow every
    // later key.
    static const std::regex entry(R"(<key>([^<]*)</key>\s*<array>([\s\S]*?)</array>)");
    static const std::regex str(R"(<string>([^<]*)</string>)");
    for (auto e = std::sregex_iterator(xml.begin(), xml.end(), entry); e != std::sregex_iterator(); ++e) {
        // A named copy, because the iterator below keeps pointing into the string it searches.
        const std::string body = (*e)[2];
        // A key written twice would append to one list and show 110 columns, not 55.
        std::vector<std::string>& cols = values[(*e)[1]];
        for (auto s = std::sregex_iterator(body.begin(), body.end(), str); s != std::sregex_iterator(); ++s)
            cols.push_back((*s)[1]);
    }
    for (const char* key : {"      new food?", "  Are you ready to", "Do you want to", "start over with a ",
                            "        candles?", "change the room?"}) {
        SCOPED_TRACE(std::string("'") + key + "'");
        ASSERT_TRUE(values.count(key));
        ASSERT_EQ(values[key].size(), 55u);
        EXPECT_EQ(values[key][13], key);
    }
    // The photo message names no device's place; its key stays as the scenes look it up.
    ASSERT_EQ(values["your Camera Roll!"].size(), 55u);
    EXPECT_EQ(values["your Camera Roll!"][13], "your pictures!");
    // Keys are exact: no trimmed twin of a spaced key.
    EXPECT_FALSE(values.count("new food?"));
    EXPECT_EQ(values.size(), languageKeys().size());
}

}  // namespace
}  // namespace assetgen
