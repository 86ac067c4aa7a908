#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/layer.h"
#include "engine/render/affine_blit.h"
#include "engine/render/erase_blit.h"
#include "engine/render/stamp_copies.h"
#include "engine/render/surface_cache.h"

namespace engine {

namespace {

// Pixels of the picture (from its top-left) -> the node-space rectangle (0, 0, src's size),
// which runs y up from src's bottom edge.
AffineTransform pictureToNode(const Rect& src) {
    return {1, 0, 0, -1, -src.getMinX(), src.getMinY() + src.size.height};
}

bool near(float v, float w) { return std::fabs(v - w) < 1e-4f; }

// A pixel number as an int: far beyond any frame (a node scaled past all reason) all are alike,
// so the value is clamped first and a float never overflows the int; NaN reads as far left.
int wholePixel(double v) { return v > -1e8 ? (v < 1e8 ? int(v) : int(1e8)) : int(-1e8); }
bool integral(float v) { return std::fabs(v - std::round(v)) < 1e-3f; }

cairo_matrix_t toCairo(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

// Runs `draw` (a fill or clip with a path) once for each box of `clips`, clipped to that box
// alone: against a clip of several boxes cairo rasterises a path's antialiased edge a little
// differently from the unclipped frame. Without `clips`, or with one box (the clip already
// set), just once.
template <typename Draw>
void eachClip(cairo_t* cr, const std::vector<PixelBox>* clips, Draw&& draw) {
    if (!clips || clips->size() == 1) return draw();  // one box is clip enough
    for (const PixelBox& b : *clips) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_reset_clip(cr);
        cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        cairo_clip(cr);
        draw();
        cairo_restore(cr);
    }
}

// blitAffine, onto only the boxes of `clips` when there are any.
bool blitClipped(cairo_surface_t* dst, cairo_surface_t* src, const AffineTransform& m, uint8_t opacity,
                 cairo_operator_t op, Color3B tint, const std::vector<PixelBox>* clips,
                 BlitEdge edge = BlitEdge::clear) {
    if (!clips) return blitAffine(dst, src, m, opacity, op, tint, nullptr, edge);
    // Whether it can blit at all does not depend on the box: the first answer holds for all.
    for (const PixelBox& c : *clips)
        if (!blitAffine(dst, src, m, opacity, op, tint, &c, edge)) return false;
    return true;
}

// Core leaves the painting of colour layers to us; installed once the first renderer exists.
void installLayerColorDrawing() {
    static const bool installed = [] {
        LayerColor::setDrawFunction([](Renderer& r, const LayerColor& layer, const AffineTransform& nodeToWorld) {
            const Size s = layer.getContentSize();
            r.fillRect(Rect(0, 0, s.width, s.height), nodeToWorld, layer.getFill());
        });
        return true;
    }();
    (void)installed;
}

}  // namespace

cairo_operator_t toCairoOperator(BlendFunc f) {
    using namespace blend;
    if (f.src == ZERO && f.dst == ONE_MINUS_SRC_ALPHA) return CAIRO_OPERATOR_DEST_OUT;
    if (f.dst == ONE && (f.src == ONE || f.src == SRC_ALPHA)) return CAIRO_OPERATOR_ADD;
    if (f.src == DST_COLOR && (f.dst == ZERO || f.dst == ONE_MINUS_SRC_ALPHA)) return CAIRO_OPERATOR_MULTIPLY;
    if (f.src == ONE && f.dst == ONE_MINUS_SRC_COLOR) return CAIRO_OPERATOR_SCREEN;
    return CAIRO_OPERATOR_OVER;
}

Renderer::Renderer(int width, int height, float scale) {
    installLayerColorDrawing();
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    const int pw = std::max(1, int(std::lround(std::max(0, width) * scale)));
    const int ph = std::max(1, int(std::lround(std::max(0, height) * scale)));
    push(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph), scale, true);
    // Copies in frame pixels grow with the pixels a point: at the bounds made for one, a sharp
    // screen's background alone would push out every other copy, each frame.
    const double area = std::min(16.0, double(scale) * scale);
    if (area > 1) {
        transformedCache().reserveBytes(size_t(area * double(size_t(16) << 20)));
        stampCache().reserveBytes(size_t(area * double(size_t(32) << 20)));
    }
}

Renderer::Renderer(cairo_surface_t* target) {
    installLayerColorDrawing();
    push(cairo_surface_reference(target), 1.f, true);
}

