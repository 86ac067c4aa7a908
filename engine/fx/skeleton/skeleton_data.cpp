#include "engine/fx/skeleton/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/fx/skeleton/text_file.h"
#include "engine/io/diagnostics.h"

namespace engine {

// A map-backed object: an ordered one looks each key up by a linear scan, which makes
// parsing quadratic in the keys of an object. File order, where it matters (animations,
// skins), is recorded while parsing instead.
using Json = nlohmann::json;

// --- Lookups ---------------------------------------------------------------

const AttachmentData* SkinData::find(int slot, const std::string& name) const {
    const auto s = attachments.find(slot);
    if (s == attachments.end()) return nullptr;
    const auto a = s->second.find(name);
    return a == s->second.end() ? nullptr : &a->second;
}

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

// --- Curves ----------------------------------------------------------------

namespace {

float cubic(float p0, float p1, float p2, float p3, float s) {
    const float u = 1 - s;
    return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
}

float bezierValue(float t0, float v0, float t1, float v1, const KeyCurve& c, float t) {
    // Control times outside the interval would make time non-monotonic; clamp them.
    const float cx1 = std::clamp(c.cx1, t0, t1), cx2 = std::clamp(c.cx2, t0, t1);
    float lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        if (cubic(t0, cx1, cx2, t1, mid) < t) lo = mid;
        else hi = mid;
    }
    return cubic(v0, c.cy1, c.cy2, v1, (lo + hi) / 2);
}

}  // namespace

