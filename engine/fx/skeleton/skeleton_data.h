// The setup pose and animations of a skeleton, as read from the editor's JSON
// export (versions 3.7 to 4.2). Immutable once loaded; shared by every
// Skeleton instance made from it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

/// Straight (not premultiplied) RGBA, each 0..1.
struct SkeletonColor {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const SkeletonColor&) const = default;
};

struct BoneData {
    std::string name;
    int parent = -1;  ///< index into SkeletonData::bones, -1 for the root
    float length = 0;
    float x = 0, y = 0;          ///< points, scaled by the load scale
    float rotation = 0;          ///< degrees, counter-clockwise (y up)
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;  ///< degrees
};

enum class SkeletonBlend { Normal, Additive, Multiply, Screen };

struct SlotData {
    std::string name;
    int bone = 0;  ///< index into SkeletonData::bones
    SkeletonColor color;
    std::string attachment;  ///< attachment shown in the setup pose, empty for none
    SkeletonBlend blend = SkeletonBlend::Normal;
};

enum class AttachmentType { Region, Mesh, LinkedMesh, BoundingBox, Path, Point, Clipping, Other };

/// An attachment in a skin. Only regions are drawn; the rest are kept so lookups succeed.
struct AttachmentData {
    std::string name;  ///< the name slots and timelines use
    std::string path;  ///< atlas region name (defaults to the name)
    AttachmentType type = AttachmentType::Region;
    float x = 0, y = 0;  ///< centre offset from the bone, points
    float rotation = 0;  ///< degrees, counter-clockwise
    float scaleX = 1, scaleY = 1;
    float width = 0, height = 0;  ///< points
    SkeletonColor color;
};

struct SkinData {
    std::string name;
    /// slot index -> attachment name -> attachment
    std::map<int, std::map<std::string, AttachmentData>> attachments;
    /// The attachment of that name for that slot, or null.
    const AttachmentData* find(int slot, const std::string& name) const;
};

/// How a value moves from one key to the next.
struct KeyCurve {
    enum Kind { Linear, Stepped, Bezier } kind = Linear;
    /// Bezier control points in absolute (seconds, value) units.
    float cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
};

/// Keys of N values each; curves[i * N + v] leads from key i to key i + 1.
struct CurveKeys {
    int width = 1;
    std::vector<float> times;
    std::vector<float> values;
    std::vector<KeyCurve> curves;
    /// Interpolated values at time t into out[0..width); t before the first key gives the first key.
    void evaluate(float t, float* out) const;
};

/// Which bone property each value of a bone timeline drives.
enum class BoneProperty { Rotate, X, Y, ScaleX, ScaleY, ShearX, ShearY };

struct BoneTimeline {
    int bone = 0;
    std::vector<BoneProperty> properties;  ///< one per key value
    CurveKeys keys;
};

/// Which colour channel each value of a colour timeline drives.
enum class ColorChannel { R, G, B, A };

struct ColorTimeline {
    int slot = 0;
    std::vector<ColorChannel> channels;
    CurveKeys keys;
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<std::optional<std::string>> names;  ///< nullopt hides the attachment
};

struct SkeletonAnimation {
    std::string name;
    float duration = 0;  ///< seconds: the largest key time across all timelines
    std::vector<BoneTimeline> bones;
    std::vector<ColorTimeline> colors;
    std::vector<AttachmentTimeline> attachments;
};

struct SkeletonData {
    std::string version;  ///< the editor version from the file, may be empty
    float width = 0, height = 0;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<SkinData> skins;  ///< "default" is among them when the file has one
    std::vector<SkeletonAnimation> animations;  ///< in file order

    int findBone(const std::string& name) const;  ///< index or -1
    int findSlot(const std::string& name) const;  ///< index or -1
    const SkinData* findSkin(const std::string& name) const;
    const SkinData* defaultSkin() const { return findSkin("default"); }
    /// The first animation of that name (exact match), or null.
    const SkeletonAnimation* findAnimation(const std::string& name) const;
};

/// Deepest nesting of objects and arrays a skeleton file may have; real exports use under ten.
inline constexpr int kSkeletonMaxDepth = 64;

/// Reads skeleton JSON text. Points are multiplied by `scale`. On failure returns
/// nullopt and, when `error` is given, stores the reason there.
std::optional<SkeletonData> parseSkeletonJson(const std::string& text, float scale = 1,
                                              std::string* error = nullptr);

/// Reads a skeleton JSON file; failures are reported through diag::report with the path.
std::optional<SkeletonData> loadSkeletonFile(const std::string& path, float scale = 1,
                                             std::string* error = nullptr);

}  // namespace engine
