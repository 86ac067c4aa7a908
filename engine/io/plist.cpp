/*
 * Converts between XML property lists and a tree of PlistValue. Reading goes from file bytes
 * through pugixml to Reader, which walks the elements recursively and gives up on the whole
 * document at the first one it cannot accept. Writing walks the tree the other way into one
 * string, which is then stored through the atomic file writer. Numbers are parsed and printed
 * without regard to the locale, so files mean the same on each machine. The accessors on
 * PlistValue are lenient: a value of another type is converted where that makes sense, and
 * otherwise yields a fallback or a shared empty object.
 */
#include "engine/io/plist.h"

#include "engine/io/atomic_file.h"
#include "engine/io/base64.h"
#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"
#include "engine/io/number_chars.h"

#include <charconv>
#include <type_traits>
#include <cmath>
#include <limits>
#include <pugixml.hpp>

namespace engine {
namespace {

// The accessors return references, so a mismatched type needs an object that outlives the call;
// these serve for that and are never modified.
const std::string kEmptyString;
const PlistData kEmptyData;
const PlistArray kEmptyArray;
const PlistDict kEmptyDict;

std::string_view trim(std::string_view s) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Locale-independent number parsing: the whole (trimmed) text must be the number.
std::optional<int64_t> parseInt(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars leaves v alone on overflow but still consumes the digits, so an integer too large
    // is clamped: "99999999999999999999" gives the largest int64_t, and the same with a minus sign
    // the smallest.
    if (ec == std::errc::result_out_of_range && end == s.data() + s.size())
        return s.front() == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseReal(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = doubleFromChars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range && end == s.data() + s.size()) return v;
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. Casting a double outside the
// int64_t range is undefined behaviour, hence the checks first: the limit is 2^63, which a double
// holds exactly, and NaN becomes 0.
int64_t truncateToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// ---- reading ----

struct Reader {
    std::string error;

    // Keeps the first reason given and returns false, so a caller can report and leave in one
    // statement.
    bool fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    // The text of one element can be split over several nodes, for instance around a CDATA
    // section, so the pieces are joined in document order. Child elements are ignored.
    static std::string textOf(const pugi::xml_node& n) {
        std::string s;
        for (auto c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
        return s;
    }

    // Fills `out` only on success and otherwise leaves the reason in `error`. `depth` counts the
    // containers around this element, 0 for the topmost.
    bool read(const pugi::xml_node& n, int depth, PlistValue& out) {
        std::string_view name = n.name();
        // A date is kept as its plain text, so writing the tree back produces a <string> for it.
        if (name == "string" || name == "date") {
            out = PlistValue(textOf(n));
        } else if (name == "integer") {
            auto text = textOf(n);
            auto v = parseInt(text);
            if (!v) {
                // Some writers put a real into <integer>; keep its whole part rather than lose the document.
                auto r = parseReal(text);
                if (!r) return fail("bad integer \"" + text + "\"");
                v = truncateToInt(*r);
            }
            out = PlistValue(*v);
        } else if (name == "real") {
            auto text = textOf(n);
            auto v = parseReal(text);
            if (!v) return fail("bad real \"" + text + "\"");
            out = PlistValue(*v);
        } else if (name == "true" || name == "false") {
            out = PlistValue(name == "true");
        } else if (name == "data") {
            auto bytes = base64Decode(textOf(n));
            if (!bytes) return fail("bad base64 in <data>");
            out = PlistValue(std::move(*bytes));
        } else if (name == "array") {
            // Bounds the recursion, so a deeply nested file cannot exhaust the stack. With a limit
            // of 2, an array inside an array passes and a third level fails; plain values may
            // still sit inside the innermost container.
            if (depth >= kPlistMaxDepth) return fail("nested too deeply");
            PlistArray arr;
            for (auto c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) continue;
                PlistValue v;
                if (!read(c, depth + 1, v)) return false;
                arr.push_back(std::move(v));
            }
            out = PlistValue(std::move(arr));
        } else if (name == "dict") {
            if (depth >= kPlistMaxDepth) return fail("nested too deeply");
            PlistDict dict;
            // Keys and values are siblings that alternate, so each round consumes a pair: it
            // starts on the <key>, looks past non-element nodes for the value, and finally moves c
            // onto that value so the loop's own step reaches the next key.
            for (auto c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) continue;
                if (std::string_view(c.name()) != "key")
                    return fail(std::string("<") + c.name() + "> where a <key> belongs");
                std::string key = textOf(c);
                auto valueNode = c.next_sibling();
                while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
                // A key at the very end of the dict fails the document rather than being dropped.
                if (!valueNode) return fail("key \"" + key + "\" has no value");
                PlistValue v;
                if (!read(valueNode, depth + 1, v)) return false;
                dict.insert_or_assign(std::move(key), std::move(v));  // a repeated key: the last one wins
                c = valueNode;
            }
            out = PlistValue(std::move(dict));
        } else {
            return fail("unknown element <" + std::string(name) + ">");
        }
        return true;
    }
};

// ---- writing ----

// Length of the well-formed UTF-8 sequence at the start of s, 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t utf8Sequence(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // Below A0 the three bytes would encode something that fits in two.
        if (c == 0xE0) lo = 0xA0;
        // Above 9F lie the surrogates, U+D800 to U+DFFF.
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // Below 90 the four bytes would encode something that fits in three.
        if (c == 0xF0) lo = 0x90;
        // Above 8F the code point would pass U+10FFFF.
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, which keeps the reads of later bytes inside the view.
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

}  // namespace

// Gives the byte index of the first character that XML 1.0 cannot carry, or npos when there is
// none: "ab" followed by byte 01 gives 2. appendEscaped asks it about one sequence at a time and
// so tests for index 0.
size_t xmlUnfitAt(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return i;
        // U+FFFE and U+FFFF; other bytes that are not UTF-8 are written as U+FFFD.
        if (c == 0xEF && s.substr(i, 2) == "\xEF\xBF" && i + 2 < s.size() &&
            (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE)
            return i;
    }
    return std::string_view::npos;
}

namespace {

void appendEscaped(std::string& out, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            // The document says UTF-8 and is XML 1.0: a byte that does not fit, or a character
            // XML cannot carry, becomes U+FFFD so strict readers accept it.
            const size_t n = utf8Sequence(s.substr(i));
            // A malformed byte is replaced alone and scanning resumes at the next one, whereas a
            // well-formed but forbidden character is replaced as a whole. The i += n - 1 steps
            // leave the last byte to the loop's own increment.
            if (n == 0 || xmlUnfitAt(s.substr(i, n)) == 0) {
                out += "\xEF\xBF\xBD";
                if (n) i += n - 1;
            } else {
                out.append(s.substr(i, n));
                i += n - 1;
            }
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;  // a raw CR would come back as LF
        default:
            // XML 1.0 has no way at all to carry the other control characters.
            if (c < 0x20 && c != '\t' && c != '\n') out += "\xEF\xBF\xBD";
            else out += ch;
        }
    }
}

