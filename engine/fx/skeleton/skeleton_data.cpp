/*
 * Turns skeleton JSON text into a SkeletonData and works out the values of its keyed timelines at
 * a given time. Loading goes from file text through a nesting check, a full parse and a second
 * light pass that notes key order, and then Parser::run fills the data section by section. Bones
 * must be read first and slots next, because later sections refer to them by name and those names
 * are turned into indices at once. Inside the parser a failure is a thrown ParseError;
 * parseSkeletonJson turns it into an empty result plus a message. The sampling functions are
 * separate from loading and rely on key times being in ascending order.
 */
#include "engine/fx/skeleton/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/fx/skeleton/skeleton_json.h"
#include "engine/fx/skeleton/text_file.h"
#include "engine/io/diagnostics.h"

namespace engine {

// --- Lookups ---------------------------------------------------------------

const AttachmentData* SkinData::find(int slot, const std::string& name) const {
    const auto s = attachments.find(slot);
    if (s == attachments.end()) return nullptr;
    const auto a = s->second.find(name);
    return a == s->second.end() ? nullptr : &a->second;
}

// Linear scan in which the first of several equal names wins. Returns -1 when there is no match,
// so check the result before using it as an index.
int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int>(i);
    return -1;
}

// Returns a pointer into the skins vector, which adding or removing skins can invalidate. The
// animation and event lookups below work the same way.
const SkinData* SkeletonData::findSkin(const std::string& name) const {
    for (const SkinData& s : skins)
        if (s.name == name) return &s;
    return nullptr;
}

const SkeletonAnimation* SkeletonData::findAnimation(const std::string& name) const {
    for (const SkeletonAnimation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

const EventData* SkeletonData::findEvent(const std::string& name) const {
    for (const EventData& e : events)
        if (e.name == name) return &e;
    return nullptr;
}

// --- Curves ----------------------------------------------------------------

namespace {

// Cubic Bézier in Bernstein form, with s running from 0 at p0 to 1 at p3. For example, points 0,
// 0, 1, 1 at s = 0.5 give 0.375 + 0.125 = 0.5.
float cubic(float p0, float p1, float p2, float p3, float s) {
    const float u = 1 - s;
    return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
}

// The curve gives both time and value as functions of a hidden parameter s, so this first searches
// for the s whose time is t and then evaluates the value there. Requires t0 <= t1, as std::clamp
// does. The control values are not clamped, so the result may overshoot v0 and v1.
float bezierValue(float t0, float v0, float t1, float v1, const KeyCurve& c, float t) {
    // Control times outside the interval would make time non-monotonic; clamp them.
    const float cx1 = std::clamp(c.cx1, t0, t1), cx2 = std::clamp(c.cx2, t0, t1);
    // Bisection works because the clamped control times make time rise steadily with s. After 24
    // halvings the bracket is 2^-24 wide, about as fine as a float near 1 can resolve.
    float lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        if (cubic(t0, cx1, cx2, t1, mid) < t) lo = mid;
        else hi = mid;
    }
    return cubic(v0, c.cy1, c.cy2, v1, (lo + hi) / 2);
}

}  // namespace

// Gives the weight of the later key at time t. Stepped holds the earlier key with 0, and Bezier
// treats the control values as fractions between 0 and 1 and may leave that range. Linear from 1
// to 3 at t = 1.5 gives 0.25; an interval of no length gives 1, which picks the later key.
float KeyCurve::percent(float t0, float t1, float t) const {
    switch (kind) {
        case Stepped: return 0;
        case Bezier: return bezierValue(t0, 0, t1, 1, *this, t);
        case Linear: break;
    }
    return t1 > t0 ? std::clamp((t - t0) / (t1 - t0), 0.f, 1.f) : 1.f;
}

// Writes `width` floats to `out`, which must have room for them. Values are packed key by key, and
// curves are indexed the same way, so every component has its own easing: with width 2, key 1 owns
// entries 2 and 3. Without keys, `out` is left untouched.
void CurveKeys::evaluate(float t, float* out) const {
    const size_t n = times.size();
    if (n == 0) return;
    const size_t w = static_cast<size_t>(width);
    // The negated comparison also sends a NaN time to the first key, so the search below only sees
    // ordinary times.
    if (n == 1 || !(t > times[0])) {
        std::copy_n(values.begin(), w, out);
        return;
    }
    if (t >= times[n - 1]) {
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>((n - 1) * w), w, out);
        return;
    }
    // upper_bound finds the first key later than t, so one less is the last key at or before it.
    // With times 0, 1, 2 and t = 1 this gives i = 1. The early returns above guarantee that both i
    // and i + 1 exist.
    const size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    const float t0 = times[i], t1 = times[i + 1];
    for (size_t v = 0; v < w; ++v) {
        const float v0 = values[i * w + v], v1 = values[(i + 1) * w + v];
        // The curve stored with a key shapes the stretch from that key to the next one.
        const KeyCurve& c = curves[i * w + v];
        switch (c.kind) {
            case KeyCurve::Stepped: out[v] = v0; break;
            case KeyCurve::Bezier: out[v] = bezierValue(t0, v0, t1, v1, c, t); break;
            case KeyCurve::Linear:
                out[v] = t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
                break;
        }
    }
}

