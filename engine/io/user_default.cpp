/*
 * Holds the settings as one dictionary in memory and treats the XML file as something read once
 * and written on request. Getters go through `lookup`, which loads the file on first use, and then
 * convert whatever type they find. Setters meet in `set`, which checks the text, changes the
 * dictionary and tells the observer. Changes reach the disk only through `flush`, and `reload`
 * replaces the dictionary with what the file holds.
 */
#include "engine/io/user_default.h"

#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"
#include "engine/io/number_chars.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr const char* kStoreName = "UserDefault.xml";

std::string floatText(float f) {
    char buf[32];
    auto [end, ec] = floatToChars(buf, buf + sizeof buf, f);
    // On a failed conversion the range is empty, so the result is "" and the unwritten buffer is
    // never read.
    return std::string(buf, ec == std::errc() ? end : buf);
}

// A free name beside the store for a file we could not read, so it can be looked at later.
std::string corruptName(const std::string& path) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    std::error_code ec;
    // The stamp counts whole seconds, so a second bad file within the same second gets "-1", the
    // next "-2". An error from `exists` counts as free and ends the loop.
    for (int i = 1; fs::exists(name, ec); ++i) name = base + "-" + std::to_string(i);
    return name;
}

// `s` with control characters as \xNN, cut to a length a message can show.
std::string printable(const std::string& s) {
    constexpr size_t kShown = 60;
    std::string out;
    size_t i = 0;
    // The limit is on the output, not the input: an escape adds four characters, so 59 shown
    // characters followed by byte 0x01 give 63.
    for (; i < s.size() && out.size() < kShown; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f) {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    if (i < s.size()) out += "...";
    return out;
}

}  // namespace

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

std::string UserDefault::getStorePath() {
    if (path_.empty()) return FileUtils::getInstance().getWritablePath() + kStoreName;
    return path_;
}

void UserDefault::setStorePath(const std::string& path) {
    path_ = path;
    reload();
}

void UserDefault::reload() {
    // Set before any outcome is known, so a missing or unreadable file is not tried again at each
    // access.
    loaded_ = true;
    store_ = PlistValue(PlistDict{});
    std::string path = getStorePath();
    std::error_code ec;
    if (!fs::exists(path, ec)) return;  // a first start

    auto bytes = FileUtils::readFileAt(path);
    std::optional<PlistValue> parsed;
    if (bytes) parsed = parsePlist(std::string(bytes->begin(), bytes->end()), path);
    // A valid property list whose root is not a dictionary counts as unreadable too, since keys
    // need one.
    if (parsed && parsed->isDict()) {
        store_ = std::move(*parsed);
        return;
    }
    // Moved out of the way because the next flush writes to this same path and would replace it.
    std::string aside = corruptName(path);
    fs::rename(path, aside, ec);
    diag::report(path, ec ? "unreadable store, starting empty (could not move it aside: " + ec.message() + ")"
                          : "unreadable store, moved to " + aside + "; starting empty");
}

void UserDefault::ensureLoaded() {
    if (!loaded_) reload();
}

// The pointer leads into `store_`: use it before the key is deleted or the store reloaded.
const PlistValue* UserDefault::lookup(const std::string& key) {
    ensureLoaded();
    return store_.find(key);
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const PlistValue* v = lookup(key);
    if (!v) return defaultValue;
    if (v->isBool()) return v->asBool() ? 1 : 0;
    int64_t i = v->asInt(defaultValue);
    // Out-of-range values stop at the nearest limit instead of wrapping: 3000000000 reads as
    // 2147483647.
    return static_cast<int>(std::clamp<int64_t>(i, INT_MIN, INT_MAX));
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const PlistValue* v = lookup(key);
    if (!v) return defaultValue;
    // `defaultValue` covers only a missing key; a stored value with no boolean reading gives
    // false.
    return v->asBool();
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const PlistValue* v = lookup(key);
    if (!v) return defaultValue;
    if (v->isBool()) return v->asBool() ? 1.0f : 0.0f;
    return static_cast<float>(v->asReal(defaultValue));
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const PlistValue* v = lookup(key);
    if (!v) return defaultValue;
    if (v->isString()) return v->asString();
    if (v->isInteger()) return std::to_string(v->asInt());
    // A float widened by `setFloatForKey` narrows back exactly, so this text equals what the
    // observer was given.
    if (v->isReal()) return floatText(static_cast<float>(v->asReal()));
    if (v->isBool()) return v->asBool() ? "true" : "false";
    return defaultValue;
}

void UserDefault::set(const std::string& key, PlistValue value, const char* type, std::string text) {
    // What the store cannot write as XML 1.0 is refused, so any XML reader can read the store.
    const bool keyFits = xmlUnfitAt(key) == std::string_view::npos;
    // A refused call returns before anything changes: the key keeps its earlier value and the
    // observer hears nothing.
    if (!keyFits || (value.isString() && xmlUnfitAt(value.asString()) != std::string_view::npos)) {
        diag::report("UserDefault", std::string("refused ") + (keyFits ? "the value of " : "") + "key \"" +
                                        printable(key) + "\": it holds a control character XML cannot carry");
        return;
    }
    // Loading has to come first, or a later lazy load would replace the dictionary and lose this
    // value.
    ensureLoaded();
    store_.mutableDict().insert_or_assign(key, std::move(value));
    // Sent after the store has changed, so an observer that reads the key sees the new value.
    notify({SettingEvent::Kind::Set, key, type, std::move(text)});
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, PlistValue(value), "int", std::to_string(value));
}
void UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, PlistValue(value), "bool", value ? "true" : "false");
}
void UserDefault::setFloatForKey(const std::string& key, float value) {
    set(key, PlistValue(static_cast<double>(value)), "float", floatText(value));
}
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, PlistValue(value), "string", value);
}

bool UserDefault::hasKey(const std::string& key) { return lookup(key) != nullptr; }

std::vector<std::string> UserDefault::keys() {
    ensureLoaded();
    std::vector<std::string> out;
    out.reserve(store_.asDict().size());
    for (const auto& [k, v] : store_.asDict()) out.push_back(k);
    return out;
}

// Loads first so that the key is removed from the file's contents as well; an absent key is no
// error, and the observer is not told.
void UserDefault::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    store_.mutableDict().erase(key);
}

bool UserDefault::flush() {
    // Without this, a flush before any read would write an empty dictionary over the saved
    // settings.
    ensureLoaded();
    bool ok = writePlistFileAtomic(store_, getStorePath());
    // Sent whether or not the write succeeded; only the return value tells which.
    notify({SettingEvent::Kind::Flush, {}, {}, {}});
    return ok;
}

void UserDefault::setObserver(std::function<void(const SettingEvent&)> observer) { observer_ = std::move(observer); }

// Runs the observer inside the caller's own call, so an observer that sets a value is entered
// again before the first call returns.
void UserDefault::notify(const SettingEvent& event) {
    // A copy, so an observer that replaces itself is not destroyed while it runs.
    if (auto observer = observer_) observer(event);
}

}  // namespace engine