template <class T>
void appendNumber(std::string& out, T v) {
    // Ample room: an int64_t needs at most 20 characters and the shortest form of a double about
    // 24. Should conversion fail, nothing is appended.
    char buf[64];
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>) r = floatToChars(buf, buf + sizeof buf, v);
    else r = std::to_chars(buf, buf + sizeof buf, v);
    auto [end, ec] = r;
    out.append(buf, ec == std::errc() ? end : buf);
}

// Writes the value at the given tab depth and ends with a newline, which lets containers simply
// call this for each member one level deeper. The returns for empty containers leave only the
// lambda, so the final newline is still added.
void write(std::string& out, const PlistValue& v, int indent) {
    out.append(static_cast<size_t>(indent), '\t');
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // An unset value is written as an empty string, and so comes back as a string when
            // read.
            if constexpr (std::is_same_v<T, std::monostate>) {
                out += "<string></string>";
            } else if constexpr (std::is_same_v<T, std::string>) {
                out += "<string>";
                appendEscaped(out, x);
                out += "</string>";
            } else if constexpr (std::is_same_v<T, int64_t>) {
                out += "<integer>";
                appendNumber(out, x);
                out += "</integer>";
            } else if constexpr (std::is_same_v<T, double>) {
                out += "<real>";
                appendNumber(out, x);
                out += "</real>";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += x ? "<true/>" : "<false/>";
            } else if constexpr (std::is_same_v<T, PlistData>) {
                out += "<data>";
                out += base64Encode(x);
                out += "</data>";
            } else if constexpr (std::is_same_v<T, PlistArray>) {
                if (x.empty()) {
                    out += "<array/>";
                    return;
                }
                out += "<array>\n";
                for (const auto& m : x) write(out, m, indent + 1);
                out.append(static_cast<size_t>(indent), '\t');
                out += "</array>";
            } else if constexpr (std::is_same_v<T, PlistDict>) {
                if (x.empty()) {
                    out += "<dict/>";
                    return;
                }
                out += "<dict>\n";
                for (const auto& [k, m] : x) {
                    out.append(static_cast<size_t>(indent + 1), '\t');
                    out += "<key>";
                    appendEscaped(out, k);
                    out += "</key>\n";
                    write(out, m, indent + 1);
                }
                out.append(static_cast<size_t>(indent), '\t');
                out += "</dict>";
            }
        },
        v.storage());
    out += '\n';
}

}  // namespace