// Builds the path of frame i by adding a zero-padded number. With start 1, three digits and i = 4
// the suffix is "005". A number that already has more digits is kept whole, and a negative one
// becomes 0.
std::string AttachmentData::framePath(int i) const {
    std::string number = std::to_string(std::max(sequenceStart + i, 0));
    if (int(number.size()) < sequenceDigits) number.insert(0, size_t(sequenceDigits) - number.size(), '0');
    return sequencePath + number;
}

// Takes the last key at or before t, advances its index by the frames elapsed since then, and
// folds the result into the frame range according to the mode. The timeline needs at least one key
// and t must not precede the first, since k is one less than the upper bound.
int SequenceTimeline::frameAt(float t) const {
    const size_t k = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    const int n = attachment ? attachment->sequenceCount : 0;
    if (n <= 0) return 0;
    int f = indices[k];
    // A delay of 0.1 with 0.25 elapsed adds 2 frames. The small epsilon keeps a quotient that
    // rounding left just under a whole number from showing the previous frame, and the cap keeps
    // the conversion to int in range.
    if (modes[k] != Hold && delays[k] > 0) f += int(std::min((t - times[k]) / delays[k] + 1e-4f, 1e6f));
    // The end frames are shown once per cycle, so 4 frames give a cycle of 6: 0 1 2 3 2 1.
    const int bounce = 2 * n - 2;  // frames of a there-and-back
    switch (modes[k]) {
        case Hold: break;
        case Once: f = std::min(f, n - 1); break;
        case Loop: f %= n; break;
        case Pingpong:
            // A single frame has a cycle length of 0, which must not reach the modulo. With 4
            // frames, f = 5 lies past the turn and folds back to 6 - 5 = 1.
            f = bounce > 0 ? f % bounce : 0;
            if (f >= n) f = bounce - f;
            break;
        case OnceReverse: f = std::max(n - 1 - f, 0); break;
        case LoopReverse: f = n - 1 - f % n; break;
        case PingpongReverse:
            // Starts the same cycle n - 1 steps in, at the last frame. With 4 frames, f = 0, 1, 2,
            // 3, 4 gives 3, 2, 1, 0, 1.
            f = bounce > 0 ? (f + n - 1) % bounce : 0;
            if (f >= n) f = bounce - f;
            break;
    }
    // Hold passes the key's index through unchecked, and a negative index stays negative after a
    // modulo, so the final range is enforced here for every mode.
    return std::clamp(f, 0, n - 1);
}

