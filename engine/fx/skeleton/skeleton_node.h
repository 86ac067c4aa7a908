// A node that shows an animated skeleton: made from a skeleton JSON and its
// atlas, played on tracks, drawn as textured quads of its region attachments.
// The skeleton's origin sits at the node's position; skeleton space is the
// node's space (points, y up). A file that is missing or broken gives an empty
// node: it draws nothing, knows no animations, and every call is harmless.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/node.h"
#include "engine/fx/skeleton/animation_state.h"
#include "engine/fx/skeleton/atlas.h"
#include "engine/fx/skeleton/skeleton.h"
#include "engine/fx/skeleton/skeleton_data.h"
#include "engine/fx/skeleton/skeleton_files.h"
#include "engine/render/texture.h"

namespace engine {

class SkeletonNode;
using SkeletonNodePtr = std::shared_ptr<SkeletonNode>;

class SkeletonNode : public Node {
public:
    /// An empty skeleton node.
    SkeletonNode();
    ~SkeletonNode() override;

    /// Loads `jsonFile` and `atlasFile` (names in the search paths or paths), points multiplied
    /// by `scale` (default 1); page pictures come through the TextureCache from the atlas's
    /// folder. Never null: empty when either file is missing or broken. Updates itself every
    /// frame while in the running scene.
    static SkeletonNodePtr createWithFile(const std::string& jsonFile, const std::string& atlasFile, float scale = 1);

    /// True when nothing was loaded.
    bool isEmpty() const { return !skeleton_; }

    // --- Tracks ----------------------------------------------------------
    /// Plays `name` on `track` now; null when the name is unknown (or the node is empty).
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    /// Queues `name` after the track's last entry (see AnimationState::addAnimation); null when unknown.
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    /// Empties every track; the pose stays as it is.
    void clearTracks();
    /// Empties one track; the pose stays as it is.
    void clearTrack(int track = 0);
    /// The entry playing on `track`, or null.
    TrackEntry* getCurrent(int track = 0);
    /// Speeds up (> 1) or slows down playback; 1 by default.
    void setTimeScale(float s);
    float getTimeScale() const;

    // --- Pose ------------------------------------------------------------
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    /// The named slot (set its colour, alpha 0 hides it; or its attachment), or null.
    Slot* findSlot(const std::string& name);
    Bone* findBone(const std::string& name);
    /// Shows the named skin (falling back to "default"); false when unknown.
    bool setSkin(const std::string& name);
    /// Shows several skins combined (a later one wins where two have an attachment for a
    /// slot); false, and nothing changed, when any is unknown.
    bool setSkins(const std::vector<std::string>& names);

    // --- Queries: bounding boxes and points, which are not drawn ----------
    struct BoundingBox {
        std::string slot, name;
        std::vector<float> polygon;  ///< x, y pairs in the node's space, current pose
    };
    /// The bounding-box attachments the slots show now, in slot order.
    std::vector<BoundingBox> getBoundingBoxes() const;
    /// The slot of the first shown bounding box holding `p` (node space), or "" for none.
    std::string hitBoundingBox(Vec2 p) const;
    /// The point attachment the slot shows: its place in the node's space and its direction
    /// (degrees counter-clockwise); false when the slot shows no point.
    bool getPoint(const std::string& slot, Vec2& at, float& rotation) const;

    // --- Events ------------------------------------------------------------
    /// Called with the track and each event key the animations pass (with its int, float and
    /// string values), after the frame's update has moved the tracks.
    using EventListener = std::function<void(int track, const SkeletonEvent& event)>;
    void setEventListener(EventListener listener);
    /// The box, in the node's own space, of what it draws in its current pose: every region
    /// and mesh attachment with a region and a visible colour. Empty (0 × 0 at the origin)
    /// when nothing is drawn, so a tester can find the figure where it stands.
    Rect getPoseBounds() const;

    // --- Animations --------------------------------------------------------
    /// SkeletonAnimation names in file order.
    std::vector<std::string> getAnimationNames() const;
    /// The first animation of that name, or null; its duration is in seconds.
    const SkeletonAnimation* findAnimation(const std::string& name) const;
    /// The loaded data (animations in file order), or null when empty.
    const SkeletonData* getSkeletonData() const { return data_.get(); }
    Skeleton* getSkeleton() { return skeleton_.get(); }
    AnimationState* getState() { return state_.get(); }

    /// Advances the tracks by dt seconds and poses the skeleton.
    void update(float dt) override;
    /// Draws the region and mesh attachments in draw order, cut by clipping attachments.
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
    const char* typeName() const override { return "SkeletonNode"; }

private:
    bool load(const std::string& jsonFile, const std::string& atlasFile, float scale);

    std::shared_ptr<const SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    std::shared_ptr<const Atlas> atlas_;
    std::vector<TexturePtr> pages_;  ///< per atlas page; null when the picture is missing
    std::unordered_map<const AttachmentData*, const AtlasRegion*> regions_;
    /// Picture sequences: each frame's region (null where the atlas lacks it).
    std::unordered_map<const AttachmentData*, std::vector<const AtlasRegion*>> frames_;
};

}  // namespace engine