Renderer::~Renderer() {
    dropUnder();
    for (auto& t : targets_) {
        cairo_destroy(t.cr);
        if (t.owned) cairo_surface_destroy(t.surface);
    }
}

void Renderer::push(cairo_surface_t* s, float scale, bool owned) {
    cairo_t* cr = cairo_create(s);
    targets_.push_back({s, cr, scale, owned});
}

int Renderer::pixelWidth() const { return cairo_image_surface_get_width(target()); }
int Renderer::pixelHeight() const { return cairo_image_surface_get_height(target()); }

void Renderer::pushTarget(cairo_surface_t* surface, float scale) {
    if (!surface) return;
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    push(cairo_surface_reference(surface), scale, true);
}

void Renderer::popTarget() {
    if (targets_.size() <= 1) return;
    Target t = targets_.back();
    targets_.pop_back();
    cairo_destroy(t.cr);
    cairo_surface_flush(t.surface);
    if (t.owned) cairo_surface_destroy(t.surface);
}

AffineTransform Renderer::worldToDevice() const {
    const float s = scale();
    return {s, 0, 0, -s, 0, float(pixelHeight())};
}

cairo_t* Renderer::context() {
    if (targets_.size() == 1) shownKnown_ = false;
    return cr();
}

void Renderer::clear(Color4B c) {
    if (noting()) {
        // Whatever was noted so far is covered.
        frameColor_ = c;
        noted_.clear();
        return;
    }
    cairo_t* cr = this->cr();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    cairo_paint(cr);
    cairo_restore(cr);
}

bool Renderer::noting() {
    if (targets_.size() > 1) return false;
    if (!framing_) shownKnown_ = false;
    return framing_;
}

void Renderer::note(DrawCommand c, Rect r) {
    if (c.opacity == 0) return;
    const AffineTransform m = worldToDevice().after(c.nodeToWorld);
    const Rect b = m.apply(r);
    // Antialiased edges reach a pixel past the exact outline, bilinear sampling half a picture
    // pixel: more than one target pixel when the picture is scaled up.
    const double reach = std::ceil(1 + 0.5 * std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d)));
    if (!std::isfinite(reach)) return;
    auto pixel = [reach](float v, bool up) {
        const double p = up ? std::ceil(double(v)) + reach : std::floor(double(v)) - reach;
        return int(std::clamp(p, -1e9, 1e9));
    };
    if (!std::isfinite(b.getMinX()) || !std::isfinite(b.getMinY()) || !std::isfinite(b.getMaxX()) ||
        !std::isfinite(b.getMaxY()))
        return;  // drawing it would do nothing
    c.box = PixelBox{pixel(b.getMinX(), false), pixel(b.getMinY(), false), pixel(b.getMaxX(), true),
                     pixel(b.getMaxY(), true)}
                .intersect({0, 0, pixelWidth(), pixelHeight()});
    if (c.box.empty()) return;
    if (c.kind == DrawCommand::Kind::picture) c.cover = cover(c, m);
    c.seal();
    noted_.push_back(std::move(c));
}

bool Renderer::clipsExactly(const DrawCommand& c) const {
    if (c.kind == DrawCommand::Kind::fill) return false;
    if (c.kind == DrawCommand::Kind::triangles) return true;  // written pixel by pixel
    // Our blit draws turned pictures, and whole pixels are copied: clipped, the same pixels.
    const AffineTransform m = worldToDevice().after(c.nodeToWorld).after(pictureToNode(c.src));
    if (!near(m.b, 0) || !near(m.c, 0)) return true;
    return near(m.a, 1) && near(m.d, 1) && integral(m.tx) && integral(m.ty);
}

