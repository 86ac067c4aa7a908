// XML property lists: dictionaries, arrays, strings, integers, reals, booleans, data.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class PlistValue;
/// Deepest nesting of arrays and dictionaries a parsed document may have.
inline constexpr int kPlistMaxDepth = 256;
using PlistArray = std::vector<PlistValue>;
using PlistDict = std::map<std::string, PlistValue>;
using PlistData = std::vector<uint8_t>;

class PlistValue {
public:
    using Storage = std::variant<std::monostate, std::string, int64_t, double, bool, PlistData, PlistArray, PlistDict>;

    PlistValue() = default;
    PlistValue(std::string s) : v_(std::move(s)) {}
    PlistValue(const char* s) : v_(std::string(s)) {}
    PlistValue(int64_t i) : v_(i) {}
    PlistValue(int i) : v_(int64_t{i}) {}
    PlistValue(double d) : v_(d) {}
    PlistValue(bool b) : v_(b) {}
    PlistValue(PlistData d) : v_(std::move(d)) {}
    PlistValue(PlistArray a) : v_(std::move(a)) {}
    PlistValue(PlistDict d) : v_(std::move(d)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isInteger() const { return std::holds_alternative<int64_t>(v_); }
    bool isReal() const { return std::holds_alternative<double>(v_); }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isData() const { return std::holds_alternative<PlistData>(v_); }
    bool isArray() const { return std::holds_alternative<PlistArray>(v_); }
    bool isDict() const { return std::holds_alternative<PlistDict>(v_); }

    /// The string, or "" when this is not a string.
    const std::string& asString() const;
    /// Integers and reals (truncated), numeric strings; `fallback` otherwise.
    int64_t asInt(int64_t fallback = 0) const;
    /// Reals and integers, numeric strings; `fallback` otherwise.
    double asReal(double fallback = 0) const;
    /// Booleans, non-zero numbers, "true"/"YES"/"1"; false otherwise.
    bool asBool() const;
    /// Empty when this is not of that kind.
    const PlistData& asData() const;
    const PlistArray& asArray() const;
    const PlistDict& asDict() const;
    PlistArray& mutableArray();
    PlistDict& mutableDict();

    /// Dictionary member, or null when absent or when this is not a dictionary.
    const PlistValue* find(const std::string& key) const;

    const Storage& storage() const { return v_; }

    /// Same kind and same contents, recursively.
    bool operator==(const PlistValue& other) const { return v_ == other.v_; }

private:
    Storage v_;
};

/// Parses an XML plist document; nullopt (and a diagnostic naming `what`) when it is not one.
std::optional<PlistValue> parsePlist(const std::string& xml, const std::string& what = "plist");
/// Reads a plist file; nullopt when it is missing or unreadable. A relative name is looked up
/// through FileUtils' search paths, then in the working directory; one with ".." is refused.
/// Nesting deeper than kPlistMaxDepth is refused.
std::optional<PlistValue> readPlistFile(const std::string& path);
/// The XML document for a value (root element <plist version="1.0">). Text is written as
/// XML 1.0: bytes that are not UTF-8 and characters XML cannot carry (control characters
/// other than tab, line feed and carriage return; U+FFFE, U+FFFF) become U+FFFD.
std::string serializePlist(const PlistValue& root);
/// Where `text` first holds a character XML 1.0 cannot carry at all, std::string_view::npos
/// when nowhere.
size_t xmlUnfitAt(std::string_view text);
/// Writes the document to a temporary file beside `path` and renames it over `path`.
bool writePlistFileAtomic(const PlistValue& root, const std::string& path);

}  // namespace engine
