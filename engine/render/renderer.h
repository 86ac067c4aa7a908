// Draws pictures into a cairo image surface: the screen frame or a canvas. World coordinates are
// points with y up from the bottom-left; the target's pixels run y down from the top-left.
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/render/blend_func.h"
#include "engine/render/copies_ahead.h"
#include "engine/render/frame_damage.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace engine {

class Renderer {
public:
    /// Owns a transparent ARGB frame of `width` x `height` points at `scale` pixels per point (default 1:1).
    Renderer(int width, int height, float scale = 1.f);
    /// Draws into `target` (an ARGB32 image surface, not owned, must outlive the renderer), one pixel per point;
    /// with `clear`, its pixels are all clear to begin with (a new surface's are).
    explicit Renderer(cairo_surface_t* target, bool clear = false);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The surface drawing goes to now (the frame unless a target is pushed).
    cairo_surface_t* target() const { return targets_.back().surface; }
    /// The frame this renderer was made with.
    cairo_surface_t* frame() const { return targets_.front().surface; }
    int pixelWidth() const;
    int pixelHeight() const;
    /// Pixels per point of the current target.
    float scale() const { return targets_.back().scale; }

    /// Sends drawing to `surface` (not owned) at `scale` pixels per point until popTarget().
    void pushTarget(cairo_surface_t* surface, float scale = 1.f);
    /// Back to the previous target; the frame itself is never popped.
    void popTarget();

    /// Fills the whole target with `c` (straight alpha), replacing what was there.
    void clear(Color4B c = {});

    /// Starts a screen frame: until endFrame(), drawing into the frame itself (no target pushed)
    /// is noted instead of done, and clear() sets the colour under it. Canvases pushed as
    /// targets are drawn into at once, as always.
    void beginFrame();
    /// Draws the frame noted since beginFrame(), but only where it differs from what this
    /// renderer's frame shows. When a picture was missed (see setWaitForPictures) nothing is
    /// drawn: the frame keeps its last picture.
    void endFrame();
    /// Forgets what the frame shows, so that the next frame is drawn whole.
    void invalidate() { shownKnown_ = false; }
    /// The frame pixels the last endFrame() drew, as rectangles that do not overlap: none when
    /// nothing changed.
    const std::vector<PixelBox>& damage() const { return damage_; }
    /// Whether the frame keeps the calls under a changing overlay drawn apart just now.
    bool keepsDrawnUnder() const { return under_.known; }

    /// Draws the `src` rectangle of `tex` (pixels, from its top-left) as the node-space rectangle
    /// (0, 0, src width, src height), placed by `nodeToWorld`; `opacity` 0-255 scales it, `tint`
    /// multiplies its RGB.
    void drawTexture(const Texture& tex, Rect src, const AffineTransform& nodeToWorld, uint8_t opacity = 255,
                     Color3B tint = {}, BlendFunc blend = BlendFunc::normal());
    /// The whole of `tex` drawn like drawTexture, but as a stamp: the turned and scaled copy is
    /// kept for its turn, scale and place to half a pixel, then blitted at the whole-pixel
    /// place, so a picture repeated along a path is resampled once per turn (places within
    /// a quarter pixel of the exact one).
    void drawStamp(const Texture& tex, const AffineTransform& nodeToWorld, uint8_t opacity = 255, Color3B tint = {},
                   BlendFunc blend = BlendFunc::normal());
    /// Same with a raw ARGB32 surface, untinted.
    void drawSurface(cairo_surface_t* surface, Rect src, const AffineTransform& nodeToWorld, uint8_t opacity,
                     BlendFunc blend);
    /// Draws `batch`'s triangles of `tex` (corners in node space, with their picture pixels),
    /// placed by `nodeToWorld`, tinted and faded as drawTexture does; each triangle covers
    /// the pixels whose centres it holds. Any of the four blends (normal, additive, multiply,
    /// screen).
    void drawTriangles(const Texture& tex, std::shared_ptr<const TriangleBatch> batch,
                       const AffineTransform& nodeToWorld, uint8_t opacity = 255, Color3B tint = {},
                       BlendFunc blend = BlendFunc::normal());
    /// Fills the node-space rectangle `r` with `color` (straight alpha) scaled by `opacity`.
    void fillRect(Rect r, const AffineTransform& nodeToWorld, Color4B color, uint8_t opacity = 255,
                  BlendFunc blend = BlendFunc::normal());

