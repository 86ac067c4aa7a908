/*
 * Builds a parent's choices in layers: the defaults, then each settings file in order, then the
 * command line. loadSettings passes one ParentSettings through readSettingsText for each file it
 * can read, so a later file changes only the settings it names. Trouble in a file becomes a
 * message and reading goes on, so the caller gets a complete set of choices either way.
 */
#include "desktop/settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cakeparty {
namespace fs = std::filesystem;

namespace {

// Dropping `\r` lets files with CRLF line ends read the same. The early return covers text that is
// all blanks.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::string lower(std::string s) {
    // The unsigned parameter matters: std::tolower is undefined for negative values, which bytes
    // above 127 can be in a plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// An empty or unknown word gives nullopt, so the caller can tell it from a clear "no".
std::optional<bool> yesNo(const std::string& v) {
    const std::string l = lower(v);
    if (l == "yes" || l == "true" || l == "on" || l == "1") return true;
    if (l == "no" || l == "false" || l == "off" || l == "0") return false;
    return std::nullopt;
}

// "~/" at the start means the home folder; anything else must be absolute.
std::optional<std::string> absoluteFolder(const std::string& v) {
    // With HOME=/home/kid, "~/Photos" becomes /home/kid/Photos. A bare "~" or "~other/x" does not
    // match and fails the absolute test below.
    if (v.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return std::nullopt;
        return (fs::path(home) / v.substr(2)).lexically_normal().string();
    }
    if (!fs::path(v).is_absolute()) return std::nullopt;
    return fs::path(v).lexically_normal().string();
}

// The member pointer lets one code path read and set each yes/no choice; a new one needs only a
// row in kSwitches. `pictures` holds text, so it is handled apart.
struct Switch {
    const char* key;
    bool ParentSettings::*field;
};
constexpr Switch kSwitches[] = {
    {"fullscreen", &ParentSettings::fullscreen},
    {"mute", &ParentSettings::mute},
    {"share", &ParentSettings::share},
    {"quit", &ParentSettings::quit},
};

}  // namespace

void readSettingsText(const std::string& text, const std::string& file, ParentSettings& s,
                      std::vector<std::string>* messages) {
    // A byte-order mark from an editor on another system is not part of the first key.
    std::istringstream in(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
    int n = 0;
    auto say = [&](const std::string& what) {
        if (messages) messages->push_back(file + ":" + std::to_string(n) + ": " + what);
    };
    for (std::string raw; std::getline(in, raw);) {
        ++n;
        const std::string line = trim(raw);
        // Comment signs count only at the start of a line: `mute = yes # quiet` has the value "yes
        // # quiet", which is not a yes or no.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        // Splits at the first `=`, so a folder name may contain more of them.
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            say("not a 'key = value' line; ignored");
            continue;
        }
        const std::string key = lower(trim(line.substr(0, eq)));
        std::string value = trim(line.substr(eq + 1));
        // Quotes keep blanks at the ends of a value, as trimming is already done. The size test
        // stops a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (key == "pictures") {
            // An empty value is a choice too: it clears a folder set by an earlier file.
            if (value.empty()) {
                s.pictures.clear();
            } else if (auto folder = absoluteFolder(value)) {
                s.pictures = *folder;
            } else {
                say("pictures: '" + value + "' is not an absolute folder; the pictures folder is used");
                s.pictures.clear();
            }
            continue;
        }
        const auto sw = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                     [&](const Switch& w) { return key == w.key; });
        if (sw == std::end(kSwitches)) {
            say("unknown setting '" + key + "' (known: fullscreen, mute, share, quit, pictures); ignored");
            continue;
        }
        // An unreadable value falls back to the built-in default, not to an earlier file's choice:
        // after `quit = no` in the system file, `quit = maybe` in the user's gives yes.
        const ParentSettings defaults;
        if (auto b = yesNo(value)) {
            s.*(sw->field) = *b;
        } else {
            const bool d = defaults.*(sw->field);
            say(key + ": '" + value + "' is not yes or no; " + (d ? "yes" : "no") + " is used");
            s.*(sw->field) = d;
        }
    }
}

// The order matters, since loadSettings lets later files win. Without a usable XDG_CONFIG_HOME or
// HOME only the system file is listed.
std::vector<std::string> settingsFiles() {
    std::vector<std::string> files = {"/etc/cakeparty/settings.ini"};
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // As the base directory rules say: a relative XDG_CONFIG_HOME is not used.
    if (config && *config && fs::path(config).is_absolute())
        files.push_back((fs::path(config) / "cakeparty" / "settings.ini").string());
    else if (home && *home)
        files.push_back((fs::path(home) / ".config" / "cakeparty" / "settings.ini").string());
    return files;
}

ParentSettings loadSettings(const std::vector<std::string>& files, const SettingOverrides& given,
                            std::vector<std::string>* messages) {
    ParentSettings s;
    for (const std::string& f : files) {
        std::error_code ec;
        const auto st = fs::status(f, ec);
        if (st.type() == fs::file_type::not_found) continue;
        std::ifstream in;
        // Only regular files are opened, because opening a folder for reading can succeed on
        // Linux. Links are followed by fs::status, so a link to a file works.
        if (st.type() == fs::file_type::regular) in.open(f, std::ios::binary);
        if (!in.is_open()) {
            // errno still belongs to the failed open here; another call in between could change
            // it.
            const std::string why = st.type() == fs::file_type::regular ? std::strerror(errno) : "not a file";
            if (messages) messages->push_back(f + ": cannot be read (" + why + "); its settings are not used");
            continue;
        }
        std::stringstream text;
        text << in.rdbuf();
        readSettingsText(text.str(), f, s, messages);
    }
    // Each override is optional so that a given "no" differs from no option at all; only given
    // ones replace what the files said.
    if (given.fullscreen) s.fullscreen = *given.fullscreen;
    if (given.mute) s.mute = *given.mute;
    if (given.share) s.share = *given.share;
    if (given.quit) s.quit = *given.quit;
    if (given.pictures) s.pictures = *given.pictures;
    return s;
}

}  // namespace cakeparty
