// The setup pose and animations of a skeleton, as read from the editor's JSON
// export (versions 3.7 to 4.2). Immutable once loaded; shared by every
// Skeleton instance made from it.
#pragma once

#include <map>
#include <memory>
#include <cstdint>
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

/// What a bone takes from its parent's world transform.
enum class Inherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

struct BoneData {
    std::string name;
    int parent = -1;  ///< index into SkeletonData::bones, -1 for the root
    float length = 0;
    float x = 0, y = 0;          ///< points, scaled by the load scale
    float rotation = 0;          ///< degrees, counter-clockwise (y up)
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;  ///< degrees
    Inherit inherit = Inherit::Normal;
    bool skinRequired = false;  ///< only active while a skin that lists it is shown
};

enum class SkeletonBlend { Normal, Additive, Multiply, Screen };

struct SlotData {
    std::string name;
    int bone = 0;  ///< index into SkeletonData::bones
    SkeletonColor color;
    /// Two-colour tint: the colour the texture's dark parts take; alpha unused.
    SkeletonColor dark{0, 0, 0, 1};
    bool hasDark = false;
    std::string attachment;  ///< attachment shown in the setup pose, empty for none
    SkeletonBlend blend = SkeletonBlend::Normal;
};

enum class AttachmentType { Region, Mesh, LinkedMesh, BoundingBox, Path, Point, Clipping, Other };

/// An attachment in a skin. Regions and meshes are drawn; clipping cuts what follows it;
/// bounding boxes, points and paths are kept for queries and constraints.
struct AttachmentData {
    std::string name;  ///< the name slots and timelines use
    std::string path;  ///< atlas region name (defaults to the name)
    AttachmentType type = AttachmentType::Region;
    float x = 0, y = 0;  ///< centre offset from the bone, points
    float rotation = 0;  ///< degrees, counter-clockwise
    float scaleX = 1, scaleY = 1;
    float width = 0, height = 0;  ///< points
    SkeletonColor color;

    // Vertex attachments (mesh, linked mesh, bounding box, path, clipping).
    /// Unweighted: empty. Weighted: per vertex its bone count, then those bone indices.
    std::vector<int> bones;
    /// Unweighted: x, y per vertex, bone space. Weighted: x, y, weight per bone of each vertex.
    std::vector<float> vertices;
    int vertexCount = 0;  ///< world vertices
    /// Meshes: per vertex u, v within the original picture (0..1, v down); triangle corners.
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    int hull = 0;
    /// Linked meshes: the mesh whose shape this one shares, and whether its deform keys apply.
    std::string parentMesh, parentSkin;
    bool inheritTimelines = true;
    /// The attachment whose deform timelines move this one (itself, or a linked mesh's parent).
    const AttachmentData* timelineSource = nullptr;
    /// A linked mesh's parent, whose bones, vertices, UVs and triangles it shows (not copied,
    /// so many links to one big mesh stay small); null for the rest.
    const AttachmentData* shapeSource = nullptr;
    /// The attachment holding this one's vertices, UVs and triangles.
    const AttachmentData& shape() const { return shapeSource ? *shapeSource : *this; }
    int endSlot = -1;  ///< clipping: the last slot it cuts
    /// Picture sequences (4.1 and later): `path` is the setup frame's picture; frame i is
    /// `sequencePath` numbered start + i, written with at least `digits` digits.
    int sequenceCount = 0, sequenceStart = 1, sequenceDigits = 0, sequenceSetup = 0;
    std::string sequencePath;
    /// The picture name of sequence frame i.
    std::string framePath(int i) const;
    bool closed = false, constantSpeed = true;  ///< paths
    std::vector<float> lengths;                 ///< paths: length of each curve, points
};

