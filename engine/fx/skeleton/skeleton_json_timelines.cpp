// Reading animations: bone, slot (colour, two-colour, attachment), deform, draw-order, event
// and constraint timelines, with linear, stepped and bezier curves in both encodings.
#include <algorithm>
#include <cmath>

#include "engine/fx/skeleton/skeleton_json.h"
#include "engine/io/diagnostics.h"

namespace engine::skeleton_json {

namespace {

/// The largest "time" anywhere below j; this covers every timeline kind,
/// including those we do not play (events, draw order, deform, constraints).
/// Stops descending at kSkeletonMaxDepth, whatever the caller checked before.
float largestTime(const Json& j, int depth = 0) {
    // Starting from 0 means a list without times, or with negative ones only, gives a duration of
    // 0.
    float best = 0;
    // A branch below the limit adds 0, so its times do not count towards the duration.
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

// Keys sorted by time; a missing time is 0.
std::vector<std::pair<float, const Json*>> sortedKeys(const Json& arr) {
    // The pointers refer into arr, so the result may be used only while that JSON lives and is
    // unchanged.
    std::vector<std::pair<float, const Json*>> keys;
    if (!arr.is_array()) return keys;
    for (const Json& k : arr)
        if (k.is_object()) keys.emplace_back(std::max(0.f, num(k, "time", 0)), &k);
    // The stable sort keeps keys of equal time in file order. Two calls on the same list therefore
    // give the same sequence, which the ik reader needs.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return keys;
}

}  // namespace

/// Fills times, values (via `valuesOf`) and the curve of each key.
template <class ValuesOf>
CurveKeys Parser::readCurveKeys(const Json& arr, int width, ValuesOf valuesOf, bool wrapRotation) {
    // Values lie key after key: value v of key i is at i * width + v, and curves use the same
    // index. valuesOf gets a pointer to the width slots of its key, already zeroed, and must not
    // write past them.
    CurveKeys ck;
    ck.width = width;
    const auto keys = sortedKeys(arr);
    for (const auto& [t, k] : keys) {
        ck.times.push_back(t);
        const size_t at = ck.values.size();
        ck.values.resize(at + static_cast<size_t>(width));
        // The pointer holds only for this call, since the resize for the next key may move the
        // storage.
        valuesOf(*k, &ck.values[at]);
    }
    // 3.x turns the shorter way between rotation keys; unwrap so plain interpolation does the same.
    if (wrapRotation)
        for (size_t i = 1; i < ck.values.size(); ++i) {
            // Keys of 170 and -170 differ by -340; the remainder is 20, so the second becomes 190
            // and the bone turns 20 degrees on. The previous value is already unwrapped, so turns
            // add up over many keys. Neighbouring entries are compared directly, which fits width
            // 1, the width the rotate reader uses.
            const float d = std::remainder(ck.values[i] - ck.values[i - 1], 360.f);
            ck.values[i] = ck.values[i - 1] + d;
        }
    // Entries not filled below keep the default KeyCurve. That covers the last key, which has no
    // next key to ease towards, and keys without a usable curve.
    ck.curves.resize(ck.values.size());
    const size_t w = static_cast<size_t>(width);
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const Json* curve = member(*keys[i].second, "curve");
        if (!curve) continue;
        KeyCurve* out = &ck.curves[i * w];
        if (curve->is_string()) {
            // One "stepped" applies to all values of the key. Any other string leaves the default
            // curve.
            if (curve->get<std::string>() == "stepped")
                for (size_t v = 0; v < w; ++v) out[v].kind = KeyCurve::Stepped;
            continue;
        }
        const float t0 = ck.times[i], t1 = ck.times[i + 1];
        if (v4_) {
            if (!curve->is_array()) continue;
            // In 4.x each value has its own four numbers: time and value of the first control
            // point, then of the second, all absolute. For a translate key, x uses entries 0 to 3
            // and y entries 4 to 7; if the array ends after four numbers, y keeps the default
            // curve.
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
        // An array shorter than four is ignored as a whole, while a non-number inside a long
        // enough one falls back to the matching entry of 0, 0, 1, 1.
        if (curve->is_array()) {
            if (curve->size() < 4) continue;
            for (size_t n = 0; n < 4; ++n)
                if ((*curve)[n].is_number()) c[n] = (*curve)[n].get<float>();
        } else if (curve->is_number()) {
            // In this form the first number is the curve itself and the other three are separate
            // fields of the key, each with its own default.
            c[0] = curve->get<float>();
            c[1] = num(*keys[i].second, "c2", 0);
            c[2] = num(*keys[i].second, "c3", 1);
            c[3] = num(*keys[i].second, "c4", 1);
        } else {
            continue;
        }
        // Turns the shared 0 to 1 curve into absolute control points, so later code handles one
        // format. With times 1 to 3, values 10 to 50 and c = 0.25, 0, 0.75, 1 the points are (1.5,
        // 10) and (2.5, 50). It must come after the unwrapping above, or the points would follow
        // the raw angles.
        for (size_t v = 0; v < w; ++v) {
            const float v0 = ck.values[i * w + v], v1 = ck.values[(i + 1) * w + v];
            out[v] = {KeyCurve::Bezier, t0 + c[0] * (t1 - t0), v0 + c[1] * (v1 - v0), t0 + c[2] * (t1 - t0),
                      v0 + c[3] * (v1 - v0)};
        }
    }
    return ck;
}

// Scales the value columns from `from` up to but not including `to`, as in the ik timeline where
// only column 1 is a length. `to` may exceed the width; the single-axis translate timelines pass 2
// with width 1.
void Parser::scaleKeys(CurveKeys& ck, int from, int to) const {
    const size_t w = size_t(ck.width);
    for (size_t i = 0; i < ck.values.size(); ++i)
        if (int(i % w) >= from && int(i % w) < to) {
            ck.values[i] *= scale_;
            // Control points hold absolute values, so they have to grow with the keys or the curve
            // would bend towards the unscaled positions. The x parts are times and stay.
            ck.curves[i].cy1 *= scale_;
            ck.curves[i].cy2 *= scale_;
        }
}

// An unknown bone is reported and skipped with its timelines; the other bones of the animation
// still load.
void Parser::readBoneTimelines(SkeletonAnimation& anim, const Json& bones) {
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
            // The default passed in is the neutral value of the property, 1 for scale and 0 for
            // the others, and stands in for a component the key leaves out.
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
                // Only the 3.x angles are unwrapped. The 4.x values are taken as written, so a key
                // may ask for more than a full turn.
                bt.keys = v4_ ? one("value", 0) : one("angle", 0, true);
            } else if (type == "translate") {
                bt.properties = {BoneProperty::X, BoneProperty::Y};
                bt.keys = two("x", "y", 0);
                // Translation is the one bone property measured as a length; angles, scale factors
                // and shear do not depend on the load scale.
                scaleKeys(bt.keys, 0, 2);
            } else if (type == "scale") {
                bt.properties = {BoneProperty::ScaleX, BoneProperty::ScaleY};
                bt.keys = two("x", "y", 1);
            } else if (type == "shear") {
                bt.properties = {BoneProperty::ShearX, BoneProperty::ShearY};
                bt.keys = two("x", "y", 0);
            } else if (type == "translatex" || type == "translatey") {
                bt.properties = {type == "translatex" ? BoneProperty::X : BoneProperty::Y};
                bt.keys = one("value", 0);
                scaleKeys(bt.keys, 0, 2);
            } else if (type == "scalex" || type == "scaley") {
                bt.properties = {type == "scalex" ? BoneProperty::ScaleX : BoneProperty::ScaleY};
                bt.keys = one("value", 1);
            } else if (type == "shearx" || type == "sheary") {
                bt.properties = {type == "shearx" ? BoneProperty::ShearX : BoneProperty::ShearY};
                bt.keys = one("value", 0);
            } else if (type == "inherit") {
                // Inherit modes switch and have no curve, so they go into a timeline of their own
                // with times and modes in parallel. The continue keeps the empty bt from being
                // added.
                InheritTimeline it;
                it.bone = bone;
                for (const auto& [t, k] : sortedKeys(*tl)) {
                    it.times.push_back(t);
                    it.modes.push_back(parseInherit(str(*k, "inherit", "normal")));
                }
                if (!it.times.empty()) anim.inherits.push_back(std::move(it));
                continue;
            } else {
                // An unknown timeline type is passed over without a report. Its times still count
                // in the duration, which is taken from the raw JSON.
                continue;
            }
            // A timeline without keys is not stored, so the stored bone timelines have at least
            // one key.
            if (!bt.keys.times.empty()) anim.bones.push_back(std::move(bt));
        }
    }
}

