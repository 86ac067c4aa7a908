// What a screen frame drew, call by call, and where two such frames differ: drawing only those
// pixels again gives the same picture as drawing the whole frame.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/render/blend_func.h"

namespace engine {

class Texture;
struct TriangleBatch;

/// One drawing call of a frame: enough to tell whether two calls draw the same pixels, and the
/// frame pixels it can touch.
struct DrawCommand {
    enum class Kind : uint8_t { picture, stamp, surface, fill, triangles };
    Kind kind = Kind::picture;
    const Texture* texture = nullptr;
    std::shared_ptr<const Texture> keep;        // holds the picture until the frame is drawn
    std::shared_ptr<cairo_surface_t> surface;  // a raw surface's pixels (Kind::surface)
    std::shared_ptr<const TriangleBatch> triangles;  // Kind::triangles, in node space
    uint64_t picture = 0, version = 0;          // texture id and version; a fresh serial for a raw surface
    Rect src;
    AffineTransform nodeToWorld;
    uint8_t opacity = 255;
    Color3B tint;
    Color4B color;
    BlendFunc blend;
    PixelBox box;
    PixelBox cover;  // frame pixels it alone makes fully opaque, hiding what lies under it
    uint64_t hash = 0;

    /// Fills in `hash` from what is drawn.
    void seal();
    /// Whether both draw the same pixels in the same place.
    bool sameDrawing(const DrawCommand& o) const;
    /// Whether both draw the same part of the same picture in the same place and way, at
    /// versions of it that may differ.
    bool samePlace(const DrawCommand& o) const;
};

/// The frame pixels where picture call `now` draws otherwise than `was`, which drew the same
/// part of the same picture in the same place and way at an earlier version: what the picture
/// says changed since then, through the call (`worldToDevice` maps world points to frame
/// pixels). Nullopt when the calls differ in more than that, or the picture cannot tell.
std::optional<PixelBox> changedInPlace(const DrawCommand& was, const DrawCommand& now,
                                       const AffineTransform& worldToDevice);

/// The boxes where a frame drawn by `after` differs from one drawn by `before` (both in drawing
/// order): those of calls found in one list only, or all of `whole` when the calls both have are
/// drawn in another order. With `inPlace` (world points -> frame pixels), a picture changed in
/// place gives only its changed part (see changedInPlace); without, it is a call found in one
/// list only.
std::vector<PixelBox> changedBoxes(std::span<const DrawCommand> before, std::span<const DrawCommand> after,
                                   PixelBox whole, const std::optional<AffineTransform>& inPlace = std::nullopt);

/// Rectangles inside `whole`, no two overlapping, that cover `boxes` (rounded out to tiles of a
/// few pixels), in rows from the top; `whole` itself once they cover most of it.
std::vector<PixelBox> damageRects(const std::vector<PixelBox>& boxes, PixelBox whole);

/// Where calls of a frame hide the calls before them: in each tile of the damage, drawing may
/// start with the last call whose cover holds the whole tile, since it replaces every pixel
/// there. `damage` is in whole tiles, as damageRects gives it.
class HiddenTiles {
public:
    HiddenTiles(std::span<const DrawCommand> calls, const std::vector<PixelBox>& damage, PixelBox whole);
    /// Whether some call hides what lies under it somewhere in the damage.
    bool any() const { return any_; }
    /// The damage where no call covers a whole tile (rectangles, no two overlapping).
    std::vector<PixelBox> uncovered() const;
    /// With false, no later call hides call `i` anywhere in the damage; with true, `out` gets the
    /// damage inside `box` where call `i` still shows (no two overlapping, maybe none).
    bool hidden(size_t i, PixelBox box, std::vector<PixelBox>& out) const;

private:
    PixelBox whole_;
    int cols_ = 0, rows_ = 0;
    std::vector<int32_t> top_;  // per tile: -2 not damaged, -1 damaged and not covered, else the covering call
    std::vector<std::pair<size_t, PixelBox>> covers_;  // the calls that cover whole damaged tiles, and where
    mutable std::vector<uint8_t> marked_;                // hidden()'s scratch
    bool any_ = false;
};

}  // namespace engine