PixelBox Renderer::cover(const DrawCommand& c, const AffineTransform& nodeToDevice) {
    // Only a picture drawn over at full strength replaces what is under its opaque pixels.
    if (c.opacity != 255 || toCairoOperator(c.blend) != CAIRO_OPERATOR_OVER || !c.texture) return {};
    const Rect& s = c.src;
    if (!integral(s.getMinX()) || !integral(s.getMinY()) || !integral(s.size.width) || !integral(s.size.height)) return {};
    const int sx = int(std::lround(s.getMinX())), sy = int(std::lround(s.getMinY()));
    const PixelBox part{sx, sy, sx + int(std::lround(s.size.width)), sy + int(std::lround(s.size.height))};
    const PixelBox o = c.texture->opaqueBox(part, coverBudget_);
    if (o.empty()) return {};
    // Picture pixels (from the top-left) -> target pixels.
    const AffineTransform m = nodeToDevice.after(
        pictureToNode(Rect(float(part.x0), float(part.y0), float(part.x1 - part.x0), float(part.y1 - part.y0))));
    // A pixel's bilinear samples lie on opaque pixels while its centre maps at least half a
    // pixel inside the opaque box; a little more allows for the rounding of the drawing paths.
    constexpr float kInside = 0.5f + 1.f / 64;
    const float ox0 = float(o.x0) + kInside, oy0 = float(o.y0) + kInside;
    const float ox1 = float(o.x1) - kInside, oy1 = float(o.y1) - kInside;
    const Vec2 corners[4] = {m.apply(Vec2{ox0, oy0}), m.apply(Vec2{ox1, oy0}), m.apply(Vec2{ox0, oy1}),
                             m.apply(Vec2{ox1, oy1})};
    float xs[4], ys[4];
    for (int k = 0; k < 4; ++k) xs[k] = corners[k].x, ys[k] = corners[k].y;
    std::sort(xs, xs + 4);
    std::sort(ys, ys + 4);
    // Turned a little, the box between the middle corners lies inside; checked below all the same.
    if (!std::isfinite(xs[1]) || !std::isfinite(xs[2]) || !std::isfinite(ys[1]) || !std::isfinite(ys[2])) return {};
    // Pixels whose centres lie between them.
    const auto from = [](float v) { return int(std::ceil(std::clamp(v - 0.5f, -1e8f, 1e8f))); };
    const auto to = [](float v) { return int(std::floor(std::clamp(v - 0.5f, -1e8f, 1e8f))) + 1; };
    const PixelBox box = PixelBox{from(xs[1]), from(ys[1]), to(xs[2]), to(ys[2])}.intersect(c.box);
    if (box.empty()) return {};
    // The box's pixel centres map into a parallelogram: its corners tell whether all lie inside.
    const AffineTransform back = m.inverse();
    for (const Vec2 p : {Vec2{box.x0 + 0.5f, box.y0 + 0.5f}, Vec2{box.x1 - 0.5f, box.y0 + 0.5f},
                         Vec2{box.x0 + 0.5f, box.y1 - 0.5f}, Vec2{box.x1 - 0.5f, box.y1 - 0.5f}}) {
        const Vec2 q = back.apply(p);
        if (!(q.x >= ox0 - 1e-3f && q.x <= ox1 + 1e-3f && q.y >= oy0 - 1e-3f && q.y <= oy1 + 1e-3f)) return {};
    }
    return box;
}

void Renderer::paint(const DrawCommand& c) {
    switch (c.kind) {
        case DrawCommand::Kind::picture:
            paintTexture(*c.texture, c.src, c.nodeToWorld, c.opacity, c.tint, c.blend);
            break;
        case DrawCommand::Kind::stamp: paintStamp(*c.texture, c.nodeToWorld, c.opacity, c.tint, c.blend); break;
        case DrawCommand::Kind::surface:
            drawPrepared(c.surface.get(), c.src, c.nodeToWorld, c.opacity, c.blend, {}, 0);
            break;
        case DrawCommand::Kind::fill: paintFill(c.src, c.nodeToWorld, c.color, c.opacity, c.blend); break;
        case DrawCommand::Kind::triangles: paintTriangles(c); break;
    }
}

DrawCommand Renderer::pictureCommand(DrawCommand::Kind kind, const Texture& tex, Rect src,
                                     const AffineTransform& nodeToWorld, uint8_t opacity, Color3B tint,
                                     BlendFunc blend) {
    DrawCommand c;
    c.kind = kind;
    c.texture = &tex;
    c.keep = tex.weak_from_this().lock();
    c.picture = tex.id();
    c.version = tex.version();
    c.src = src;
    c.nodeToWorld = nodeToWorld;
    c.opacity = opacity;
    c.tint = tint;
    c.blend = blend;
    return c;
}

void Renderer::drawTexture(const Texture& tex, Rect src, const AffineTransform& nodeToWorld, uint8_t opacity,
                           Color3B tint, BlendFunc blend) {
    if (preparingStamps_) return;
    if (!waitForPictures_ && !tex.ready()) {
        missedPictures_ = true;
        return;
    }
    AffineTransform m = nodeToWorld;
    if (!inkOnly(tex, src, m, tint)) return;  // wholly transparent
    if (noting())
        return note(pictureCommand(DrawCommand::Kind::picture, tex, src, m, opacity, tint, blend),
                    Rect(0, 0, src.size.width, src.size.height));
    paintTexture(tex, src, m, opacity, tint, blend);
}