// Fills `out` with `length` offsets blended from the two keys around t. Each key stores only a run
// of values beginning at its `start`, and everything outside that run counts as zero. A value of 8
// in the earlier key that the later key omits therefore gives 6 at a weight of 0.25. As in
// frameAt, t must not precede the first key.
void DeformTimeline::evaluate(float t, std::vector<float>& out) const {
    out.assign(length, 0.f);
    const size_t n = times.size();
    auto add = [&](const Key& k, float w) {
        // The check against `length` drops the part of a key that would run past the end of the
        // output.
        for (size_t j = 0; j < k.values.size() && k.start + j < length; ++j) out[k.start + j] += k.values[j] * w;
    };
    // With no keys the result stays all zeros at full length, so a caller can still index it.
    if (n == 0) return;
    if (t >= times[n - 1]) return add(keys[n - 1], 1);
    const size_t i = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    // One curve per key drives all values together, unlike CurveKeys. A stepped curve gives p = 0,
    // leaving the earlier key alone in the sum.
    const float p = curves[i].percent(times[i], times[i + 1], t);
    add(keys[i], 1 - p);
    add(keys[i + 1], p);
}

// Expands a list of moved slots into a full draw order in which order[position] is the slot drawn
// there. Moved slots are placed first, then the others fill the gaps in their usual sequence. With
// 4 slots and slot 0 moved by 2, the result is 1, 2, 0, 3. When this returns false, `order` may be
// partly filled and must not be used.
bool drawOrderFrom(const std::vector<std::pair<int, int>>& offsets, int slots, std::vector<int>& order) {
    order.assign(size_t(std::max(slots, 0)), -1);
    std::vector<int> unchanged;
    int original = 0;
    for (const auto& [slot, offset] : offsets) {
        // Entries must come in strictly ascending slot order, since `original` only moves forward.
        // This rejects repeated, negative and out-of-range slots too.
        if (slot < original || slot >= slots) return false;
        while (original != slot) unchanged.push_back(original++);
        // Adding in 64 bits keeps a huge offset from overflowing before the range check. Two slots
        // aimed at one position are refused as well.
        const int64_t to = int64_t(original) + offset;
        if (to < 0 || to >= slots || order[size_t(to)] != -1) return false;
        order[size_t(to)] = original++;
    }
    while (original < slots) unchanged.push_back(original++);
    // Going from the back and taking the last unmoved slot each time keeps the unmoved slots in
    // their original relative order.
    for (int i = slots - 1; i >= 0; --i)
        if (order[size_t(i)] == -1) {
            if (unchanged.empty()) return false;
            order[size_t(i)] = unchanged.back();
            unchanged.pop_back();
        }
    return true;
}

// --- JSON helpers ----------------------------------------------------------

namespace skeleton_json {

// Falls back to the default for a missing key, a value of the wrong type or a parent that is not
// an object, so callers can read optional fields without checks. A result that is not finite as a
// float is also replaced, which keeps infinities out of the skeleton.
float num(const Json& j, const char* key, float def) {
    if (!j.is_object()) return def;
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return def;
    const float v = it->get<float>();
    return std::isfinite(v) ? v : def;
}

// Only real JSON booleans count; a number such as 1 yields the default.
bool flag(const Json& j, const char* key, bool def) {
    if (!j.is_object()) return def;
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : def;
}

std::string str(const Json& j, const char* key, const std::string& def) {
    if (!j.is_object()) return def;
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

// The pointer refers into the document and lives no longer than it. A key that is present with a
// JSON null still gives a non-null pointer, so callers check the type as well.
const Json* member(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Matching is exact and case-sensitive, and an unknown or empty name means Normal instead of an
// error. parseInherit treats its names the same way.
SkeletonBlend parseBlend(const std::string& s) {
    if (s == "additive") return SkeletonBlend::Additive;
    if (s == "multiply") return SkeletonBlend::Multiply;
    if (s == "screen") return SkeletonBlend::Screen;
    return SkeletonBlend::Normal;
}

}  // namespace

Inherit parseInherit(const std::string& s) {
    if (s == "onlyTranslation") return Inherit::OnlyTranslation;
    if (s == "noRotationOrReflection") return Inherit::NoRotationOrReflection;
    if (s == "noScale") return Inherit::NoScale;
    if (s == "noScaleOrReflection") return Inherit::NoScaleOrReflection;
    return Inherit::Normal;
}

namespace {

/// True when objects and arrays nest deeper than `limit` anywhere in the text. Scanned
/// before parsing so no walk of the document (ours or the library's) can run out of stack.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string
            // and brackets inside strings are never counted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return true;
        } else if (c == '}' || c == ']') {
            // Stray closers can push the count below zero, but the JSON parser stops at the first
            // of them, so nothing after it gets nested.
            --depth;
        }
    }
    return false;
}