    /// While on, drawStamp draws nothing but has the copies it would need made on the background
    /// worker, for every half-pixel place of the turn and scale it is given; other pictures are
    /// not drawn. A later drawStamp that needs one of them takes it.
    void setPreparingStamps(bool on) { preparingStamps_ = on; }

    /// With false, pictures still being decoded ahead are left out (and noted) instead of waited
    /// for: a screen frame can then be shown late rather than the frame stall. True by default.
    void setWaitForPictures(bool wait) { waitForPictures_ = wait; }
    /// Whether a picture was left out since the last call; clears the note.
    bool takeMissedPictures() {
        const bool missed = missedPictures_;
        missedPictures_ = false;
        return missed;
    }

    /// The box of pixels of the renderer's own target (a canvas) that drawing touched since the
    /// last call, empty when none; nullopt when some drawing there cannot be boxed (by hand
    /// through context()). Drawing noted for a frame, or into a pushed target, does not count.
    /// A clear to the colour last cleared to touches only what was drawn since.
    std::optional<PixelBox> takeDrawn();

    /// World points -> target pixels, for the current target.
    AffineTransform worldToDevice() const;
    /// The cairo context of the current target, for drawing the engine does not cover (on the
    /// frame, that makes the next frame whole).
    cairo_t* context();

    /// Finishes pending drawing so the target's pixels can be read.
    void flush();
    /// The current target's pixels.
    Image readPixels();

private:
    // The drawing itself, as the public calls do it outside a frame.
    void paintTexture(const Texture& tex, Rect src, const AffineTransform& nodeToWorld, uint8_t opacity,
                      Color3B tint, BlendFunc blend);
    void paintStamp(const Texture& tex, const AffineTransform& nodeToWorld, uint8_t opacity, Color3B tint,
                    BlendFunc blend);
    void paintFill(Rect r, const AffineTransform& nodeToWorld, Color4B color, uint8_t opacity, BlendFunc blend);
    void paintTriangles(const DrawCommand& c);
    void paint(const DrawCommand& c);
    /// Narrows a whole picture's `src` (and its place) to the part that is not clear; false when
    /// nothing of it is.
    static bool inkOnly(const Texture& tex, Rect& src, AffineTransform& nodeToWorld, Color3B tint);
    /// Whether drawing now is noted for the frame; drawing on the frame outside one makes its
    /// pixels unknown to the next frame.
    bool noting();
    /// Notes `c`, drawing the node-space rectangle `r` through its transform, unless it touches
    /// no frame pixel.
    void note(DrawCommand c, Rect r);
    /// The target pixels that drawing the node-space rectangle `r` through `nodeToWorld` may
    /// touch (empty when none); nullopt when drawing it does nothing.
    std::optional<PixelBox> reach(const AffineTransform& nodeToWorld, Rect r) const;
    /// Counts drawing `r` through `nodeToWorld`, done now, into takeDrawn()'s box.
    void drew(const AffineTransform& nodeToWorld, Rect r);
    /// A call drawing (part of) a picture, holding the picture while the call is kept.
    static DrawCommand pictureCommand(DrawCommand::Kind kind, const Texture& tex, Rect src,
                                      const AffineTransform& nodeToWorld, uint8_t opacity, Color3B tint,
                                      BlendFunc blend);
    /// The frame pixels (a box) that picture call `c`, drawn through `nodeToDevice`, makes fully
    /// opaque with its own pixels; empty when none or not known yet.
    PixelBox cover(const DrawCommand& c, const AffineTransform& nodeToDevice);
    /// Whether call `c` drawn through any clip gives the pixels it gives unclipped there.
    bool clipsExactly(const DrawCommand& c) const;
    /// Fills the `damage` rectangles of the frame with the frame's colour, or with `base`'s pixels
    /// when given, and draws there what of `calls` meets them. True when every call drawn there
    /// gives the pixels it gives drawn whole (see clipsExactly).
    bool redraw(std::span<const DrawCommand> calls, const std::vector<PixelBox>& damage, cairo_surface_t* base);
    /// The first call of the noted frame that is new and covers most of it (a fading overlay), or
    /// 0: the calls under it are then kept drawn in `under_`, so that a frame where little else
    /// changes copies them rather than drawing them all again.
    size_t overlayStart() const;
    /// World points -> frame pixels when pictures changed in place (canvases drawn on) damage
    /// only what changed (see changedBoxes); nullopt when they are drawn anew whole.
    std::optional<AffineTransform> inPlace() const;
    /// Brings `under_` up to date with the noted calls before `end`; false when it cannot.
    bool drawUnder(size_t end);
    /// Whether `c` fills every pixel of `extent` with one colour laid over (a veil), and that
    /// colour as a premultiplied pixel.
    bool solidVeil(const DrawCommand& c, PixelBox extent, uint32_t* pixel) const;
    /// The pixels direct writes to the current target may touch while a call is drawn again
    /// clipped (the damage it meets, boxes that do not overlap); null when any.
    const std::vector<PixelBox>* clip() const { return clipping_ && targets_.size() == 1 ? &clips_ : nullptr; }
    cairo_t* cr() const { return targets_.back().cr; }

