/*
 * Turns manifest text into a list of entries, one line at a time. A line is skipped, attached as a
 * statement to the latest entry, or split at the pipes and checked field by field before it is
 * appended, so a statement must follow its row. Parsing is all or nothing: the first bad line sets
 * the error and discards the rows already read. Success clears the error, which lets a caller tell
 * a valid empty manifest from a failed one.
 */
#include "tools/assetgen/manifest.h"

#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace assetgen {
namespace {

std::string trim(const std::string& s) {
    // Carriage returns count as blanks, so files with CRLF line ends parse the same as those with
    // LF.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A kind added here also needs a branch in generate() in main.cpp, which otherwise reports success
// without making a file.
const std::set<std::string>& knownKinds() {
    static const std::set<std::string> kinds = {"picture", "particles", "skeleton", "atlas", "page",
                                                "sound",   "voice",     "music",    "strings"};
    return kinds;
}

// "WxH" with both parts positive; false for anything else.
bool parseSize(const std::string& s, int* w, int* h) {
    size_t x = s.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
    try {
        size_t used = 0;
        int a = std::stoi(s.substr(0, x), &used);
        // stoi stops quietly at the first character it can't use, so the count must cover the
        // whole part. In "64x32x2" the second part is "32x2", of which only 2 of 4 characters are
        // used, and the size is refused. Missing digits and overflow throw and end in the catch.
        if (used != x) return false;
        std::string rest = s.substr(x + 1);
        int b = std::stoi(rest, &used);
        if (used != rest.size()) return false;
        if (a <= 0 || b <= 0 || a > 8192 || b > 8192) return false;
        *w = a;
        *h = b;
        return true;
    } catch (...) {
        return false;
    }
}

bool fail(std::string* error, int line, const std::string& why) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

}  // namespace

bool kindHasSize(const std::string& kind) { return kind == "picture" || kind == "page"; }

std::vector<Entry> parseManifest(const std::string& text, std::string* error) {
    std::vector<Entry> out;
    std::unordered_map<std::string, int> seen;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        // A '#' starts a comment only as the first character of the trimmed line; further on it
        // belongs to its field.
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '-') {
            Statement st;
            std::string why = "a statement needs a file row above it";
            // With no row yet, the short circuit skips parseStatement and keeps the text above;
            // otherwise the parser replaces it with its own reason.
            if (out.empty() || !parseStatement(trim(line.substr(1)), &st, &why)) {
                fail(error, lineNo, why);
                return {};
            }
            st.line = lineNo;
            out.back().geometry.push_back(std::move(st));
            continue;
        }
        std::vector<std::string> f;
        std::string cell;
        std::istringstream cells(line);
        while (std::getline(cells, cell, '|')) f.push_back(trim(cell));
        // getline yields no empty piece after a final pipe. "a | sound | - | beep |" gives 4
        // pieces, and this adds the empty constraint as the fifth.
        if (!line.empty() && line.back() == '|') f.emplace_back();
        if (f.size() < 4 || f.size() > 5) {
            fail(error, lineNo, "expected 'name | kind | WxH | look | constraint', got " +
                                    std::to_string(f.size()) + " fields");
            return {};
        }
        Entry e;
        e.name = f[0];
        e.kind = f[1];
        e.look = f[3];
        if (f.size() == 5) e.constraint = f[4];
        e.line = lineNo;
        // The name is joined to the output directory, so a slash or a leading dot, which covers
        // "..", could lead out of it or hide the file.
        if (e.name.empty() || e.name.find('/') != std::string::npos || e.name[0] == '.') {
            fail(error, lineNo, "bad file name '" + e.name + "'");
            return {};
        }
        if (!knownKinds().count(e.kind)) {
            fail(error, lineNo, "unknown kind '" + e.kind + "'");
            return {};
        }
        if (kindHasSize(e.kind)) {
            if (!parseSize(f[2], &e.width, &e.height)) {
                fail(error, lineNo, "bad size '" + f[2] + "' (want WxH)");
                return {};
            }
        } else if (f[2] != "-") {
            fail(error, lineNo, "a " + e.kind + " has no size: write '-'");
            return {};
        }
        if (e.look.empty()) {
            fail(error, lineNo, "empty look");
            return {};
        }
        // emplace keeps the existing value on a duplicate, so it->second is the line of the first
        // use. Names must be unique because they are also the output file names, written by
        // parallel workers.
        auto [it, fresh] = seen.emplace(e.name, lineNo);
        if (!fresh) {
            fail(error, lineNo, "duplicate name '" + e.name + "' (first on line " + std::to_string(it->second) + ")");
            return {};
        }
        out.push_back(std::move(e));
    }
    if (error) error->clear();
    return out;
}

std::vector<Entry> readManifest(const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot open " + path;
        return {};
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    // An empty file gives an empty string here, which parses to no entries and no error.
    return parseManifest(ss.str(), error);
}

}  // namespace assetgen