bool Renderer::inkOnly(const Texture& tex, Rect& src, AffineTransform& nodeToWorld, Color3B tint) {
    // Full-window captures are mostly clear: drawn whole, each costs a pass over the frame and
    // its every move damages all of it. Every blend we draw with leaves the target as it is
    // under a clear pixel, so only the inked part (and a clear pixel round it, so sampling at
    // its edge still fades to nothing) is drawn. Only for pictures as loaded (canvases change,
    // and a scan each time would cost more than it saves), untinted (particles keep their
    // tinted whole-picture blit), and big enough to be worth it.
    const int w = tex.width(), h = tex.height();
    if (tex.version() != 0 || !(quantisedTint(tint) == Color3B{}) || int64_t(w) * h < 128 * 128) return true;
    if (!(src.origin == Vec2{0, 0}) || src.size.width != float(w) || src.size.height != float(h)) return true;
    const PixelBox ink = tex.ink();
    if (ink.empty()) return false;
    const PixelBox part = PixelBox{ink.x0 - 1, ink.y0 - 1, ink.x1 + 1, ink.y1 + 1}.intersect({0, 0, w, h});
    if (part.area() * 4 > int64_t(w) * h * 3) return true;
    src = Rect(float(part.x0), float(part.y0), float(part.x1 - part.x0), float(part.y1 - part.y0));
    // Node space runs y up from the picture's bottom edge.
    nodeToWorld = nodeToWorld.after(AffineTransform::translation(float(part.x0), float(h - part.y1)));
    return true;
}

void Renderer::paintTexture(const Texture& tex, Rect src, const AffineTransform& nodeToWorld, uint8_t opacity,
                            Color3B tint, BlendFunc blend) {
    if (tex.surface() == target() || opacity == 0) return;  // a canvas cannot be drawn into itself
    const Color3B q = quantisedTint(tint);
    const int x = int(std::lround(src.getMinX())), y = int(std::lround(src.getMinY()));
    const int w = int(std::lround(src.size.width)), h = int(std::lround(src.size.height));
    const bool whole = x == 0 && y == 0 && w == tex.width() && h == tex.height();
    const bool inside = integral(src.getMinX()) && integral(src.getMinY()) && integral(src.size.width) &&
                        integral(src.size.height) && x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= tex.width() &&
                        y + h <= tex.height();
    if (whole && !(q == Color3B{})) {
        // A tinted picture is blitted with the tint applied per pixel: particles change colour
        // every frame, and a tinted copy of the whole picture for each cost far more than the
        // few pixels drawn. Upright, it is cut to its outline as cairo's drawing of a copy is;
        // with a clear edge, the cheaper unclipped blit draws the same.
        const AffineTransform m =
            worldToDevice().after(nodeToWorld).after(pictureToNode(Rect(0, 0, float(tex.width()), float(tex.height()))));
        const bool cut = m.b == 0 && m.c == 0 && !tex.clearEdge();
        if (std::isfinite(m.tx) && std::isfinite(m.ty) &&
            blitClipped(target(), tex.surface(), m, opacity, toCairoOperator(blend), q, clip(),
                        cut ? BlitEdge::cut : BlitEdge::clear))
            return;
    }
    std::string key;
    for (const uint64_t v : {tex.id(), tex.version()}) appendKey(key, v);
    appendKey(key, q);
    if (!inside || whole) {
        // The whole picture, or a rectangle reaching past it (drawn clipped from the whole).
        appendKey(key, src);
        drawPrepared(tex.tinted(q), src, nodeToWorld, opacity, blend, key, tex.id(), q == Color3B{} && tex.opaque());
        return;
    }
    // A piece of an atlas is painted from a surface of its own: cairo's clipped sub-rectangle
    // path costs many times more, above all turned.
    for (const int v : {x, y, w, h}) appendKey(key, v);
    cairo_surface_t* piece = tex.piece(x, y, w, h, q);
    if (!piece) return;
    cairo_surface_reference(piece);
    drawPrepared(piece, Rect(0, 0, float(w), float(h)), nodeToWorld, opacity, blend, key, tex.id());
    cairo_surface_destroy(piece);
}

