// The reader of skeleton JSON, shared by the files that read its parts (the skeleton and its
// constraints, skins and attachments, animations). Internal to the skeleton runtime.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/fx/skeleton/skeleton_data.h"

namespace engine::skeleton_json {

// A map-backed object: an ordered one looks each key up by a linear scan, which makes
// parsing quadratic in the keys of an object. File order, where it matters (animations,
// skins), is recorded while parsing instead.
using Json = nlohmann::json;

struct ParseError {
    std::string why;
};

float num(const Json& j, const char* key, float def);
bool flag(const Json& j, const char* key, bool def);
std::string str(const Json& j, const char* key, const std::string& def = {});
const Json* member(const Json& j, const char* key);
/// "RRGGBBAA" or "RRGGBB"; anything else leaves `def`.
SkeletonColor parseHexColor(const std::string& s, SkeletonColor def);
/// A bone's inherit mode by its name in the file; "normal" for anything else.
Inherit parseInherit(const std::string& s);

/// Keys of the top-level objects whose order the data keeps, as they come in the file.
struct KeyOrder {
    std::vector<std::string> animations, skins;
};

class Parser {
public:
    Parser(const Json& root, const KeyOrder& order, float scale) : root_(root), order_(order), scale_(scale) {}
    SkeletonData run();

private:
    bool detectV4() const;
    static std::vector<std::string> inFileOrder(const Json& object, const std::vector<std::string>& seen);
    int boneIndex(const std::string& name) const;
    int slotIndex(const std::string& name) const;
    int constraintIndex(ConstraintKind kind, const std::string& name) const;

    // skeleton_data.cpp: bones, slots, events, constraints.
    void readBones(const Json& bones);
    void readSlots(const Json& slots);
    void readEvents(const Json& events);
    void readConstraints();
    std::vector<int> boneList(const Json& c, const std::string& what);

    // skeleton_json_skins.cpp: skins and their attachments.
    void readSkins(const Json& skins);
    void readSkin(const std::string& name, const Json& slots, const Json* owner);
    AttachmentData readAttachment(const std::string& key, const Json& a);
    void readVertices(AttachmentData& ad, const Json& a, int count);
    void linkMeshes();

    // skeleton_json_timelines.cpp: animations.
    void readAnimation(const std::string& name, const Json& a);
    template <class ValuesOf>
    CurveKeys readCurveKeys(const Json& arr, int width, ValuesOf valuesOf, bool wrapRotation = false);
    void scaleKeys(CurveKeys& ck, int from, int to) const;
    void readBoneTimelines(SkeletonAnimation& anim, const Json& bones);
    void readSlotTimelines(SkeletonAnimation& anim, const Json& slots);
    void readConstraintTimelines(SkeletonAnimation& anim, const Json& a);
    void readDeformTimelines(SkeletonAnimation& anim, const Json& skins, bool v4);
    void readDrawOrder(SkeletonAnimation& anim, const Json& keys);
    void readSequence(SkeletonAnimation& anim, int slot, const AttachmentData& att, const Json& keys);
    void readEventKeys(SkeletonAnimation& anim, const Json& keys);

    const Json& root_;
    const KeyOrder& order_;
    float scale_;
    bool v4_ = false;
    SkeletonData data_;
    std::unordered_map<std::string, int> boneIndex_, slotIndex_;
    std::unordered_map<std::string, int> constraintIndex_[4];
    struct Link {
        int skin, slot;
        std::string name;
    };
    std::vector<Link> links_;  // linked meshes, resolved once every skin is read
};

}  // namespace engine::skeleton_json
