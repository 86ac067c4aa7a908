#include "tools/assetgen/language.h"

#include <map>

#include "tools/assetgen/audio_output.h"
#include "tools/assetgen/generators.h"

namespace assetgen {
namespace {

// The popup lines are fragments of one message each, padded with the spaces that centre them
// under a left-aligned label; the spaces are part of the key.
const std::vector<std::string> kKeys = {
    "  Are you ready to",   "make birthday cake ?", "Do you want to",    "start over with a ",
    "      new food?",      "Are you sure you",     "  want to reset ",  "   your frosting?",
    "     your icing?",     "     your food?",      "want to reset the ", "        candles?",
    "    want to reset ",   "your decoration?",     "change the room?",  "Your image has ",
    "been saved to ",       "your Camera Roll!",    "Could not save ",   "the picture.",
};

// Where the English text differs from its key: the key stays as the scenes look it up, the
// text says what is true on every platform the game runs on.
const std::map<std::string, std::string> kEnglish = {
    {"your Camera Roll!", "your pictures!"},
};

std::string escapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

const std::vector<std::string>& languageKeys() { return kKeys; }

std::string languagePlist() {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const std::string& key : kKeys) {
        const auto english = kEnglish.find(key);
        const std::string text = escapeXml(english == kEnglish.end() ? key : english->second);
        x += "\t<key>" + escapeXml(key) + "</key>\n\t<array>\n";
        // No translations are carried: every column repeats the English text, so any column
        // a caller picks shows readable words.
        for (int col = 0; col < kLanguageColumns; ++col) x += "\t\t<string>" + text + "</string>\n";
        x += "\t</array>\n";
    }
    x += "</dict>\n</plist>\n";
    return x;
}

bool writeLanguage(const Entry& e, const std::string& outDir, std::string* err) {
    return writeFileAtomic(outDir, e.name.empty() ? "MultiLanguage.plist" : e.name, languagePlist(), err);
}

}  // namespace assetgen
