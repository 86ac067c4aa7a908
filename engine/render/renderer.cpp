#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/layer.h"
#include "engine/render/affine_blit.h"
#include "engine/render/renderer_paint.h"
#include "engine/render/surface_cache.h"

namespace engine {

using namespace renderer_detail;

namespace {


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
    ownFrame_ = true;
    // Copies in frame pixels grow with the pixels a point: at the bounds made for one, a sharp
    // screen's background alone would push out every other copy, each frame.
    const double area = std::min(16.0, double(scale) * scale);
    if (area > 1) {
        transformedCache().reserveBytes(size_t(area * double(size_t(16) << 20)));
        stampCache().reserveBytes(size_t(area * double(size_t(32) << 20)));
    }
}

Renderer::Renderer(cairo_surface_t* target, bool clear) {
    installLayerColorDrawing();
    push(cairo_surface_reference(target), 1.f, true);
    if (clear) clearedTo_ = Color4B{};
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
    if (targets_.size() == 1) shownKnown_ = false, drawnUnknown_ = true, clearedTo_.reset();
    return cr();
}

std::optional<PixelBox> Renderer::takeDrawn() {
    const std::optional<PixelBox> out = drawnUnknown_ ? std::nullopt : std::optional<PixelBox>(drawn_);
    drawn_ = {};
    drawnUnknown_ = false;
    return out;
}

void Renderer::drew(const AffineTransform& nodeToWorld, Rect r) {
    if (targets_.size() != 1) return;
    if (const std::optional<PixelBox> b = reach(nodeToWorld, r)) drawn_ = drawn_.unite(*b), inked_ = inked_.unite(*b);
}

void Renderer::clear(Color4B c) {
    if (noting()) {
        // Whatever was noted so far is covered.
        frameColor_ = c;
        noted_.clear();
        return;
    }
    if (targets_.size() == 1) {
        // Cleared to the same colour again, only what was drawn since changes.
        const bool again = clearedTo_ && *clearedTo_ == c;
        drawn_ = again ? drawn_.unite(inked_) : PixelBox{0, 0, pixelWidth(), pixelHeight()};
        inked_ = {};
        clearedTo_ = c;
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

std::optional<PixelBox> Renderer::reach(const AffineTransform& nodeToWorld, Rect r) const {
    const AffineTransform m = worldToDevice().after(nodeToWorld);
    const Rect b = m.apply(r);
    // Antialiased edges reach a pixel past the exact outline, bilinear sampling half a picture
    // pixel: more than one target pixel when the picture is scaled up.
    const double reach = std::ceil(1 + 0.5 * std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d)));
    if (!std::isfinite(reach)) return std::nullopt;
    auto pixel = [reach](float v, bool up) {
        const double p = up ? std::ceil(double(v)) + reach : std::floor(double(v)) - reach;
        return int(std::clamp(p, -1e9, 1e9));
    };
    if (!std::isfinite(b.getMinX()) || !std::isfinite(b.getMinY()) || !std::isfinite(b.getMaxX()) ||
        !std::isfinite(b.getMaxY()))
        return std::nullopt;  // drawing it would do nothing
    return PixelBox{pixel(b.getMinX(), false), pixel(b.getMinY(), false), pixel(b.getMaxX(), true),
                    pixel(b.getMaxY(), true)}
        .intersect({0, 0, pixelWidth(), pixelHeight()});
}

void Renderer::note(DrawCommand c, Rect r) {
    if (c.opacity == 0) return;
    const std::optional<PixelBox> box = reach(c.nodeToWorld, r);
    if (!box || box->empty()) return;
    c.box = *box;
    const AffineTransform m = worldToDevice().after(c.nodeToWorld);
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
    drew(m, Rect(0, 0, src.size.width, src.size.height));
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
    // A tinted picture is blitted as it is (below): there is no copy of it to make ahead.
    if (preparingCopies_ && !(q == Color3B{})) return;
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
        const bool plain = q == Color3B{};
        drawPrepared(tex.tinted(q), src, nodeToWorld, opacity, blend, key, tex.id(), plain && tex.opaque(),
                     plain && whole && tex.oneColour());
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
    drew(nodeToWorld, Rect(0, 0, src.size.width, src.size.height));
    drawPrepared(surface, src, nodeToWorld, opacity, blend, {}, 0);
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
    drew(nodeToWorld, r);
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