// Attachment switches and colour keys are told apart by the timeline name. Unknown slots are
// reported and skipped, as with bones.
void Parser::readSlotTimelines(SkeletonAnimation& anim, const Json& slots) {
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
                    // A key without a name is still a key: it is stored as nullopt, apart from a
                    // real name, and keeps its time.
                    at.names.push_back(name.empty() ? std::nullopt : std::optional<std::string>(name));
                }
                if (!at.times.empty()) anim.attachments.push_back(std::move(at));
                continue;
            }
            ColorTimeline ct;
            ct.slot = slot;
            // The two flags are independent: rgb says the light colour has no alpha, two says a
            // dark colour follows. "rgb2" sets both and gives 6 channels, "rgba2" and "twoColor"
            // give 7.
            const bool rgb = type == "rgb" || type == "rgb2";
            const bool two = type == "twoColor" || type == "rgba2" || type == "rgb2";
            if (type == "color" || type == "rgba" || type == "twoColor" || type == "rgba2" || rgb) {
                const char* key = two ? "light" : "color";
                using C = ColorChannel;
                ct.channels = rgb ? std::vector<C>{C::R, C::G, C::B} : std::vector<C>{C::R, C::G, C::B, C::A};
                if (two) ct.channels.insert(ct.channels.end(), {C::DR, C::DG, C::DB});
                // Number of light channels, and so also the index where the dark colour starts.
                const int light = rgb ? 3 : 4;
                // The width comes from ct.channels, so the channels must be complete before the
                // keys are read; values and channels then share one order.
                ct.keys = readCurveKeys(*tl, static_cast<int>(ct.channels.size()), [&](const Json& k, float* out) {
                    const SkeletonColor c = parseHexColor(str(k, key), {});
                    const float ch[4] = {c.r, c.g, c.b, c.a};
                    // Copying 3 instead of 4 leaves the alpha out for the rgb kinds, where slot 3
                    // may belong to the dark red.
                    std::copy_n(ch, light, out);
                    if (two) {
                        // A missing dark colour is black. Its alpha is not stored, as there is no
                        // dark alpha channel.
                        const SkeletonColor d = parseHexColor(str(k, "dark"), {0, 0, 0, 1});
                        out[light] = d.r, out[light + 1] = d.g, out[light + 2] = d.b;
                    }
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


namespace {

/// The curve from one key to the next for timelines of a single eased amount (0..1 between
/// them): deform keys. 3.x gives it normalised, 4.x with absolute times.
KeyCurve percentCurve(const Json& key, float t0, float t1, bool v4) {
    // Works like the curve part of readCurveKeys, but for one amount running from 0 to 1. A
    // missing or unusable curve returns the default, and a string other than "stepped" does too.
    KeyCurve c;
    const Json* curve = member(key, "curve");
    if (!curve) return c;
    if (curve->is_string()) {
        if (curve->get<std::string>() == "stepped") c.kind = KeyCurve::Stepped;
        return c;
    }
    float p[4] = {0, 0, 1, 1};
    if (curve->is_array() && curve->size() >= 4) {
        for (size_t n = 0; n < 4; ++n)
            if ((*curve)[n].is_number()) p[n] = (*curve)[n].get<float>();
    } else if (curve->is_number()) {
        p[0] = curve->get<float>();
        p[1] = num(key, "c2", 0);
        p[2] = num(key, "c3", 1);
        p[3] = num(key, "c4", 1);
    } else {
        return c;
    }
    // Only the two times need converting, because the amounts already run from 0 to 1. For keys at
    // 2 and 4, normalised times of 0.25 and 0.5 become 2.5 and 3.
    if (!v4) p[0] = t0 + p[0] * (t1 - t0), p[2] = t0 + p[2] * (t1 - t0);
    return {KeyCurve::Bezier, p[0], p[1], p[2], p[3]};
}

}  // namespace

void Parser::readConstraintTimelines(SkeletonAnimation& anim, const Json& a) {
    // Shared walk over one group of constraints: it finds each by name within its kind and hands
    // the index and raw JSON to `read`. Unknown names are reported and skipped, so `read` never
    // sees a negative index.
    auto each = [&](const char* key, ConstraintKind kind, auto&& read) {
        const Json* group = member(a, key);
        if (!group || !group->is_object()) return;
        for (auto c = group->begin(); c != group->end(); ++c) {
            const int index = constraintIndex(kind, c.key());
            if (index < 0) {
                diag::report("skeleton animation " + anim.name, std::string("unknown ") + key + " constraint " + c.key());
                continue;
            }
            read(index, *c);
        }
    };
    each("ik", ConstraintKind::Ik, [&](int index, const Json& keys) {
        ConstraintTimeline ct;
        ct.property = ConstraintTimeline::IkMix;
        ct.constraint = index;
        ct.keys = readCurveKeys(keys, 2, [&](const Json& k, float* out) {
            out[0] = num(k, "mix", 1);
            out[1] = num(k, "softness", 0);
        });
        // Softness, column 1, is a distance and follows the load scale; the mix in column 0 is a
        // share.
        scaleKeys(ct.keys, 1, 2);
        // The flags cannot be interpolated, so they are kept beside the curve keys. Sorting the
        // same list again gives the same order, so entry i here belongs to ct.keys.times[i].
        for (const auto& [t, k] : sortedKeys(keys)) {
            ct.bend.push_back(flag(*k, "bendPositive", true) ? 1 : -1);
            ct.compress.push_back(flag(*k, "compress", false));
            ct.stretch.push_back(flag(*k, "stretch", false));
        }
        if (!ct.keys.times.empty()) anim.constraints.push_back(std::move(ct));
    });
    each("transform", ConstraintKind::Transform, [&](int index, const Json& keys) {
        ConstraintTimeline ct;
        ct.property = ConstraintTimeline::TransformMix;
        ct.constraint = index;
        ct.keys = readCurveKeys(keys, 6, [&](const Json& k, float* out) {
            // The newer field name is tried first, then the older one, then the default.
            out[0] = num(k, "mixRotate", num(k, "rotateMix", 1));
            out[1] = num(k, "mixX", num(k, "translateMix", 1));
            // Y falls back to the X value just stored, so the order of these lines matters: a key
            // with only "mixX" of 0.5 gets 0.5 for both, and one with "translateMix" of 0.3 gets
            // 0.3 for both. Scale below works the same way.
            out[2] = num(k, "mixY", num(k, "translateMix", out[1]));
            out[3] = num(k, "mixScaleX", num(k, "scaleMix", 1));
            out[4] = num(k, "mixScaleY", num(k, "scaleMix", out[3]));
            out[5] = num(k, "mixShearY", num(k, "shearMix", 1));
        });
        if (!ct.keys.times.empty()) anim.constraints.push_back(std::move(ct));
    });
    each("path", ConstraintKind::Path, [&](int index, const Json& group) {
        if (!group.is_object()) return;
        // The setup data of the constraint is needed to tell which values are lengths, so
        // data_.paths has to be filled before animations are read.
        const PathData& pd = data_.paths[size_t(index)];
        for (auto tl = group.begin(); tl != group.end(); ++tl) {
            ConstraintTimeline ct;
            ct.constraint = index;
            const std::string& type = tl.key();
            if (type == "position" || type == "spacing") {
                const bool position = type == "position";
                ct.property = position ? ConstraintTimeline::PathPosition : ConstraintTimeline::PathSpacing;
                ct.keys = readCurveKeys(*tl, 1, [&](const Json& k, float* out) {
                    out[0] = num(k, "value", num(k, position ? "position" : "spacing", 0));
                });
                // A position or spacing is a length only in some modes. A fixed position of 100
                // loaded at scale 0.5 becomes 50, whereas a value in another mode is kept as
                // written.
                const bool points = position ? pd.positionMode == PathData::Position::Fixed
                                             : (pd.spacingMode == PathData::Spacing::Length ||
                                                pd.spacingMode == PathData::Spacing::Fixed);
                if (points) scaleKeys(ct.keys, 0, 1);
            } else if (type == "mix") {
                ct.property = ConstraintTimeline::PathMix;
                ct.keys = readCurveKeys(*tl, 3, [&](const Json& k, float* out) {
                    out[0] = num(k, "mixRotate", num(k, "rotateMix", 1));
                    out[1] = num(k, "mixX", num(k, "translateMix", 1));
                    out[2] = num(k, "mixY", num(k, "translateMix", out[1]));
                });
            } else {
                continue;
            }
            if (!ct.keys.times.empty()) anim.constraints.push_back(std::move(ct));
        }
    });
    // Physics keys are read past: physics holds the setup pose.
}

// The v4 parameter tells the layout: true for "attachments", where deform and sequence keys are
// nested under each attachment, false for "deform", where the keys sit there directly. The member
// v4_ separately decides how curves are read. Skins must be loaded and linked first, since the
// timelines point at their attachments.
void Parser::readDeformTimelines(SkeletonAnimation& anim, const Json& skins, bool v4) {
    if (!skins.is_object()) return;
    for (auto sk = skins.begin(); sk != skins.end(); ++sk) {
        const SkinData* skin = data_.findSkin(sk.key());
        if (!skin || !sk->is_object()) {
            diag::report("skeleton animation " + anim.name, "unknown skin " + sk.key());
            continue;
        }
        for (auto sl = sk->begin(); sl != sk->end(); ++sl) {
            const int slot = slotIndex(sl.key());
            if (slot < 0 || !sl->is_object()) continue;
            for (auto at = sl->begin(); at != sl->end(); ++at) {
                const AttachmentData* att = skin->find(slot, at.key());
                // Sequence keys need no vertices, so they are read before the vertex test below; a
                // region can have them too.
                if (const Json* seq = v4 ? member(*at, "sequence") : nullptr; seq && att && att->sequenceCount > 0)
                    readSequence(anim, slot, *att, *seq);
                const Json* keys = v4 ? member(*at, "deform") : &*at;
                if (!keys) continue;  // a sequence timeline only
                if (!att || att->vertexCount == 0) {
                    diag::report("skeleton animation " + anim.name, "deform of unknown attachment " + at.key());
                    continue;
                }
                DeformTimeline dt;
                dt.slot = slot;
                // Points into data_.skins, so the skins must not be rebuilt while the animation is
                // in use.
                dt.attachment = att;
                // Offsets per vertex, or per weight of a weighted one.
                const AttachmentData& shape = att->shape();
                // Two offsets per vertex, so 4 plain vertices give 8. A weighted shape stores x,
                // y, weight per influence and takes two offsets for each: 6 influences are 18
                // numbers and give 12 offsets. A linked mesh is measured by the shape it borrows.
                dt.length = shape.bones.empty() ? size_t(shape.vertexCount) * 2 : shape.vertices.size() / 3 * 2;
                const auto sorted = sortedKeys(*keys);
                for (size_t i = 0; i < sorted.size(); ++i) {
                    const auto& [t, k] = sorted[i];
                    DeformTimeline::Key key;
                    if (const Json* v = member(*k, "vertices"); v && v->is_array()) {
                        const float start = num(*k, "offset", 0);
                        // An offset out of range is moved to the end, where the loop below stores
                        // nothing. The key then has no values but keeps its time.
                        key.start = start >= 0 && start < float(dt.length) ? size_t(start) : dt.length;
                        for (const Json& x : *v) {
                            // Cuts off what would run past the shape: with length 8 and offset 6,
                            // only the first two of four values are kept.
                            if (key.start + key.values.size() >= dt.length) break;
                            const float f = x.is_number() ? x.get<float>() : 0.f;
                            key.values.push_back(std::isfinite(f) ? f * scale_ : 0.f);
                        }
                    }
                    // Times, keys and curves grow together, so one index serves all three. The
                    // last key has no following time and gets a default curve.
                    dt.times.push_back(t);
                    dt.keys.push_back(std::move(key));
                    dt.curves.push_back(i + 1 < sorted.size() ? percentCurve(*k, t, sorted[i + 1].first, v4_) : KeyCurve{});
                }
                if (!dt.times.empty()) anim.deforms.push_back(std::move(dt));
            }
        }
    }
}

// Fills four parallel lists, one entry per key, with att stored by address. There are no curves
// here.
void Parser::readSequence(SkeletonAnimation& anim, int slot, const AttachmentData& att, const Json& keys) {
    static const char* const kModes[] = {"hold", "once", "loop", "pingpong", "onceReverse", "loopReverse",
                                         "pingpongReverse"};
    SequenceTimeline st;
    st.slot = slot;
    st.attachment = &att;
    for (const auto& [t, k] : sortedKeys(keys)) {
        const std::string mode = str(*k, "mode", "hold");
        // An unknown mode stays at 0, which is "hold".
        int m = 0;
        for (int i = 0; i < 7; ++i)
            if (mode == kModes[i]) m = i;
        st.times.push_back(t);
        // The position in kModes becomes the enum value, so the list has to keep the order of
        // SequenceTimeline::Mode.
        st.modes.push_back(SequenceTimeline::Mode(m));
        st.indices.push_back(static_cast<int>(std::clamp(num(*k, "index", 0), 0.f, 1e6f)));
        st.delays.push_back(std::max(0.f, num(*k, "delay", 0)));
    }
    if (!st.times.empty()) anim.sequences.push_back(std::move(st));
}

// A key stores its moves and not a finished order. A key without offsets is stored with an empty
// list.
void Parser::readDrawOrder(SkeletonAnimation& anim, const Json& keys) {
    const int n = static_cast<int>(data_.slots.size());
    std::vector<int> order;
    for (const auto& [t, k] : sortedKeys(keys)) {
        std::vector<std::pair<int, int>> moves;
        if (const Json* offsets = member(*k, "offsets"); offsets && offsets->is_array())
            for (const Json& o : *offsets) moves.emplace_back(slotIndex(str(o, "slot")), static_cast<int>(num(o, "offset", 0)));
        // `order` is scratch space; only whether the moves give a valid order of n slots matters
        // here. If they do not, the moves are dropped but the key stays, so it still ends the
        // effect of the key before it.
        if (!moves.empty() && !drawOrderFrom(moves, n, order)) {
            diag::report("skeleton animation " + anim.name, "draw order key out of range");
            moves.clear();
        }
        anim.drawOrder.times.push_back(t);
        anim.drawOrder.offsets.push_back(std::move(moves));
    }
}

void Parser::readEventKeys(SkeletonAnimation& anim, const Json& keys) {
    for (const auto& [t, k] : sortedKeys(keys)) {
        const EventData* e = data_.findEvent(str(*k, "name"));
        if (!e) {
            diag::report("skeleton animation " + anim.name, "unknown event " + str(*k, "name"));
            continue;
        }
        // Fields the key leaves out are taken from the event's own definition. The key also keeps
        // a pointer to that definition, which must stay in place.
        anim.events.push_back({t, e, static_cast<int>(num(*k, "int", float(e->intValue))),
                               num(*k, "float", e->floatValue), str(*k, "string", e->stringValue)});
    }
}

// Names are resolved against data_ while reading, so bones, slots, constraints, skins and events
// must all be loaded before the first animation.
void Parser::readAnimation(const std::string& name, const Json& a) {
    SkeletonAnimation anim;
    anim.name = name;
    // Taken from the raw JSON and not from the parsed timelines, so keys that are skipped or not
    // played still lengthen the animation.
    anim.duration = largestTime(a);
    if (const Json* bones = member(a, "bones")) readBoneTimelines(anim, *bones);
    if (const Json* slots = member(a, "slots")) readSlotTimelines(anim, *slots);
    readConstraintTimelines(anim, a);
    if (const Json* d = member(a, "attachments")) readDeformTimelines(anim, *d, true);
    if (const Json* d = member(a, "deform")) readDeformTimelines(anim, *d, false);
    // The spelling with a capital O wins; the lower-case one is looked at only when the first is
    // absent.
    if (const Json* d = member(a, "drawOrder")) readDrawOrder(anim, *d);
    else if (const Json* d3 = member(a, "draworder")) readDrawOrder(anim, *d3);
    if (const Json* e = member(a, "events")) readEventKeys(anim, *e);
    data_.animations.push_back(std::move(anim));
}

}  // namespace engine::skeleton_json