void Renderer::drawSurface(cairo_surface_t* surface, Rect src, const AffineTransform& nodeToWorld,
                           uint8_t opacity, BlendFunc blend) {
    if (preparingStamps_) return;
    if (surface && noting()) {
        // Nothing tells whether a raw surface's pixels changed: it is always drawn anew.
        DrawCommand c;
        c.kind = DrawCommand::Kind::surface;
        c.surface.reset(cairo_surface_reference(surface), cairo_surface_destroy);
        c.picture = ++surfaceSerial_;
        c.src = src;
        c.nodeToWorld = nodeToWorld;
        c.opacity = opacity;
        c.blend = blend;
        return note(std::move(c), Rect(0, 0, src.size.width, src.size.height));
    }
    drawPrepared(surface, src, nodeToWorld, opacity, blend, {}, 0);
}

namespace {

// Whether `m` (picture pixels -> target pixels) scales only the height and puts the picture's
// columns on whole target columns: our blit's cheapest resampling.
bool onWholeColumns(const AffineTransform& m) { return m.b == 0 && m.c == 0 && m.a == 1 && integral(m.tx); }

// Paints `src` of `surface` through `m` (picture pixels -> target pixels) onto `cr`.
void paintThrough(cairo_t* cr, cairo_surface_t* surface, float x0, float y0, float x1, float y1, bool whole,
                  const AffineTransform& map, uint8_t opacity, cairo_operator_t op,
                  const std::vector<PixelBox>* clip = nullptr) {
    const bool turned = !near(map.b, 0) || !near(map.c, 0);
    // Turned by no more than floats round to (a skeleton's bones at rest, through sums of sines)
    // is upright: pixman's path for a turn costs several times its upright scaling.
    AffineTransform m = map;
    if (std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f) m.b = 0, m.c = 0;
    const bool aligned = near(m.a, 1) && near(m.d, 1) && near(m.b, 0) && near(m.c, 0) && integral(m.tx) &&
                         integral(m.ty);
    // Whole pictures turned are resampled by our own blit, which costs less than pixman's general
    // path. Upright it is cut to the outline as below, and cheaper where pixman's bilinear
    // scaling is not: on small pictures, and where only the height is scaled (columns fall on
    // whole texels, as on the tall frame's squeezed backgrounds).
    const bool upright = m.b == 0 && m.c == 0;
    const float area = std::fabs(m.a * m.d) * (x1 - x0) * (y1 - y0);
    const bool cheaper = turned || (upright && (blitBeatsUprightScaling() || onWholeColumns(m) || area <= 4096));
    if (whole && !aligned && cheaper &&
        blitClipped(cairo_get_target(cr), surface, m, opacity, op, {}, clip, turned ? BlitEdge::clear : BlitEdge::cut))
        return;
    // Laid on whole pixels, the same holds where pixman has no vector path.
    if (whole && aligned && blitBeatsUprightScaling() && op != CAIRO_OPERATOR_SOURCE &&
        blitClipped(cairo_get_target(cr), surface, AffineTransform::translation(std::round(m.tx), std::round(m.ty)),
                    opacity, op, {}, clip, BlitEdge::cut))
        return;
    cairo_save(cr);
    const cairo_matrix_t cm = toCairo(m);
    cairo_set_matrix(cr, &cm);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_filter(pat, aligned ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_set_operator(cr, op);
    if (turned && whole) {
        // A turned picture is painted unclipped: its own edge, sampled, is the antialiasing, and
        // it skips the mask pass a turned clip would cost.
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_NONE);
        cairo_set_source(cr, pat);
        if (opacity == 255) cairo_paint(cr);
        else cairo_paint_with_alpha(cr, opacity / 255.0);
    } else {
        // Otherwise cut exactly to the rectangle, padding the source so its edge stays solid.
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pat);
        eachClip(cr, aligned ? nullptr : clip, [&] {
            cairo_save(cr);
            cairo_set_matrix(cr, &cm);
            cairo_new_path(cr);
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            if (opacity == 255) {
                cairo_fill(cr);
            } else {
                cairo_clip(cr);
                cairo_paint_with_alpha(cr, opacity / 255.0);
            }
            cairo_restore(cr);
        });
    }
    cairo_pattern_destroy(pat);
    cairo_restore(cr);
}

// Whether every pixel of `s` is opaque.
bool opaque(cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 255) return false;
    }
    return true;
}