    /// drawSurface, with `sourceKey` naming the surface's pixels (picture, version, piece, tint) so a
    /// copy already turned and scaled into target pixels can be kept for it; "" keeps none. `solid`
    /// tells that every pixel of `surface` is opaque, `flat` that all are the same.
    void drawPrepared(cairo_surface_t* surface, Rect src, const AffineTransform& nodeToWorld, uint8_t opacity,
                      BlendFunc blend, const std::string& sourceKey, uint64_t owner, bool solid = false,
                      bool flat = false);
    struct Target {
        cairo_surface_t* surface;
        cairo_t* cr;
        float scale;
        bool owned;
    };
    void push(cairo_surface_t* s, float scale, bool owned);
    std::vector<Target> targets_;
    bool waitForPictures_ = true, missedPictures_ = false, preparingStamps_ = false;
    // While on, drawPrepared only has the copies of big pictures made ahead (a frame not shown
    // notes where they go), or with checkingCopies_ looks for those still being made.
    bool preparingCopies_ = false, checkingCopies_ = false, copiesPending_ = false;
    CopiesAhead ahead_;
    uint64_t endedFrames_ = 0;  // every frame, drawn or not: the copies' clock
    /// Runs the noted picture calls through drawPrepared in the mode set above, drawing nothing.
    void copiesPass();
    // The frame is a surface of the renderer's own, so it may take `under_`'s in its place.
    bool ownFrame_ = false;
    // Placements drawn in recent frames, by sightings in frames in a row, until one earns a copy.
    // Only frames that draw are counted: one that changes nothing (a second look at the same
    // moment) leaves every picture where it was.
    struct Sighting {
        int count = 0;
        uint64_t frame = 0;
    };
    std::unordered_map<std::string, Sighting> seen_;
    uint64_t frames_ = 0;
    // A frame being noted, and the one the frame's pixels show.
    // Exact: the pixels are those that drawing the calls shown into the whole frame gives.
    bool framing_ = false, shownKnown_ = false, shownExact_ = false, clipping_ = false;
    Color4B frameColor_{}, shownColor_{};
    std::vector<DrawCommand> noted_, shown_;
    std::vector<PixelBox> damage_;
    // The frame as drawn by the calls under a changing overlay, and those calls.
    struct Under {
        cairo_surface_t* surface = nullptr;
        cairo_t* cr = nullptr;
        std::vector<DrawCommand> shown;
        Color4B color{};
        bool known = false, exact = false;
    } under_;
    void dropUnder();
    std::vector<PixelBox> clips_, shows_;
    // What drawing into the own target outside a frame touched (see takeDrawn), and since the
    // last clear, to which colour (none when not known).
    PixelBox drawn_, inked_;
    bool drawnUnknown_ = false;
    std::optional<Color4B> clearedTo_;
    uint64_t surfaceSerial_ = 0;
    // Picture pixels a frame may still look at to find opaque parts: the first frames of a
    // scene find them a few pictures at a time instead of all at once.
    static constexpr int64_t kCoverBudget = int64_t{1} << 20;
    int64_t coverBudget_ = 0;
};

/// The cairo operator for a blend function: erase is DEST_OUT, additive is ADD, the rest is OVER.
cairo_operator_t toCairoOperator(BlendFunc f);

}  // namespace engine
