/*
 * Turns script text into a list of timed commands, or into the first error with its line number.
 * parseScript splits each line into words and reads the time and the verb. `key`, `frame` and
 * `native` are handled on their own because their arguments do not fit the shape table; other
 * verbs go through kVerbs, which fixes the word count before any argument is read. Times in the
 * result never go backwards, so a player can walk the list with a single index.
 */
#include "desktop/script.h"

#include "engine/io/number_chars.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <sstream>

namespace cakeparty {
namespace {

using Verb = ScriptCommand::Verb;

// Points, times and durations all stay well inside this: it keeps every later sum, float
// conversion and frame count finite.
constexpr double kLargestNumber = 1e6;

// `p == e` demands that the whole word is used up: "12px" stops at the "p" and is refused. `out`
// may already be overwritten when this returns false, as with 2000000, which parses and then fails
// the limit.
bool toNumber(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = engine::doubleFromChars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out) && std::fabs(out) <= kLargestNumber;
}

struct VerbShape {
    const char* word;
    Verb verb;
    int numbers;     // numeric arguments after the verb
    bool takesName;  // a name before the numbers
};

// A verb with numbers also needs a case in parseScript's switch, or its numbers are checked and
// then dropped.
constexpr VerbShape kVerbs[] = {
    {"down", Verb::Down, 2, false},        {"move", Verb::Move, 2, false},
    {"up", Verb::Up, 2, false},            {"tap", Verb::Tap, 2, false},
    {"drag", Verb::Drag, 5, false},        {"tapnode", Verb::TapNode, 0, true},
    {"dragnode", Verb::DragNode, 3, true}, {"pause", Verb::Pause, 0, false},
    {"resume", Verb::Resume, 0, false},    {"shot", Verb::Shot, 0, true},
    {"dump", Verb::Dump, 0, true},         {"quit", Verb::Quit, 0, false},
};

// The name later gets an extension and is joined to the shots folder, so a separator would lead
// out of that folder: "a/b" is refused, "a.b" passes.
bool safeFileName(const std::string& n) {
    if (n.empty() || n == "." || n == "..") return false;
    for (char c : n)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

constexpr size_t kEchoBytes = 48;

}  // namespace

std::string echoed(const std::string& word) {
    std::string out = "'";
    if (word.size() <= kEchoBytes) return out.append(word).append("'");
    // `word[cut]` is the first byte left out. If a three-byte character starts at byte 47, byte 48
    // is a continuation byte, so the cut moves back to 47 and the whole character goes.
    size_t cut = kEchoBytes;
    // Never in the middle of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
    // Appended piece by piece: GCC 12 sees a false overlap in "'" + std::string&&.
    out.append(word, 0, cut).append("...' (").append(std::to_string(word.size())).append(" bytes)");
    return out;
}

std::optional<std::vector<ScriptCommand>> parseScript(const std::string& text, ScriptError* error) {
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    double last = 0;
    // Captures `lineNo` by reference, so the error carries the line being read at that moment.
    // `error` may be null.
    auto fail = [&](const std::string& why) {
        if (error) *error = {lineNo, why};
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // A `#` starts a comment even inside a word, so no name or argument can contain one.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;

        ScriptCommand cmd;
        cmd.line = lineNo;
        if (!toNumber(w[0], cmd.time) || cmd.time < 0) return fail(echoed(w[0]) + " is not a time in seconds");
        // Equal times pass, and such commands keep their order in the text.
        if (cmd.time < last) return fail("time " + echoed(w[0]) + " is earlier than the line before");
        last = cmd.time;
        if (w.size() < 2) return fail("a verb is missing after the time");
        const std::string& verb = w[1];

        if (verb == "key") {
            if (w.size() != 3 || w[2] != "back") return fail("only 'key back' is known");
            cmd.verb = Verb::KeyBack;
            out.push_back(cmd);
            continue;
        }
        if (verb == "frame") {
            // The frame the script's points are aimed for: layouts differ between frames.
            int fw = 0, fh = 0;
            char x = 0, rest = 0;
            // The fourth conversion catches trailing text: "768x1024" fills three fields,
            // "768x1024z" fills four and is refused.
            if (w.size() != 3 || std::sscanf(w[2].c_str(), "%d%c%d%c", &fw, &x, &fh, &rest) != 3 || x != 'x' ||
                fw <= 0 || fh <= 0 || fw > 100000 || fh > 100000)
                return fail("'frame' takes a size such as 768x1024");
            cmd.verb = Verb::Frame;
            cmd.from = {float(fw), float(fh)};
            out.push_back(cmd);
            continue;
        }
        if (verb == "native") {
            if (w.size() < 3 || w.size() > 4) return fail("'native' takes a name and an optional argument");
            cmd.verb = Verb::Native;
            cmd.name = w[2];
            if (w.size() == 4) cmd.arg = w[3];
            out.push_back(cmd);
            continue;
        }
        const VerbShape* shape = nullptr;
        for (const auto& v : kVerbs)
            if (verb == v.word) shape = &v;
        if (!shape) return fail("unknown verb " + echoed(verb));
        // The 2 stands for the time and the verb. `dragnode` gives 2 + 1 + 3 = 6 words, which the
        // message reports as 4 arguments.
        const size_t expected = 2 + (shape->takesName ? 1 : 0) + shape->numbers;
        if (w.size() != expected)
            return fail(echoed(verb) + " takes " + std::to_string(expected - 2) + " argument(s), got " +
                        std::to_string(w.size() - 2));
        cmd.verb = shape->verb;
        size_t i = 2;
        if (shape->takesName) cmd.name = w[i++];
        if ((cmd.verb == Verb::Shot || cmd.verb == Verb::Dump) && !safeFileName(cmd.name))
            return fail(echoed(cmd.name) + " is not a plain file name");
        // Five is the largest `numbers` in kVerbs (`drag`); a verb with more needs a larger array.
        double n[5] = {};
        for (int k = 0; k < shape->numbers; ++k)
            if (!toNumber(w[i + k], n[k]))
                return fail(echoed(w[i + k]) + " is not a number from -1000000 to 1000000");
        switch (cmd.verb) {
            case Verb::Down: case Verb::Move: case Verb::Up: case Verb::Tap:
                cmd.from = {float(n[0]), float(n[1])};
                break;
            case Verb::Drag:
                cmd.from = {float(n[0]), float(n[1])};
                cmd.to = {float(n[2]), float(n[3])};
                cmd.seconds = n[4];
                break;
            case Verb::DragNode:
                cmd.to = {float(n[0]), float(n[1])};
                cmd.seconds = n[2];
                break;
            default:
                break;
        }
        // A negative duration would become a huge unsigned frame count in the player.
        if ((cmd.verb == Verb::Drag || cmd.verb == Verb::DragNode) && cmd.seconds < 0)
            return fail("a drag cannot last a negative time");
        out.push_back(cmd);
    }
    return out;
}

}  // namespace cakeparty