// Paints `copy`, its origin at (x, y) target pixels unscaled, over the target rectangle `r`
// (the copy's own pixels, `clip` the boxes cairo's clip holds).
void blitCopy(cairo_t* cr, cairo_surface_t* copy, double x, double y, Rect r, cairo_operator_t op, uint8_t opacity,
              const std::vector<PixelBox>* clip) {
    // Where pixman has no vector path, laying a picture on whole pixels costs less through our blit.
    const AffineTransform at = AffineTransform::translation(r.origin.x, r.origin.y);
    if (blitBeatsUprightScaling() && op != CAIRO_OPERATOR_SOURCE &&
        blitClipped(cairo_get_target(cr), copy, at, opacity, op, {}, clip, BlitEdge::cut))
        return;
    if (blitBeatsUprightScaling() && op == CAIRO_OPERATOR_DEST_OUT &&
        eraseByMask(cairo_get_target(cr), copy, int(r.origin.x), int(r.origin.y), opacity, clip))
        return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, op);
    cairo_set_source_surface(cr, copy, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    if (opacity == 255) {
        cairo_fill(cr);
    } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, opacity / 255.0);
    }
    cairo_restore(cr);
}

// Sub-pixel places closer than this draw the same: cairo's bilinear weights have 7 bits.
constexpr float kPlaceSteps = 128;

}  // namespace

void Renderer::drawPrepared(cairo_surface_t* surface, Rect src, const AffineTransform& nodeToWorld,
                            uint8_t opacity, BlendFunc blend, const std::string& sourceKey, uint64_t owner,
                            bool solid) {
    if (!surface || surface == target() || opacity == 0) return;
    const float tw = float(cairo_image_surface_get_width(surface));
    const float th = float(cairo_image_surface_get_height(surface));
    // Keep the source rectangle inside the picture.
    const float x0 = std::clamp(src.getMinX(), 0.f, tw), x1 = std::clamp(src.getMaxX(), 0.f, tw);
    const float y0 = std::clamp(src.getMinY(), 0.f, th), y1 = std::clamp(src.getMaxY(), 0.f, th);
    if (!(x1 > x0) || !(y1 > y0)) return;

    // Picture pixels (y down) -> node points (y up) -> world -> target pixels.
    AffineTransform m = worldToDevice().after(nodeToWorld).after(pictureToNode(src));
    const float det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return;
    const bool whole = x0 == 0 && y0 == 0 && x1 == tw && y1 == th;
    const bool aligned = near(m.a, 1) && near(m.d, 1) && near(m.b, 0) && near(m.c, 0) && integral(m.tx) &&
                         integral(m.ty);
    const cairo_operator_t op = toCairoOperator(blend);
    // A big picture squeezed in height only is blitted at little more than the cost of blitting
    // a copy; keeping frame-sized copies of those would crowd out the rest.
    const bool big = std::fabs(m.a * m.d) * (x1 - x0) * (y1 - y0) >= float(pixelWidth()) * pixelHeight() / 4;
    if (aligned || sourceKey.empty() || (whole && big && onWholeColumns(m))) {
        // An opaque picture laid on whole pixels at full strength is simply copied.
        const bool copies = aligned && solid && op == CAIRO_OPERATOR_OVER && opacity == 255;
        paintThrough(cr(), surface, x0, y0, x1, y1, whole, m, opacity, copies ? CAIRO_OPERATOR_SOURCE : op, clip());
        return;
    }

    // Resampling (scaled, turned, between pixels) is the costly part: a placement that stays put
    // is resampled once into a copy in target pixels, cut to the target, and blitted after that.
    m.tx = std::round(m.tx * kPlaceSteps) / kPlaceSteps;
    m.ty = std::round(m.ty * kPlaceSteps) / kPlaceSteps;
    float bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
    for (const Vec2 c : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x0, y1}, Vec2{x1, y1}}) {
        const float dx = m.a * c.x + m.c * c.y + m.tx, dy = m.b * c.x + m.d * c.y + m.ty;
        bx0 = std::min(bx0, dx), bx1 = std::max(bx1, dx), by0 = std::min(by0, dy), by1 = std::max(by1, dy);
    }
    const int ix0 = std::max(0, wholePixel(std::floor(bx0)) - 1), iy0 = std::max(0, wholePixel(std::floor(by0)) - 1);
    const int ix1 = std::min(pixelWidth(), wholePixel(std::ceil(bx1)) + 1);
    const int iy1 = std::min(pixelHeight(), wholePixel(std::ceil(by1)) + 1);
    if (ix1 <= ix0 || iy1 <= iy0) return;  // wholly outside the target
    std::string key = sourceKey;
    for (const float v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) appendKey(key, v);
    for (const float v : {x0, y0, x1, y1}) appendKey(key, v);
    for (const int v : {ix0, iy0, ix1, iy1}) appendKey(key, v);

    SurfaceCache& cache = transformedCache();
    bool solidCopy = false;
    cairo_surface_t* copy = cache.find(key, &solidCopy);
    if (!copy) {
        // Drawn once so far, or twice and whole: it may be moving (an animation holds a pose
        // for a frame or two as it turns back), so not worth a copy yet. Clipped, it takes the
        // copy at once, since drawn through a clip cairo may resample it a little differently.
        // On a frame of more pixels a point, where copies are bigger by the square, sightings
        // count in frames in a row: a looping animation comes back to a placement now and then,
        // and a copy for each of those would push out the copies that stay put.
        Sighting& s = seen_[key];
        s.count = s.frame + 1 >= frames_ || scale() <= 1 ? s.count + 1 : 1;
        s.frame = frames_;
        if (s.count < (clip() ? 2 : 3)) {
            if (seen_.size() > 4096) seen_.clear();
            paintThrough(cr(), surface, x0, y0, x1, y1, whole, m, opacity, op, clip());
            return;
        }
        seen_.erase(key);
        copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ix1 - ix0, iy1 - iy0);
        if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(copy);
            paintThrough(cr(), surface, x0, y0, x1, y1, whole, m, opacity, op, clip());
            return;
        }
        cairo_t* cr = cairo_create(copy);
        paintThrough(cr, surface, x0, y0, x1, y1, whole, AffineTransform::translation(-ix0, -iy0).after(m), 255,
                     CAIRO_OPERATOR_OVER);
        cairo_destroy(cr);
        cairo_surface_flush(copy);
        solidCopy = opaque(copy);
        cache.put(key, owner, copy, solidCopy);
    }
    // An opaque copy drawn over at full strength simply replaces what is under it.
    const bool replaces = op == CAIRO_OPERATOR_OVER && opacity == 255 && solidCopy;
    blitCopy(cr(), copy, ix0, iy0, {float(ix0), float(iy0), float(ix1 - ix0), float(iy1 - iy0)},
             replaces ? CAIRO_OPERATOR_SOURCE : op, opacity, clip());
}