// ---- PlistValue ----

const std::string& PlistValue::asString() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return kEmptyString;
}

// A string is tried as an integer first, which keeps large values exact, then as a real: "12"
// gives 12 and "3.7" gives 3. Booleans, containers and unparsable text give the fallback.
int64_t PlistValue::asInt(int64_t fallback) const {
    if (auto* i = std::get_if<int64_t>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) return truncateToInt(*d);
    if (auto* s = std::get_if<std::string>(&v_)) {
        if (auto i = parseInt(*s)) return *i;
        if (auto d = parseReal(*s)) return truncateToInt(*d);
    }
    return fallback;
}

double PlistValue::asReal(double fallback) const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
    if (auto* s = std::get_if<std::string>(&v_))
        if (auto d = parseReal(*s)) return *d;
    return fallback;
}

// Numbers are true when not zero, also when held as text: "2" is true and "0.0" is false. Text
// that is neither a listed word nor a number, such as "on", is false.
bool PlistValue::asBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    if (auto* i = std::get_if<int64_t>(&v_)) return *i != 0;
    if (auto* d = std::get_if<double>(&v_)) return *d != 0;
    if (auto* s = std::get_if<std::string>(&v_)) {
        auto t = trim(*s);
        if (t == "true" || t == "TRUE" || t == "True" || t == "YES" || t == "yes" || t == "Yes") return true;
        if (auto d = parseReal(t)) return *d != 0;
    }
    return false;
}

const PlistData& PlistValue::asData() const {
    if (auto* d = std::get_if<PlistData>(&v_)) return *d;
    return kEmptyData;
}
const PlistArray& PlistValue::asArray() const {
    if (auto* a = std::get_if<PlistArray>(&v_)) return *a;
    return kEmptyArray;
}
const PlistDict& PlistValue::asDict() const {
    if (auto* d = std::get_if<PlistDict>(&v_)) return *d;
    return kEmptyDict;
}
// Whatever else the value held is discarded and replaced by an empty array, so building a tree can
// start from an unset value. mutableDict does the same for dicts.
PlistArray& PlistValue::mutableArray() {
    if (!isArray()) v_ = PlistArray{};
    return std::get<PlistArray>(v_);
}
PlistDict& PlistValue::mutableDict() {
    if (!isDict()) v_ = PlistDict{};
    return std::get<PlistDict>(v_);
}

// Gives null both for a missing key and for a value that is not a dict, so lookups need no type
// check first. The pointer refers into this value's own dict and lasts only as long as that entry
// does.
const PlistValue* PlistValue::find(const std::string& key) const {
    auto* d = std::get_if<PlistDict>(&v_);
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

// ---- documents ----

std::optional<PlistValue> parsePlist(const std::string& xml, const std::string& what) {
    pugi::xml_document doc;
    // The extra flag keeps text made only of whitespace when it is an element's sole child, so
    // <string> </string> reads as one space rather than as empty. Indentation between elements is
    // still dropped.
    auto result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) {
        diag::report(what, std::string("not XML: ") + result.description() + " at byte " + std::to_string(result.offset));
        return std::nullopt;
    }
    auto root = doc.document_element();
    if (std::string_view(root.name()) != "plist") {
        diag::report(what, std::string("not a property list (root element <") + root.name() + ">)");
        return std::nullopt;
    }
    // Only the first element under <plist> is read, and it may be of any type, not just a dict.
    auto top = root.first_child();
    while (top && top.type() != pugi::node_element) top = top.next_sibling();
    if (!top) {
        diag::report(what, "empty property list");
        return std::nullopt;
    }
    Reader reader;
    PlistValue value;
    if (!reader.read(top, 0, value)) {
        diag::report(what, "not a property list: " + reader.error);
        return std::nullopt;
    }
    return value;
}

std::optional<PlistValue> readPlistFile(const std::string& path) {
    const std::string full = FileUtils::getInstance().locate(path);
    // locate has already applied the search paths, so the file is read at exactly the path found.
    // Diagnostics name the path as the caller gave it.
    auto bytes = full.empty() ? std::nullopt : FileUtils::readFileAt(full);
    if (!bytes) {
        diag::report(path, "cannot read the file");
        return std::nullopt;
    }
    return parsePlist(std::string(bytes->begin(), bytes->end()), path);
}

std::string serializePlist(const PlistValue& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    write(out, root, 0);
    out += "</plist>\n";
    return out;
}

// The tree is serialized completely in memory before the file is touched; false means the write
// failed, as writeFileAtomic reports it.
bool writePlistFileAtomic(const PlistValue& root, const std::string& path) {
    return writeFileAtomic(path, serializePlist(root));
}

}  // namespace engine