void CurveKeys::evaluate(float t, float* out) const {
    const size_t n = times.size();
    if (n == 0) return;
    const size_t w = static_cast<size_t>(width);
    if (n == 1 || !(t > times[0])) {
        std::copy_n(values.begin(), w, out);
        return;
    }
    if (t >= times[n - 1]) {
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>((n - 1) * w), w, out);
        return;
    }
    const size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    const float t0 = times[i], t1 = times[i + 1];
    for (size_t v = 0; v < w; ++v) {
        const float v0 = values[i * w + v], v1 = values[(i + 1) * w + v];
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

// --- JSON helpers ----------------------------------------------------------

namespace {

struct ParseError {
    std::string why;
};

float num(const Json& j, const char* key, float def) {
    if (!j.is_object()) return def;
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return def;
    const float v = it->get<float>();
    return std::isfinite(v) ? v : def;
}

std::string str(const Json& j, const char* key, const std::string& def = {}) {
    if (!j.is_object()) return def;
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

const Json* member(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// "RRGGBBAA" or "RRGGBB"; anything else leaves `def`.
SkeletonColor parseHexColor(const std::string& s, SkeletonColor def) {
    if (s.size() != 8 && s.size() != 6) return def;
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        const int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return def;
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
}

SkeletonBlend parseBlend(const std::string& s) {
    if (s == "additive") return SkeletonBlend::Additive;
    if (s == "multiply") return SkeletonBlend::Multiply;
    if (s == "screen") return SkeletonBlend::Screen;
    return SkeletonBlend::Normal;
}

AttachmentType parseAttachmentType(const std::string& s) {
    if (s.empty() || s == "region") return AttachmentType::Region;
    if (s == "mesh" || s == "skinnedmesh" || s == "weightedmesh") return AttachmentType::Mesh;
    if (s == "linkedmesh") return AttachmentType::LinkedMesh;
    if (s == "boundingbox") return AttachmentType::BoundingBox;
    if (s == "path") return AttachmentType::Path;
    if (s == "point") return AttachmentType::Point;
    if (s == "clipping") return AttachmentType::Clipping;
    return AttachmentType::Other;
}

/// True when objects and arrays nest deeper than `limit` anywhere in the text. Scanned
/// before parsing so no walk of the document (ours or the library's) can run out of stack.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

/// The largest "time" anywhere below j; this covers every timeline kind,
/// including those we do not play (events, draw order, deform, constraints).
/// Stops descending at kSkeletonMaxDepth, whatever the caller checked before.
float largestTime(const Json& j, int depth = 0) {
    float best = 0;
    if (depth > kSkeletonMaxDepth) return best;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "time" && it->is_number()) {
                const float t = it->get<float>();
                if (std::isfinite(t)) best = std::max(best, t);
            } else if (it->is_structured()) {
                best = std::max(best, largestTime(*it, depth + 1));
            }
        }
    } else if (j.is_array()) {
        for (const Json& e : j) best = std::max(best, largestTime(e, depth + 1));
    }
    return best;
}

/// Keys of the top-level objects whose order the data keeps, as they come in the file.
struct KeyOrder {
    std::vector<std::string> animations, skins;
};

/// Notes the keys of the top-level "animations" and "skins" objects as a second, light pass
/// over the text (the DOM parser's own callback rescans an object at each member's end).
class KeyRecorder : public nlohmann::json_sax<Json> {
public:
    explicit KeyRecorder(KeyOrder& order) : order_(order) {}
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++depth_, true; }
    bool end_object() override { return --depth_, true; }
    bool start_array(std::size_t) override { return ++depth_, true; }
    bool end_array() override { return --depth_, true; }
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

class Parser {
public:
    Parser(const Json& root, const KeyOrder& order, float scale) : root_(root), order_(order), scale_(scale) {}

    SkeletonData run() {
        if (!root_.is_object()) throw ParseError{"not a JSON object"};
        const Json* bones = member(root_, "bones");
        if (!bones || !bones->is_array() || bones->empty()) throw ParseError{"no bones: not a skeleton"};
        if (const Json* sk = member(root_, "skeleton")) {
            data_.version = str(*sk, "spine");
            data_.width = num(*sk, "width", 0) * scale_;
            data_.height = num(*sk, "height", 0) * scale_;
        }
        v4_ = detectV4();
        readBones(*bones);
        if (const Json* slots = member(root_, "slots")) readSlots(*slots);
        if (const Json* skins = member(root_, "skins")) readSkins(*skins);
        if (const Json* anims = member(root_, "animations"); anims && anims->is_object())
            for (const std::string& name : inFileOrder(*anims, order_.animations)) readAnimation(name, *anims->find(name));
        return std::move(data_);
    }

private:
    bool detectV4() const {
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

    /// The keys of `object` in the order `seen` lists them, each once.
    static std::vector<std::string> inFileOrder(const Json& object, const std::vector<std::string>& seen) {
        std::vector<std::string> keys;
        keys.reserve(object.size());
        std::unordered_set<std::string_view> taken;
        for (const std::string& k : seen)
            if (object.contains(k) && taken.insert(k).second) keys.push_back(k);
        return keys;
    }

    // Name lookups while reading go through these, so a file with many bones or slots
    // loads in linear time. The first of a repeated name wins, as SkeletonData's find does.
    int boneIndex(const std::string& name) const {
        const auto it = boneIndex_.find(name);
        return it == boneIndex_.end() ? -1 : it->second;
    }
    int slotIndex(const std::string& name) const {
        const auto it = slotIndex_.find(name);
        return it == slotIndex_.end() ? -1 : it->second;
    }

    void readBones(const Json& bones) {
        for (const Json& b : bones) {
            BoneData bd;
            bd.name = str(b, "name");
            if (bd.name.empty()) throw ParseError{"a bone has no name"};
            const std::string parent = str(b, "parent");
            if (!parent.empty()) {
                bd.parent = boneIndex(parent);
                if (bd.parent < 0) throw ParseError{"bone " + bd.name + ": unknown parent " + parent};
            } else if (!data_.bones.empty()) {
                throw ParseError{"bone " + bd.name + " has no parent"};
            }
            bd.length = num(b, "length", 0) * scale_;
            bd.x = num(b, "x", 0) * scale_;
            bd.y = num(b, "y", 0) * scale_;
            bd.rotation = num(b, "rotation", 0);
            bd.scaleX = num(b, "scaleX", 1);
            bd.scaleY = num(b, "scaleY", 1);
            bd.shearX = num(b, "shearX", 0);
            bd.shearY = num(b, "shearY", 0);
            boneIndex_.emplace(bd.name, static_cast<int>(data_.bones.size()));
            data_.bones.push_back(std::move(bd));
        }
    }

    void readSlots(const Json& slots) {
        if (!slots.is_array()) throw ParseError{"slots is not a list"};
        for (const Json& s : slots) {
            SlotData sd;
            sd.name = str(s, "name");
            if (sd.name.empty()) throw ParseError{"a slot has no name"};
            const std::string bone = str(s, "bone");
            sd.bone = boneIndex(bone);
            if (sd.bone < 0) throw ParseError{"slot " + sd.name + ": unknown bone " + bone};
            sd.color = parseHexColor(str(s, "color"), {});
            sd.attachment = str(s, "attachment");
            sd.blend = parseBlend(str(s, "blend"));
            slotIndex_.emplace(sd.name, static_cast<int>(data_.slots.size()));
            data_.slots.push_back(std::move(sd));
        }
    }

    void readSkins(const Json& skins) {
        if (skins.is_object()) {  // 3.7: {"skinName": {slot: {attachment: {...}}}}
            for (const std::string& name : inFileOrder(skins, order_.skins)) readSkin(name, *skins.find(name));
        } else if (skins.is_array()) {  // 3.8 and later: [{"name": ..., "attachments": {...}}]
            for (const Json& s : skins) {
                const Json* atts = member(s, "attachments");
                readSkin(str(s, "name", "default"), atts ? *atts : Json::object());
            }
        } else {
            throw ParseError{"skins is neither an object nor a list"};
        }
    }

    void readSkin(const std::string& name, const Json& slots) {
        SkinData skin;
        skin.name = name;
        if (slots.is_object()) {
            for (auto s = slots.begin(); s != slots.end(); ++s) {
                const int slot = slotIndex(s.key());
                if (slot < 0 || !s->is_object()) {
                    diag::report("skeleton skin " + name, "unknown slot " + s.key());
                    continue;
                }
                for (auto a = s->begin(); a != s->end(); ++a) skin.attachments[slot][a.key()] = readAttachment(a.key(), *a);
            }
        }
        data_.skins.push_back(std::move(skin));
    }

    AttachmentData readAttachment(const std::string& key, const Json& a) {
        AttachmentData ad;
        ad.name = str(a, "name", key);
        ad.path = str(a, "path", ad.name);
        ad.type = parseAttachmentType(str(a, "type"));
        ad.x = num(a, "x", 0) * scale_;
        ad.y = num(a, "y", 0) * scale_;
        ad.rotation = num(a, "rotation", 0);
        ad.scaleX = num(a, "scaleX", 1);
        ad.scaleY = num(a, "scaleY", 1);
        ad.width = num(a, "width", 32) * scale_;
        ad.height = num(a, "height", 32) * scale_;
        ad.color = parseHexColor(str(a, "color"), {});
        return ad;
    }

    // Keys sorted by time; a missing time is 0.
    static std::vector<std::pair<float, const Json*>> sortedKeys(const Json& arr) {
        std::vector<std::pair<float, const Json*>> keys;
        if (!arr.is_array()) return keys;
        for (const Json& k : arr)
            if (k.is_object()) keys.emplace_back(std::max(0.f, num(k, "time", 0)), &k);
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return keys;
    }

    /// Fills times, values (via `valuesOf`) and the curve of each key.
    template <class ValuesOf>
    CurveKeys readCurveKeys(const Json& arr, int width, ValuesOf valuesOf, bool wrapRotation = false) {
        CurveKeys ck;
        ck.width = width;
        const auto keys = sortedKeys(arr);
        for (const auto& [t, k] : keys) {
            ck.times.push_back(t);
            const size_t at = ck.values.size();
            ck.values.resize(at + static_cast<size_t>(width));
            valuesOf(*k, &ck.values[at]);
        }
        // 3.x turns the shorter way between rotation keys; unwrap so plain interpolation does the same.
        if (wrapRotation)
            for (size_t i = 1; i < ck.values.size(); ++i) {
                const float d = std::remainder(ck.values[i] - ck.values[i - 1], 360.f);
                ck.values[i] = ck.values[i - 1] + d;
            }
        ck.curves.resize(ck.values.size());
        const size_t w = static_cast<size_t>(width);
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            const Json* curve = member(*keys[i].second, "curve");
            if (!curve) continue;
            KeyCurve* out = &ck.curves[i * w];
            if (curve->is_string()) {
                if (curve->get<std::string>() == "stepped")
                    for (size_t v = 0; v < w; ++v) out[v].kind = KeyCurve::Stepped;
                continue;
            }
            const float t0 = ck.times[i], t1 = ck.times[i + 1];
            if (v4_) {
                if (!curve->is_array()) continue;
                for (size_t v = 0; v < w && 4 * v + 3 < curve->size(); ++v) {
                    const Json& c = *curve;
                    if (!c[4 * v].is_number() || !c[4 * v + 1].is_number() || !c[4 * v + 2].is_number() ||
                        !c[4 * v + 3].is_number())
                        continue;
                    out[v] = {KeyCurve::Bezier, c[4 * v].get<float>(), c[4 * v + 1].get<float>(),
                              c[4 * v + 2].get<float>(), c[4 * v + 3].get<float>()};
                }
                continue;
            }
            // 3.x: one normalised curve for every value, as [c1, c2, c3, c4] or "curve": c1 with c2..c4 keys.
            float c[4] = {0, 0, 1, 1};
            if (curve->is_array()) {
                if (curve->size() < 4) continue;
                for (size_t n = 0; n < 4; ++n)
                    if ((*curve)[n].is_number()) c[n] = (*curve)[n].get<float>();
            } else if (curve->is_number()) {
                c[0] = curve->get<float>();
                c[1] = num(*keys[i].second, "c2", 0);
                c[2] = num(*keys[i].second, "c3", 1);
                c[3] = num(*keys[i].second, "c4", 1);
            } else {
                continue;
            }
            for (size_t v = 0; v < w; ++v) {
                const float v0 = ck.values[i * w + v], v1 = ck.values[(i + 1) * w + v];
                out[v] = {KeyCurve::Bezier, t0 + c[0] * (t1 - t0), v0 + c[1] * (v1 - v0), t0 + c[2] * (t1 - t0),
                          v0 + c[3] * (v1 - v0)};
            }
        }
        return ck;
    }

    void scaleKeys(CurveKeys& ck) const {
        for (float& v : ck.values) v *= scale_;
        for (KeyCurve& c : ck.curves) {
            c.cy1 *= scale_;
            c.cy2 *= scale_;
        }
    }

    void readBoneTimelines(SkeletonAnimation& anim, const Json& bones) {
        if (!bones.is_object()) return;
        for (auto b = bones.begin(); b != bones.end(); ++b) {
            const int bone = boneIndex(b.key());
            if (bone < 0 || !b->is_object()) {
                diag::report("skeleton animation " + anim.name, "unknown bone " + b.key());
                continue;
            }
            for (auto tl = b->begin(); tl != b->end(); ++tl) {
                const std::string& type = tl.key();
                BoneTimeline bt;
                bt.bone = bone;
                auto two = [&](const char* kx, const char* ky, float def) {
                    return readCurveKeys(*tl, 2, [&](const Json& k, float* out) {
                        out[0] = num(k, kx, def);
                        out[1] = num(k, ky, def);
                    });
                };
                auto one = [&](const char* key, float def, bool wrap = false) {
                    return readCurveKeys(*tl, 1, [&](const Json& k, float* out) { out[0] = num(k, key, def); }, wrap);
                };
                if (type == "rotate") {
                    bt.properties = {BoneProperty::Rotate};
                    bt.keys = v4_ ? one("value", 0) : one("angle", 0, true);
                } else if (type == "translate") {
                    bt.properties = {BoneProperty::X, BoneProperty::Y};
                    bt.keys = two("x", "y", 0);
                    scaleKeys(bt.keys);
                } else if (type == "scale") {
                    bt.properties = {BoneProperty::ScaleX, BoneProperty::ScaleY};
                    bt.keys = two("x", "y", 1);
                } else if (type == "shear") {
                    bt.properties = {BoneProperty::ShearX, BoneProperty::ShearY};
                    bt.keys = two("x", "y", 0);
                } else if (type == "translatex" || type == "translatey") {
                    bt.properties = {type == "translatex" ? BoneProperty::X : BoneProperty::Y};
                    bt.keys = one("value", 0);
                    scaleKeys(bt.keys);
                } else if (type == "scalex" || type == "scaley") {
                    bt.properties = {type == "scalex" ? BoneProperty::ScaleX : BoneProperty::ScaleY};
                    bt.keys = one("value", 1);
                } else if (type == "shearx" || type == "sheary") {
                    bt.properties = {type == "shearx" ? BoneProperty::ShearX : BoneProperty::ShearY};
                    bt.keys = one("value", 0);
                } else {
                    continue;  // inherit and the like: not played
                }
                if (!bt.keys.times.empty()) anim.bones.push_back(std::move(bt));
            }
        }
    }

    void readSlotTimelines(SkeletonAnimation& anim, const Json& slots) {
        if (!slots.is_object()) return;
        for (auto s = slots.begin(); s != slots.end(); ++s) {
            const int slot = slotIndex(s.key());
            if (slot < 0 || !s->is_object()) {
                diag::report("skeleton animation " + anim.name, "unknown slot " + s.key());
                continue;
            }
            for (auto tl = s->begin(); tl != s->end(); ++tl) {
                const std::string& type = tl.key();
                if (type == "attachment") {
                    AttachmentTimeline at;
                    at.slot = slot;
                    for (const auto& [t, k] : sortedKeys(*tl)) {
                        at.times.push_back(t);
                        const std::string name = str(*k, "name");
                        at.names.push_back(name.empty() ? std::nullopt : std::optional<std::string>(name));
                    }
                    if (!at.times.empty()) anim.attachments.push_back(std::move(at));
                    continue;
                }
                ColorTimeline ct;
                ct.slot = slot;
                const bool rgb = type == "rgb" || type == "rgb2";
                if (type == "color" || type == "rgba" || type == "twoColor" || type == "rgba2" || rgb) {
                    const char* key = (type == "color" || type == "rgba") ? "color" : "light";
                    const int width = rgb ? 3 : 4;
                    ct.channels = {ColorChannel::R, ColorChannel::G, ColorChannel::B, ColorChannel::A};
                    ct.channels.resize(static_cast<size_t>(width));
                    ct.keys = readCurveKeys(*tl, width, [&](const Json& k, float* out) {
                        const SkeletonColor c = parseHexColor(str(k, key), {});
                        const float ch[4] = {c.r, c.g, c.b, c.a};
                        std::copy_n(ch, width, out);
                    });
                } else if (type == "alpha") {
                    ct.channels = {ColorChannel::A};
                    ct.keys = readCurveKeys(*tl, 1, [&](const Json& k, float* out) { out[0] = num(k, "value", 1); });
                } else {
                    continue;
                }
                if (!ct.keys.times.empty()) anim.colors.push_back(std::move(ct));
            }
        }
    }

    void readAnimation(const std::string& name, const Json& a) {
        SkeletonAnimation anim;
        anim.name = name;
        anim.duration = largestTime(a);
        if (const Json* bones = member(a, "bones")) readBoneTimelines(anim, *bones);
        if (const Json* slots = member(a, "slots")) readSlotTimelines(anim, *slots);
        data_.animations.push_back(std::move(anim));
    }

    const Json& root_;
    const KeyOrder& order_;
    float scale_;
    bool v4_ = false;
    SkeletonData data_;
    std::unordered_map<std::string, int> boneIndex_, slotIndex_;
};

}  // namespace

std::optional<SkeletonData> parseSkeletonJson(const std::string& text, float scale, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<SkeletonData> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (nestsDeeperThan(text, kSkeletonMaxDepth))
        return fail("nested deeper than " + std::to_string(kSkeletonMaxDepth) + " levels");
    const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return fail("not valid JSON");
    KeyOrder order;
    KeyRecorder recorder(order);
    Json::sax_parse(text, &recorder);
    try {
        return Parser(root, order, std::isfinite(scale) ? scale : 1.f).run();
    } catch (const ParseError& e) {
        return fail(e.why);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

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