/// Notes the keys of the top-level "animations" and "skins" objects as a second, light pass
/// over the text (the DOM parser's own callback rescans an object at each member's end).
class KeyRecorder : public nlohmann::json_sax<Json> {
public:
    // Keeps a reference, so the KeyOrder must outlive the recorder.
    explicit KeyRecorder(KeyOrder& order) : order_(order) {}
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // The comma expression updates the depth and returns true, which tells the parser to carry on.
    // Arrays are counted too, so depth 1 is directly inside the root and depth 2 inside one of its
    // members.
    bool start_object(std::size_t) override { return ++depth_, true; }
    bool end_object() override { return --depth_, true; }
    bool start_array(std::size_t) override { return ++depth_, true; }
    bool end_array() override { return --depth_, true; }
    // In {"animations": {"walk": {"bones": {}}}}, "animations" arrives at depth 1 and is
    // remembered, "walk" arrives at depth 2 and is recorded, and "bones" at depth 3 is ignored.
    // Repeated keys are recorded each time; inFileOrder removes the extras.
    bool key(string_t& k) override {
        if (depth_ == 1) top_ = k;
        else if (depth_ == 2 && top_ == "animations") order_.animations.push_back(k);
        else if (depth_ == 2 && top_ == "skins") order_.skins.push_back(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    KeyOrder& order_;
    int depth_ = 0;
    std::string top_;
};

}  // namespace

// Accepts six or eight hex digits without a prefix. One bad digit discards the whole colour in
// favour of the default, so no half-read colour gets out.
SkeletonColor parseHexColor(const std::string& s, SkeletonColor def) {
    if (s.size() != 8 && s.size() != 6) return def;
    // Alpha starts at 1 and stays so for six digits: "ff8000" becomes 1, 0.502, 0, 1.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        const int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return def;
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
}

// Reads the sections in dependency order and throws ParseError on input it cannot use. It moves
// the result out at the end, so a Parser can be run only once.
SkeletonData Parser::run() {
    if (!root_.is_object()) throw ParseError{"not a JSON object"};
    const Json* bones = member(root_, "bones");
    if (!bones || !bones->is_array() || bones->empty()) throw ParseError{"no bones: not a skeleton"};
    if (const Json* sk = member(root_, "skeleton")) {
        data_.version = str(*sk, "spine");
        data_.width = num(*sk, "width", 0) * scale_;
        data_.height = num(*sk, "height", 0) * scale_;
    }
    // Must follow the "skeleton" block, because the decision rests first on the version read
    // there.
    v4_ = detectV4();
    readBones(*bones);
    if (const Json* slots = member(root_, "slots")) readSlots(*slots);
    // Comes after the slots because path constraints target a slot by name.
    readConstraints();
    if (const Json* events = member(root_, "events")) readEvents(*events);
    if (const Json* skins = member(root_, "skins")) readSkins(*skins);
    linkMeshes();
    // Names come from the recorded file order. The find below cannot miss, as inFileOrder returns
    // only keys that the object contains.
    if (const Json* anims = member(root_, "animations"); anims && anims->is_object())
        for (const std::string& name : inFileOrder(*anims, order_.animations)) readAnimation(name, *anims->find(name));
    return std::move(data_);
}

bool Parser::detectV4() const {
    // atoi stops at the first character that is not a digit, so "3.8" gives 3 and "4.1" gives 4.
    // Text with no leading number gives 0 and counts as older than 4.
    if (!data_.version.empty()) return std::atoi(data_.version.c_str()) >= 4;
    // No version: 4.x names its rotate value "value" and its colour timeline "rgba".
    const Json* anims = member(root_, "animations");
    if (!anims || !anims->is_object()) return false;
    for (const auto& anim : *anims) {
        if (const Json* bones = member(anim, "bones"); bones && bones->is_object())
            for (const auto& b : *bones)
                if (const Json* r = member(b, "rotate"); r && r->is_array())
                    for (const auto& k : *r)
                        if (member(k, "value")) return true;
        if (const Json* slots = member(anim, "slots"); slots && slots->is_object())
            for (const auto& s : *slots)
                if (member(s, "rgba") || member(s, "rgb") || member(s, "alpha")) return true;
    }
    return false;
}

// Keeps the recorded names that exist in the object, each at its first position: b, a, b becomes
// b, a. The set holds views into `seen`, which must stay unchanged while this runs.
std::vector<std::string> Parser::inFileOrder(const Json& object, const std::vector<std::string>& seen) {
    std::vector<std::string> keys;
    keys.reserve(object.size());
    std::unordered_set<std::string_view> taken;
    for (const std::string& k : seen)
        if (object.contains(k) && taken.insert(k).second) keys.push_back(k);
    return keys;
}

// Name lookups while reading go through these, so a file with many bones or slots loads in
// linear time. The first of a repeated name wins, as SkeletonData's find does.
int Parser::boneIndex(const std::string& name) const {
    const auto it = boneIndex_.find(name);
    return it == boneIndex_.end() ? -1 : it->second;
}

int Parser::slotIndex(const std::string& name) const {
    const auto it = slotIndex_.find(name);
    return it == slotIndex_.end() ? -1 : it->second;
}

// Each kind has its own map, so constraints of different kinds may share a name.
int Parser::constraintIndex(ConstraintKind kind, const std::string& name) const {
    const auto& m = constraintIndex_[static_cast<int>(kind)];
    const auto it = m.find(name);
    return it == m.end() ? -1 : it->second;
}

// Parents must appear before their children in the file, because a parent is looked up among the
// bones read so far. So a parent's index is lower than its child's, and a bone cannot name itself
// as parent unless an earlier bone has that name.
void Parser::readBones(const Json& bones) {
    for (const Json& b : bones) {
        BoneData bd;
        bd.name = str(b, "name");
        if (bd.name.empty()) throw ParseError{"a bone has no name"};
        const std::string parent = str(b, "parent");
        if (!parent.empty()) {
            bd.parent = boneIndex(parent);
            if (bd.parent < 0) throw ParseError{"bone " + bd.name + ": unknown parent " + parent};
        } else if (!data_.bones.empty()) {
            // Only the first bone may lack a parent, so there is exactly one root.
            throw ParseError{"bone " + bd.name + " has no parent"};
        }
        // Lengths and positions take the load scale; angles, shears and scale factors do not
        // depend on units and are kept as given.
        bd.length = num(b, "length", 0) * scale_;
        bd.x = num(b, "x", 0) * scale_;
        bd.y = num(b, "y", 0) * scale_;
        bd.rotation = num(b, "rotation", 0);
        bd.scaleX = num(b, "scaleX", 1);
        bd.scaleY = num(b, "scaleY", 1);
        bd.shearX = num(b, "shearX", 0);
        bd.shearY = num(b, "shearY", 0);
        // 4.2 says "inherit"; 3.x and 4.0-4.1 "transform", or the older pair of flags.
        bd.inherit = parseInherit(str(b, "inherit", str(b, "transform", "normal")));
        // The old flags are consulted only when neither newer key is present, so they cannot
        // override an explicit mode. Turning off rotation alone gives NoRotationOrReflection;
        // turning off both gives OnlyTranslation.
        if (!member(b, "inherit") && !member(b, "transform")) {
            const bool rot = flag(b, "inheritRotation", true), sc = flag(b, "inheritScale", true);
            if (!rot && !sc) bd.inherit = Inherit::OnlyTranslation;
            else if (!rot) bd.inherit = Inherit::NoRotationOrReflection;
            else if (!sc) bd.inherit = Inherit::NoScale;
        }
        bd.skinRequired = flag(b, "skin", false);
        // Must run before the push_back, while the vector's size still equals the new bone's index
        // and its name has not been moved away. emplace leaves an earlier entry of the same name
        // in place.
        boneIndex_.emplace(bd.name, static_cast<int>(data_.bones.size()));
        data_.bones.push_back(std::move(bd));
    }
}

// Every slot must name a known bone, so later code can use its bone index without a check. Unlike
// events, a section of the wrong type is an error here.
void Parser::readSlots(const Json& slots) {
    if (!slots.is_array()) throw ParseError{"slots is not a list"};
    for (const Json& s : slots) {
        SlotData sd;
        sd.name = str(s, "name");
        if (sd.name.empty()) throw ParseError{"a slot has no name"};
        const std::string bone = str(s, "bone");
        sd.bone = boneIndex(bone);
        if (sd.bone < 0) throw ParseError{"slot " + sd.name + ": unknown bone " + bone};
        sd.color = parseHexColor(str(s, "color"), {});
        // The presence of the text is what switches the dark colour on; unreadable digits give
        // black. Alpha is forced to 1 whatever the file says.
        if (const std::string dark = str(s, "dark"); !dark.empty()) {
            sd.dark = parseHexColor(dark, {0, 0, 0, 1});
            sd.dark.a = 1;
            sd.hasDark = true;
        }
        sd.attachment = str(s, "attachment");
        sd.blend = parseBlend(str(s, "blend"));
        slotIndex_.emplace(sd.name, static_cast<int>(data_.slots.size()));
        data_.slots.push_back(std::move(sd));
    }
}

void Parser::readEvents(const Json& events) {
    if (!events.is_object()) return;
    for (auto e = events.begin(); e != events.end(); ++e) {
        EventData ed;
        ed.name = e.key();
        // The number is read as a float and then truncated, so 2.9 becomes 2.
        ed.intValue = static_cast<int>(num(*e, "int", 0));
        ed.floatValue = num(*e, "float", 0);
        ed.stringValue = str(*e, "string");
        data_.events.push_back(std::move(ed));
    }
}

// Resolves names to bone indices in list order. A missing list gives an empty result, and the
// caller decides whether that is allowed; an unknown name or an entry that is not a string throws.
// `what` names the constraint in the message.
std::vector<int> Parser::boneList(const Json& c, const std::string& what) {
    std::vector<int> out;
    if (const Json* bones = member(c, "bones"); bones && bones->is_array())
        for (const Json& b : *bones) {
            const int i = b.is_string() ? boneIndex(b.get<std::string>()) : -1;
            if (i < 0) throw ParseError{what + ": unknown bone"};
            out.push_back(i);
        }
    return out;
}

// Reads each kind into its own vector and builds one list of references across all kinds, sorted
// into the order of application.
void Parser::readConstraints() {
    auto target = [&](const Json& c, const std::string& what) {
        const int t = boneIndex(str(c, "target"));
        if (t < 0) throw ParseError{what + ": unknown target " + str(c, "target")};
        return t;
    };
    // Registers a constraint under the index it is about to get, so it must be called before the
    // push_back into that kind's vector. It hands `order` back for the caller to store.
    auto add = [&](ConstraintKind kind, int index, const std::string& name, int order) {
        constraintIndex_[static_cast<int>(kind)].emplace(name, index);
        data_.constraintOrder.push_back({kind, index});
        return order;
    };
    // Runs parallel to data_.constraintOrder: entry i is the sort key of reference i until the
    // sort below.
    std::vector<int> orders;
    if (const Json* list = member(root_, "ik"); list && list->is_array())
        for (const Json& c : *list) {
            IkData d;
            d.name = str(c, "name");
            d.order = static_cast<int>(num(c, "order", 0));
            d.skinRequired = flag(c, "skin", false);
            d.bones = boneList(c, "ik " + d.name);
            if (d.bones.empty() || d.bones.size() > 2) throw ParseError{"ik " + d.name + ": needs one or two bones"};
            d.target = target(c, "ik " + d.name);
            d.mix = num(c, "mix", 1);
            d.softness = num(c, "softness", 0) * scale_;
            d.bendDirection = flag(c, "bendPositive", true) ? 1 : -1;
            d.compress = flag(c, "compress", false);
            d.stretch = flag(c, "stretch", false);
            d.uniform = flag(c, "uniform", false);
            orders.push_back(add(ConstraintKind::Ik, static_cast<int>(data_.ik.size()), d.name, d.order));
            data_.ik.push_back(std::move(d));
        }
    if (const Json* list = member(root_, "transform"); list && list->is_array())
        for (const Json& c : *list) {
            TransformData d;
            d.name = str(c, "name");
            d.order = static_cast<int>(num(c, "order", 0));
            d.skinRequired = flag(c, "skin", false);
            d.bones = boneList(c, "transform " + d.name);
            d.target = target(c, "transform " + d.name);
            d.local = flag(c, "local", false);
            d.relative = flag(c, "relative", false);
            d.offsetRotation = num(c, "rotation", 0);
            d.offsetX = num(c, "x", 0) * scale_;
            d.offsetY = num(c, "y", 0) * scale_;
            d.offsetScaleX = num(c, "scaleX", 0);
            d.offsetScaleY = num(c, "scaleY", 0);
            d.offsetShearY = num(c, "shearY", 0);
            // 3.x gives four mixes; 4.x six, y and scale y defaulting to their x.
            d.mixRotate = num(c, "mixRotate", num(c, "rotateMix", 1));
            d.mixX = num(c, "mixX", num(c, "translateMix", 1));
            // Reads mixX first because it serves as the last fallback. A file with only mixX 0.5
            // gets 0.5 for y as well, while one with only translateMix 0.3 gets 0.3 for both.
            d.mixY = num(c, "mixY", num(c, "translateMix", d.mixX));
            d.mixScaleX = num(c, "mixScaleX", num(c, "scaleMix", 1));
            d.mixScaleY = num(c, "mixScaleY", num(c, "scaleMix", d.mixScaleX));
            d.mixShearY = num(c, "mixShearY", num(c, "shearMix", 1));
            orders.push_back(add(ConstraintKind::Transform, static_cast<int>(data_.transforms.size()), d.name, d.order));
            data_.transforms.push_back(std::move(d));
        }
    if (const Json* list = member(root_, "path"); list && list->is_array())
        for (const Json& c : *list) {
            PathData d;
            d.name = str(c, "name");
            d.order = static_cast<int>(num(c, "order", 0));
            d.skinRequired = flag(c, "skin", false);
            d.bones = boneList(c, "path " + d.name);
            // A path constraint's target is a slot, not a bone as for the ik and transform kinds.
            d.target = slotIndex(str(c, "target"));
            if (d.target < 0) throw ParseError{"path " + d.name + ": unknown slot " + str(c, "target")};
            // Unrecognised mode names fall through to Percent, Length and Tangent instead of
            // failing the load.
            const std::string pm = str(c, "positionMode", "percent"), sm = str(c, "spacingMode", "length");
            const std::string rm = str(c, "rotateMode", "tangent");
            d.positionMode = pm == "fixed" ? PathData::Position::Fixed : PathData::Position::Percent;
            d.spacingMode = sm == "fixed" ? PathData::Spacing::Fixed
                            : sm == "percent" ? PathData::Spacing::Percent
                            : sm == "proportional" ? PathData::Spacing::Proportional
                                                   : PathData::Spacing::Length;
            d.rotateMode = rm == "chain" ? PathData::Rotate::Chain
                           : rm == "chainScale" ? PathData::Rotate::ChainScale
                                                : PathData::Rotate::Tangent;
            d.offsetRotation = num(c, "rotation", 0);
            // Only a fixed position is a distance and takes the load scale. At scale 2 a fixed 100
            // becomes 200, while a percent position of 0.5 stays 0.5. Spacing follows the same
            // rule for its Length and Fixed modes.
            d.position = num(c, "position", 0) * (d.positionMode == PathData::Position::Fixed ? scale_ : 1.f);
            const bool points = d.spacingMode == PathData::Spacing::Length || d.spacingMode == PathData::Spacing::Fixed;
            d.spacing = num(c, "spacing", 0) * (points ? scale_ : 1.f);
            d.mixRotate = num(c, "mixRotate", num(c, "rotateMix", 1));
            d.mixX = num(c, "mixX", num(c, "translateMix", 1));
            d.mixY = num(c, "mixY", num(c, "translateMix", d.mixX));
            orders.push_back(add(ConstraintKind::Path, static_cast<int>(data_.paths.size()), d.name, d.order));
            data_.paths.push_back(std::move(d));
        }
    if (const Json* list = member(root_, "physics"); list && list->is_array())
        for (const Json& c : *list) {
            PhysicsData d;
            d.name = str(c, "name");
            d.order = static_cast<int>(num(c, "order", 0));
            d.skinRequired = flag(c, "skin", false);
            d.bone = boneIndex(str(c, "bone"));
            if (d.bone < 0) throw ParseError{"physics " + d.name + ": unknown bone " + str(c, "bone")};
            orders.push_back(add(ConstraintKind::Physics, static_cast<int>(data_.physics.size()), d.name, d.order));
            data_.physics.push_back(std::move(d));
        }
    // Applied by `order`; equal orders keep the file's kinds in the order above.
    std::vector<size_t> idx(orders.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    // Sorts indices instead of the references so that `orders` still lines up during the sort.
    // Orders 2, 0, 2 give 1, 0, 2; a plain sort could swap the two equal entries and change how
    // the constraints combine.
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return orders[a] < orders[b]; });
    std::vector<ConstraintRef> sorted;
    for (const size_t i : idx) sorted.push_back(data_.constraintOrder[i]);
    data_.constraintOrder = std::move(sorted);
}

}  // namespace skeleton_json