void Renderer::drawStamp(const Texture& tex, const AffineTransform& nodeToWorld, uint8_t opacity, Color3B tint,
                         BlendFunc blend) {
    if (noting() && !preparingStamps_)
        return note(pictureCommand(DrawCommand::Kind::stamp, tex, {}, nodeToWorld, opacity, tint, blend),
                    Rect(0, 0, float(tex.width()), float(tex.height())));
    paintStamp(tex, nodeToWorld, opacity, tint, blend);
}

void Renderer::paintStamp(const Texture& tex, const AffineTransform& nodeToWorld, uint8_t opacity, Color3B tint,
                          BlendFunc blend) {
    if (tex.surface() == target() || opacity == 0 || tex.width() <= 0 || tex.height() <= 0) return;
    const Color3B q = quantisedTint(tint);
    cairo_surface_t* surface = tex.tinted(q);
    if (!surface) return;
    const float tw = float(tex.width()), th = float(tex.height());
    AffineTransform m = worldToDevice().after(nodeToWorld).after(pictureToNode(Rect(0, 0, tw, th)));
    const float det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return;
    const bool farAway = std::fabs(m.tx) > 1e7f || std::fabs(m.ty) > 1e7f;  // parked: nothing to see
    if (farAway && !preparingStamps_) return;

    // The copy is made for the place's fraction only; the whole pixels are where it is blitted.
    constexpr float kStampSteps = 2;
    // Rounded to the nearest step; a fraction that rounds up to a whole pixel is that pixel.
    const float sx = std::round(m.tx * kStampSteps), sy = std::round(m.ty * kStampSteps);
    const float wx = std::floor(sx / kStampSteps), wy = std::floor(sy / kStampSteps);
    const int qx = int(sx - wx * kStampSteps), qy = int(sy - wy * kStampSteps);
    // Erasing reads only the source's alpha: those copies keep just that, a quarter the memory.
    const cairo_operator_t op = toCairoOperator(blend);
    const bool alphaOnly = op == CAIRO_OPERATOR_DEST_OUT;
    int ox = 0, oy = 0;
    StampCopyPlan plan;
    std::string key;
    auto placeAt = [&](int fx, int fy) {
        m.tx = float(fx) / kStampSteps;
        m.ty = float(fy) / kStampSteps;
        float bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
        for (const Vec2 c : {Vec2{0, 0}, Vec2{tw, 0}, Vec2{0, th}, Vec2{tw, th}}) {
            const float dx = m.a * c.x + m.c * c.y + m.tx, dy = m.b * c.x + m.d * c.y + m.ty;
            bx0 = std::min(bx0, dx), bx1 = std::max(bx1, dx), by0 = std::min(by0, dy), by1 = std::max(by1, dy);
        }
        ox = wholePixel(std::floor(bx0)) - 1, oy = wholePixel(std::floor(by0)) - 1;
        plan = {AffineTransform::translation(-float(ox), -float(oy)).after(m), wholePixel(std::ceil(bx1)) + 1 - ox,
                wholePixel(std::ceil(by1)) + 1 - oy, alphaOnly};
        key = alphaOnly ? "stamp-a" : "stamp";
        for (const uint64_t v : {tex.id(), tex.version()}) appendKey(key, v);
        appendKey(key, q);
        for (const float v : {m.a, m.b, m.c, m.d}) appendKey(key, v);
        for (const int v : {fx, fy}) appendKey(key, v);
        return plan.width > 0 && plan.height > 0 && plan.width <= 4096 && plan.height <= 4096;
    };
    SurfaceCache& cache = stampCache();
    if (preparingStamps_) {
        // Every half-pixel place of this turn, made on the worker.
        for (int fy = 0; fy < int(kStampSteps); ++fy)
            for (int fx = 0; fx < int(kStampSteps); ++fx)
                if (placeAt(fx, fy) && !cache.find(key)) prepareStampCopy(key, tex.id(), tex.version(), surface, plan);
        return;
    }
    if (!placeAt(qx, qy)) return;
    const double px = double(wx) + ox, py = double(wy) + oy;
    if (px >= pixelWidth() || py >= pixelHeight() || px + plan.width <= 0 || py + plan.height <= 0) return;  // outside the target

    cairo_surface_t* copy = cache.find(key);
    if (!copy) {
        copy = takePreparedStampCopy(key);
        if (!copy) copy = makeStampCopy(surface, plan);
        if (!copy) {
            // Only cairo can make this one.
            cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, plan.width, plan.height);
            if (cairo_surface_status(full) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(full);
                return;
            }
            cairo_t* cr = cairo_create(full);
            paintThrough(cr, surface, 0, 0, tw, th, true, plan.toCopy, 255, CAIRO_OPERATOR_OVER);
            cairo_destroy(cr);
            cairo_surface_flush(full);
            copy = cropToInk(full, alphaOnly);
        }
        copy = cache.put(key, tex.id(), copy, false);
    }
    // The copy holds only its inked part; its device offset says where that lies.
    double dx = 0, dy = 0;
    cairo_surface_get_device_offset(copy, &dx, &dy);
    const int cw = cairo_image_surface_get_width(copy), ch = cairo_image_surface_get_height(copy);
    blitCopy(cr(), copy, px, py, {float(px - dx), float(py - dy), float(cw), float(ch)}, op, opacity, clip());
}

