// Reading skins and their attachments: regions, meshes (weighted or not, linked), bounding
// boxes, points, paths and clipping polygons.
#include <algorithm>

#include "engine/fx/skeleton/skeleton_json.h"
#include "engine/io/diagnostics.h"

namespace engine::skeleton_json {

namespace {

// An empty type counts as a region, since a file may leave the field out. An unknown name becomes
// Other instead of an error: readAttachment then reads just the common fields, and the node finds
// no picture for it.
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

// A missing or non-array value gives an empty list, so callers judge by size alone. An entry that
// is not a number keeps its place as 0, because dropping it would shift the x, y and weight
// positions of everything after it.
std::vector<float> numbers(const Json* arr) {
    std::vector<float> out;
    if (!arr || !arr->is_array()) return out;
    out.reserve(arr->size());
    for (const Json& v : *arr) out.push_back(v.is_number() ? v.get<float>() : 0.f);
    for (float& v : out)
        if (!std::isfinite(v)) v = 0;
    return out;
}

}  // namespace

// Both layouts end in readSkin. The object form has no per-skin lists of bones or constraints, so
// it passes a null owner; the list form passes the skin entry itself.
void Parser::readSkins(const Json& skins) {
    if (skins.is_object()) {  // 3.7: {"skinName": {slot: {attachment: {...}}}}
        for (const std::string& name : inFileOrder(skins, order_.skins)) readSkin(name, *skins.find(name), nullptr);
    } else if (skins.is_array()) {  // 3.8 and later: [{"name": ..., "attachments": {...}}]
        for (const Json& s : skins) {
            const Json* atts = member(s, "attachments");
            readSkin(str(s, "name", "default"), atts ? *atts : Json::object(), &s);
        }
    } else {
        throw ParseError{"skins is neither an object nor a list"};
    }
}

void Parser::readSkin(const std::string& name, const Json& slots, const Json* owner) {
    SkinData skin;
    skin.name = name;
    // This is the index the skin gets when it is pushed at the end. Links keep the index and not a
    // pointer, because the vector may move its elements as more skins arrive.
    const int skinIndex = static_cast<int>(data_.skins.size());
    if (owner) {
        // Turns one list of names into indices. A missing list gives an empty result, and a name
        // that does not resolve is reported and dropped, so the stored indices are never negative.
        auto names = [&](const char* key, auto&& index) {
            std::vector<int> out;
            const Json* list = member(*owner, key);
            if (!list || !list->is_array()) return out;
            for (const Json& n : *list) {
                if (const int i = n.is_string() ? index(n.get<std::string>()) : -1; i >= 0) out.push_back(i);
                else diag::report("skeleton skin " + name, std::string("unknown ") + key + " entry");
            }
            return out;
        };
        skin.bones = names("bones", [&](const std::string& n) { return boneIndex(n); });
        skin.ik = names("ik", [&](const std::string& n) { return constraintIndex(ConstraintKind::Ik, n); });
        skin.transform = names("transform", [&](const std::string& n) { return constraintIndex(ConstraintKind::Transform, n); });
        skin.path = names("path", [&](const std::string& n) { return constraintIndex(ConstraintKind::Path, n); });
        skin.physics = names("physics", [&](const std::string& n) { return constraintIndex(ConstraintKind::Physics, n); });
    }
    if (slots.is_object()) {
        for (auto s = slots.begin(); s != slots.end(); ++s) {
            const int slot = slotIndex(s.key());
            if (slot < 0 || !s->is_object()) {
                diag::report("skeleton skin " + name, "unknown slot " + s.key());
                continue;
            }
            for (auto a = s->begin(); a != s->end(); ++a) {
                AttachmentData ad = readAttachment(a.key(), *a);
                // The parent may sit in a skin that has not been read yet, so only the place of
                // the linked mesh is noted here and linkMeshes resolves it later.
                if (ad.type == AttachmentType::LinkedMesh) links_.push_back({skinIndex, slot, a.key()});
                skin.attachments[slot][a.key()] = std::move(ad);
            }
        }
    }
    data_.skins.push_back(std::move(skin));
}

// The amount of numbers decides the format: 4 vertices with 8 numbers are plain x, y pairs,
// anything else is parsed as weighted. An empty ad.bones marks the plain form afterwards, and the
// deform reader relies on that. Bones must already be loaded, as weights are checked against their
// count.
void Parser::readVertices(AttachmentData& ad, const Json& a, int count) {
    const std::vector<float> v = numbers(member(a, "vertices"));
    ad.vertexCount = count;
    if (v.size() == size_t(count) * 2) {  // unweighted: x, y in the slot's bone space
        ad.vertices = v;
        for (float& x : ad.vertices) x *= scale_;
        return;
    }
    // Weighted: per vertex a bone count, then bone index, x, y, weight for each of those bones.
    const int boneCount = static_cast<int>(data_.bones.size());
    // One vertex held by bones 0 and 2 comes as nine numbers: 2, then 0, x, y, weight, then 2, x,
    // y, weight. It leaves {2, 0, 2} in ad.bones and six numbers in ad.vertices, three per
    // influence.
    size_t i = 0;
    for (int k = 0; k < count; ++k) {
        if (i >= v.size()) throw ParseError{"attachment " + ad.name + ": too few vertices"};
        const int n = static_cast<int>(v[i++]);
        // Checking the room for all n influences here is what lets the inner loop read up to v[i +
        // 3] without a test of its own.
        if (n < 0 || n > boneCount || i + size_t(n) * 4 > v.size())
            throw ParseError{"attachment " + ad.name + ": bad weighted vertex"};
        ad.bones.push_back(n);
        for (int b = 0; b < n; ++b) {
            const int bone = static_cast<int>(v[i]);
            if (bone < 0 || bone >= boneCount) throw ParseError{"attachment " + ad.name + ": unknown bone in weights"};
            ad.bones.push_back(bone);
            ad.vertices.push_back(v[i + 1] * scale_);
            ad.vertices.push_back(v[i + 2] * scale_);
            // A weight is a share and not a length, so it is not scaled.
            ad.vertices.push_back(v[i + 3]);
            i += 4;
        }
    }
}

// Reads the fields shared by the types first, then those of the one type. The name falls back to
// the map key and the path to the name, so the name has to be settled before the path.
AttachmentData Parser::readAttachment(const std::string& key, const Json& a) {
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
    if (const Json* seq = member(a, "sequence"); seq && seq->is_object()) {
        // A picture sequence (4.1 and later): the path numbered from `start`; the setup frame at first.
        ad.sequenceCount = std::clamp(static_cast<int>(num(*seq, "count", 1)), 1, 4096);
        // Clamped while still a float, because converting a float outside the range of int is
        // undefined.
        ad.sequenceStart = static_cast<int>(std::clamp(num(*seq, "start", 1), 0.f, 1e6f));
        ad.sequenceDigits = std::clamp(static_cast<int>(num(*seq, "digits", 0)), 0, 9);
        ad.sequenceSetup = std::clamp(static_cast<int>(num(*seq, "setup", 0)), 0, ad.sequenceCount - 1);
        // The unnumbered path is saved before ad.path is replaced by the picture of the setup
        // frame.
        ad.sequencePath = ad.path;
        ad.path = ad.framePath(ad.sequenceSetup);
    }
    switch (ad.type) {
        case AttachmentType::Mesh: {
            ad.uvs = numbers(member(a, "uvs"));
            // The texture coordinates fix the vertex count. An odd number at the end is cut off: 9
            // values give 4 vertices and 8 coordinates.
            const int count = static_cast<int>(ad.uvs.size() / 2);
            // Triangle corners are stored in 16 bits, so 65535 is the highest index that fits.
            if (count > 65536) throw ParseError{"mesh " + ad.name + ": more than 65536 vertices"};
            ad.uvs.resize(size_t(count) * 2);
            readVertices(ad, a, count);
            for (const float t : numbers(member(a, "triangles"))) {
                if (!(t >= 0 && t < float(count))) throw ParseError{"mesh " + ad.name + ": triangle corner out of range"};
                ad.triangles.push_back(static_cast<uint16_t>(t));
            }
            // Drops an incomplete last triangle: 8 corners become 6.
            ad.triangles.resize(ad.triangles.size() / 3 * 3);
            ad.hull = static_cast<int>(num(a, "hull", 0));
            break;
        }
        // Only the names of the parent are known at this point; the shape is attached in
        // linkMeshes. "timelines" wins over "deform", and with neither present the mesh follows
        // its parent's deform keys.
        case AttachmentType::LinkedMesh:
            ad.parentMesh = str(a, "parent");
            ad.parentSkin = str(a, "skin", "default");
            ad.inheritTimelines = flag(a, "timelines", flag(a, "deform", true));
            break;
        case AttachmentType::BoundingBox:
        case AttachmentType::Path:
        case AttachmentType::Clipping: {
            const float n = num(a, "vertexCount", 0);
            // Written as a negated range so that a value that compares false with everything is
            // refused too.
            if (!(n >= 0 && n <= 65536)) throw ParseError{"attachment " + ad.name + ": bad vertexCount"};
            readVertices(ad, a, static_cast<int>(n));
            if (ad.type == AttachmentType::Path) {
                ad.closed = flag(a, "closed", false);
                ad.constantSpeed = flag(a, "constantSpeed", true);
                ad.lengths = numbers(member(a, "lengths"));
                for (float& l : ad.lengths) l *= scale_;
            }
            if (ad.type == AttachmentType::Clipping) {
                ad.endSlot = slotIndex(str(a, "end"));
            }
            break;
        }
        default: break;
    }
    return ad;
}

// Has to run after the last skin is in place, since it stores pointers to attachments inside
// data_.skins. The parent is looked up in the same slot of the named skin.
void Parser::linkMeshes() {
    for (const Link& l : links_) {
        AttachmentData& linked = data_.skins[size_t(l.skin)].attachments[l.slot][l.name];
        const SkinData* skin = data_.findSkin(linked.parentSkin);
        const AttachmentData* parent = skin ? skin->find(l.slot, linked.parentMesh) : nullptr;
        if (!parent || parent->type != AttachmentType::Mesh) {
            diag::report("skeleton linked mesh " + linked.name, "no parent mesh " + linked.parentMesh);
            // With type Other the node gives it no atlas region, so a mesh without a parent is not
            // drawn while the rest of the skeleton still loads.
            linked.type = AttachmentType::Other;
            continue;
        }
        linked.type = AttachmentType::Mesh;
        linked.shapeSource = parent;
        // The geometry stays with the parent and is reached through shapeSource, but the count is
        // copied: readDeformTimelines skips an attachment whose own vertexCount is 0.
        linked.vertexCount = parent->vertexCount;
        linked.hull = parent->hull;
        if (linked.inheritTimelines) linked.timelineSource = parent;
    }
    // The rest answer their own deform keys. Map nodes stay put as the data moves.
    for (SkinData& s : data_.skins)
        for (auto& [slot, atts] : s.attachments)
            for (auto& [name, att] : atts)
                if (!att.timelineSource) att.timelineSource = &att;
}

}  // namespace engine::skeleton_json
