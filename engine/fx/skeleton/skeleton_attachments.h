// Turning a skeleton's attachments into what the renderer draws: regions as placed pictures
// or quads, meshes as textured triangles, and clipping polygons cutting them.
#pragma once

#include <array>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/fx/skeleton/atlas.h"
#include "engine/fx/skeleton/skeleton.h"
#include "engine/render/triangle_blit.h"

namespace engine {

/// The page pixel (from the page's top-left) of the point (s, t) of the region's original
/// picture, s right and t down, each 0..1: where a mesh's UVs sample, turned regions included.
Vec2 regionPagePixel(const AtlasRegion& r, float s, float t);

/// The page rectangle a region covers (its footprint, turned as packed).
Rect regionFootprint(const AtlasRegion& r);

/// The region attachment's packed picture: its footprint (node-space rectangle, y up, as
/// drawTexture takes it) -> skeleton space.
AffineTransform regionToSkeleton(const Skeleton& sk, size_t slot, const AttachmentData& att, const AtlasRegion& r);

/// The region drawn as two triangles, corners in skeleton space.
void regionTriangles(const AffineTransform& footprintToSkeleton, const AtlasRegion& r, TriangleBatch& out);

/// Page pixels of the region's footprint (as drawTexture draws them, y up) -> the region
/// shown upright in (0, 0, width, height): undoes the packer's clockwise turn.
AffineTransform unturn(const AtlasRegion& r);

/// The mesh's triangles in skeleton space with their page pixels.
void meshTriangles(const Skeleton& sk, size_t slot, const AttachmentData& att, const AtlasRegion& r,
                   std::vector<float>& scratch, TriangleBatch& out);

/// Cuts triangles to a clipping attachment's polygon, from the slot that shows it to its end slot.
class SkeletonClipper {
public:
    /// Starts cutting to the polygon (x, y pairs, skeleton space, either winding).
    void start(const std::vector<float>& polygon, int endSlot);
    /// Ends the cut after `slot` when it is the end slot.
    void slotDone(int slot) {
        if (active_ && slot == end_) active_ = false;
    }
    bool active() const { return active_; }
    /// Keeps only the parts of the batch's triangles inside the polygon.
    void clip(TriangleBatch& batch) const;

private:
    bool active_ = false;
    int end_ = -1;
    std::vector<std::array<Vec2, 3>> pieces_;  // the polygon in triangles, each counter-clockwise
};

}  // namespace engine