struct SkinData {
    std::string name;
    /// Skin-only bones and constraints this skin brings in (indices into SkeletonData's lists).
    std::vector<int> bones, ik, transform, path, physics;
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
    /// For curves of an amount from 0 (at t0) to 1 (at t1): the amount at t.
    float percent(float t0, float t1, float t) const;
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
/// DR, DG, DB: the dark colour of a two-colour tint.
enum class ColorChannel { R, G, B, A, DR, DG, DB };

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

/// Mesh vertex offsets from the setup shape, keyed.
struct DeformTimeline {
    int slot = 0;
    const AttachmentData* attachment = nullptr;  ///< the timelineSource it moves
    size_t length = 0;                           ///< offsets a pose has: 2 per vertex, or per weight
    /// The offsets a key gives, from `start` on; the rest are 0. Kept as written, so a file of
    /// many short keys stays small.
    struct Key {
        size_t start = 0;
        std::vector<float> values;
    };
    std::vector<float> times;
    std::vector<Key> keys;
    std::vector<KeyCurve> curves;  ///< per key, in 0..1
    /// The offsets at time t (at or after the first key) into `out` (`length` of them).
    void evaluate(float t, std::vector<float>& out) const;
};

struct DrawOrderTimeline {
    std::vector<float> times;
    /// Per key: the slots that move (slot index, places toward the front); none: setup order.
    std::vector<std::vector<std::pair<int, int>>> offsets;
};

/// The draw order (slot indices back to front) `offsets` make of `slots` slots in setup order:
/// the named slots move, the others keep their order in what is left. False when they do not fit.
bool drawOrderFrom(const std::vector<std::pair<int, int>>& offsets, int slots, std::vector<int>& order);

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

/// An event key, with its values (the event's own unless the key sets them).
struct SkeletonEvent {
    float time = 0;
    const EventData* data = nullptr;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

enum class ConstraintKind { Ik, Transform, Path, Physics };

/// A constraint's values keyed: IK (mix, softness), transform (the six mixes), path position,
/// spacing or (rotate, x, y) mixes.
struct ConstraintTimeline {
    enum Property { IkMix, TransformMix, PathPosition, PathSpacing, PathMix } property = IkMix;
    int constraint = 0;
    CurveKeys keys;
    std::vector<int8_t> bend;  ///< IK: per key, +1 or -1
    std::vector<uint8_t> compress, stretch;
};

/// Which picture of its sequence an attachment shows, keyed (4.1 and later).
struct SequenceTimeline {
    enum Mode : uint8_t { Hold, Once, Loop, Pingpong, OnceReverse, LoopReverse, PingpongReverse };
    int slot = 0;
    const AttachmentData* attachment = nullptr;
    std::vector<float> times;
    std::vector<Mode> modes;
    std::vector<int> indices;
    std::vector<float> delays;  ///< seconds a frame
    /// The frame shown at time t (at or after the first key).
    int frameAt(float t) const;
};

/// What a bone takes from its parent, keyed (4.2).
struct InheritTimeline {
    int bone = 0;
    std::vector<float> times;
    std::vector<Inherit> modes;
};

struct SkeletonAnimation {
    std::string name;
    float duration = 0;  ///< seconds: the largest key time across all timelines
    std::vector<BoneTimeline> bones;
    std::vector<ColorTimeline> colors;
    std::vector<AttachmentTimeline> attachments;
    std::vector<InheritTimeline> inherits;
    std::vector<SequenceTimeline> sequences;
    std::vector<DeformTimeline> deforms;
    std::vector<ConstraintTimeline> constraints;
    DrawOrderTimeline drawOrder;
    std::vector<SkeletonEvent> events;  ///< by time
};

struct IkData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones;  ///< one or two, parent first
    int target = 0;
    float mix = 1, softness = 0;
    int bendDirection = 1;
    bool compress = false, stretch = false, uniform = false;
};

struct TransformData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones;
    int target = 0;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
    bool local = false, relative = false;
};

struct PathData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones;
    int target = 0;  ///< slot holding the path attachment
    enum class Position { Fixed, Percent } positionMode = Position::Percent;
    enum class Spacing { Length, Fixed, Percent, Proportional } spacingMode = Spacing::Length;
    enum class Rotate { Tangent, Chain, ChainScale } rotateMode = Rotate::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0;
    float mixRotate = 1, mixX = 1, mixY = 1;
};

struct PhysicsData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    int bone = 0;
};

/// One entry of the order constraints are applied in.
struct ConstraintRef {
    ConstraintKind kind;
    int index;
};

struct SkeletonData {
    std::string version;  ///< the editor version from the file, may be empty
    float width = 0, height = 0;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<SkinData> skins;  ///< "default" is among them when the file has one
    std::vector<SkeletonAnimation> animations;  ///< in file order
    std::vector<EventData> events;
    std::vector<IkData> ik;
    std::vector<TransformData> transforms;
    std::vector<PathData> paths;
    std::vector<PhysicsData> physics;
    std::vector<ConstraintRef> constraintOrder;  ///< every constraint, by its `order`

    int findBone(const std::string& name) const;  ///< index or -1
    int findSlot(const std::string& name) const;  ///< index or -1
    const SkinData* findSkin(const std::string& name) const;
    const SkinData* defaultSkin() const { return findSkin("default"); }
    /// The first animation of that name (exact match), or null.
    const SkeletonAnimation* findAnimation(const std::string& name) const;
    const EventData* findEvent(const std::string& name) const;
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