void Renderer::fillRect(Rect r, const AffineTransform& nodeToWorld, Color4B color, uint8_t opacity,
                        BlendFunc blend) {
    if (preparingStamps_) return;
    if (noting()) {
        if (color.a == 0 || !(r.size.width > 0) || !(r.size.height > 0)) return;
        DrawCommand c;
        c.kind = DrawCommand::Kind::fill;
        c.src = r;
        c.nodeToWorld = nodeToWorld;
        c.color = color;
        c.opacity = opacity;
        c.blend = blend;
        return note(std::move(c), r);
    }
    paintFill(r, nodeToWorld, color, opacity, blend);
}

void Renderer::paintFill(Rect r, const AffineTransform& nodeToWorld, Color4B color, uint8_t opacity,
                         BlendFunc blend) {
    const double alpha = color.a / 255.0 * opacity / 255.0;
    if (alpha <= 0 || !(r.size.width > 0) || !(r.size.height > 0)) return;
    const AffineTransform m = worldToDevice().after(nodeToWorld);
    const float det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return;
    cairo_t* cr = this->cr();
    const cairo_matrix_t cm = toCairo(m);
    eachClip(cr, clip(), [&] {
        cairo_save(cr);
        cairo_set_matrix(cr, &cm);
        cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, alpha);
        cairo_set_operator(cr, toCairoOperator(blend));
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

void Renderer::flush() { cairo_surface_flush(target()); }

Image Renderer::readPixels() {
    flush();
    return Image::fromSurface(target());
}

}  // namespace engine