// Returns nothing on failure and puts the reason in `error` if that is not null; on success
// `error` is left untouched.
std::optional<SkeletonData> parseSkeletonJson(const std::string& text, float scale, std::string* error) {
    using namespace skeleton_json;
    auto fail = [&](const std::string& why) -> std::optional<SkeletonData> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Has to come before Json::parse, since the limit protects that call as well as the later
    // walks.
    if (nestsDeeperThan(text, kSkeletonMaxDepth))
        return fail("nested deeper than " + std::to_string(kSkeletonMaxDepth) + " levels");
    const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return fail("not valid JSON");
    KeyOrder order;
    KeyRecorder recorder(order);
    // The same text has just parsed successfully, so the result of this pass is not checked.
    Json::sax_parse(text, &recorder);
    try {
        // A NaN or infinite scale is replaced by 1, as it would spread into every scaled length
        // and position.
        return Parser(root, order, std::isfinite(scale) ? scale : 1.f).run();
    } catch (const ParseError& e) {
        return fail(e.why);
    } catch (const std::exception& e) {
        // Other standard exceptions, such as a failed allocation, also become an ordinary load
        // failure instead of reaching the caller.
        return fail(e.what());
    }
}

// Reads the file and parses it, with `why` passed to both steps so that one report covers either
// failure. The failure is reported to diagnostics even when the caller passes no `error`.
std::optional<SkeletonData> loadSkeletonFile(const std::string& path, float scale, std::string* error) {
    std::string why;
    std::optional<SkeletonData> data;
    if (const auto file = skeleton_detail::readTextFile(path, why)) data = parseSkeletonJson(file->text, scale, &why);
    if (!data) {
        diag::report("skeleton " + path, why);
        if (error) *error = why;
    }
    return data;
}

}  // namespace engine
