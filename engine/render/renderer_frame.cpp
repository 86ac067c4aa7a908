// The screen frame: calls noted between beginFrame and endFrame, compared with those the frame
// shows, and drawn again only where they differ.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/renderer.h"
#include "engine/render/veil_blend.h"

namespace engine {

namespace {

// A call kept to compare with the next frame's: by id and version only, so its pictures may go.
void forgetPixels(DrawCommand& c) {
    c.texture = nullptr;
    c.keep.reset();
    c.surface.reset();
}

bool wholeOnly(const std::vector<PixelBox>& boxes, PixelBox whole) { return boxes.size() == 1 && boxes[0] == whole; }

// The pixels of boxes that do not overlap.
int64_t areaOf(const std::vector<PixelBox>& boxes) {
    int64_t a = 0;
    for (const PixelBox& b : boxes) a += b.area();
    return a;
}

// Copies the boxes of `from` into `to`, two ARGB32 surfaces of one size.
void copyBoxes(cairo_surface_t* from, cairo_surface_t* to, const std::vector<PixelBox>& boxes) {
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    const unsigned char* in = cairo_image_surface_get_data(from);
    unsigned char* out = cairo_image_surface_get_data(to);
    const int istride = cairo_image_surface_get_stride(from), ostride = cairo_image_surface_get_stride(to);
    for (const PixelBox& b : boxes)
        for (int y = b.y0; y < b.y1; ++y)
            std::memcpy(out + size_t(y) * ostride + size_t(b.x0) * 4, in + size_t(y) * istride + size_t(b.x0) * 4,
                        size_t(b.x1 - b.x0) * 4);
    cairo_surface_mark_dirty(to);
}

}  // namespace

void Renderer::beginFrame() {
    framing_ = true;
    coverBudget_ = kCoverBudget;
    noted_.clear();
    frameColor_ = {};
}

void Renderer::endFrame() {
    framing_ = false;
    damage_.clear();
    ++endedFrames_;
    if (missedPictures_) {
        // Not shown: the frame keeps the picture it has. The frame that shows the new one
        // will find the copies of its big pictures made, where they stay put meanwhile.
        preparingCopies_ = true;
        copiesPass();
        preparingCopies_ = false;
        noted_.clear();
        return;
    }
    ahead_.forgetOlder(endedFrames_, 8);  // so no frame waits for long
    if (!waitForPictures_ && ahead_.anyEarly()) {
        // The first frame shown after those waits for the copies they asked for as it would for
        // its pictures (the worker has them done in a frame's idle time or two); a picture
        // that moved meanwhile has no copy to wait for.
        preparingCopies_ = checkingCopies_ = true;
        copiesPending_ = false;
        copiesPass();
        preparingCopies_ = checkingCopies_ = false;
        if (copiesPending_) {
            noted_.clear();
            return;
        }
    }
    const PixelBox whole{0, 0, pixelWidth(), pixelHeight()};
    if (!shownKnown_ || !(frameColor_ == shownColor_)) damage_ = {whole};
    else damage_ = damageRects(changedBoxes(shown_, noted_, whole, inPlace()), whole);
    if (!damage_.empty()) {
        ++frames_;
        // Exact stays exact only where the drawing is drawn whole or stays as exact as it was.
        const bool kept = wholeOnly(damage_, whole) || shownExact_;
        const size_t overlay = overlayStart();
        // Under an opaque veil over all of the damage nothing under it shows: the kept pixels are
        // brought up to date in the next frame instead (a fade's scenes change under it, and
        // drawing the new one is then a frame's work of its own).
        PixelBox extent;
        for (const PixelBox& b : damage_) extent = extent.unite(b);
        uint32_t veil = 0;
        const bool hidden = overlay > 0 && solidVeil(noted_[overlay], extent, &veil) && veil >> 24 == 255;
        // Nor are the calls under an opaque picture of the overlay over two thirds of it or more
        // (a new room coming in) drawn apart: the frame is drawn as any frame whose calls hide
        // others, those only where they still show. Only on a frame of more pixels a point, where
        // drawing them is what makes such a frame long; at one a point they are drawn as before,
        // and their copies made when they were.
        const auto coversMost = [&](const DrawCommand& c) {
            return 3 * c.cover.intersect(extent).area() >= 2 * extent.area();
        };
        const bool covered = overlay > 0 && !hidden && scale() > 1 &&
                             std::any_of(noted_.begin() + overlay, noted_.end(), coversMost);
        if (overlay > 0 && !covered && (hidden || drawUnder(overlay))) {
            const bool exact = redraw(std::span<const DrawCommand>(noted_).subspan(overlay), damage_, under_.surface);
            shownExact_ = kept && exact && (hidden || under_.exact);
        } else if (overlay == 0 && wholeOnly(damage_, whole) && under_.known && under_.exact &&
                   under_.color == frameColor_ && changedBoxes(under_.shown, noted_, whole, inPlace()).empty()) {
            // The overlay went and left the calls under it as they were: their pixels are kept.
            if (ownFrame_) {
                std::swap(targets_.front().surface, under_.surface);
                std::swap(targets_.front().cr, under_.cr);
            } else {
                copyBoxes(under_.surface, frame(), {whole});
            }
            shownExact_ = true;
            dropUnder();
        } else {
            if (overlay == 0 || covered) dropUnder();
            shownExact_ = redraw(noted_, damage_, nullptr) && kept;
        }
    }
    // What was drawn is compared by id and version from now on: the pictures may go (ids are
    // never used again), so a scene left behind does not stay in memory until the next frame.
    for (DrawCommand& c : noted_) forgetPixels(c);
    shown_.swap(noted_);
    noted_.clear();
    shownColor_ = frameColor_;
    shownKnown_ = true;
}

std::optional<AffineTransform> Renderer::inPlace() const {
    // Only on a frame of more pixels a point, where a canvas drawn whole is what makes such a
    // frame long; at one a point it is drawn as before, every call in it whole.
    if (scale() <= 1) return std::nullopt;
    return worldToDevice();
}

void Renderer::copiesPass() {
    for (const DrawCommand& c : noted_)
        if (c.kind == DrawCommand::Kind::picture) paint(c);
}

size_t Renderer::overlayStart() const {
    const int64_t most = int64_t(pixelWidth()) * pixelHeight() / 2;
    const std::optional<AffineTransform> toDevice = inPlace();
    for (size_t i = 1; i < noted_.size(); ++i) {
        const DrawCommand& c = noted_[i];
        if (c.box.area() < most) continue;
        // A canvas drawn on in a few places is shown as it was but there; one changed over half
        // the frame is as new.
        const bool shownBefore = std::any_of(shown_.begin(), shown_.end(), [&](const DrawCommand& o) {
            if (o.sameDrawing(c)) return true;
            const std::optional<PixelBox> part = toDevice ? changedInPlace(o, c, *toDevice) : std::nullopt;
            return part && part->area() < most;
        });
        if (!shownBefore) return i;
    }
    return 0;
}

bool Renderer::drawUnder(size_t end) {
    const int w = pixelWidth(), h = pixelHeight();
    if (!under_.surface) {
        under_.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(under_.surface) != CAIRO_STATUS_SUCCESS) {
            dropUnder();
            return false;
        }
        under_.cr = cairo_create(under_.surface);
        under_.known = false;
    }
    const std::span<const DrawCommand> calls(noted_.data(), end);
    const PixelBox whole{0, 0, w, h};
    std::vector<PixelBox> damage;
    if (!under_.known || !(under_.color == frameColor_)) damage = {whole};
    else damage = damageRects(changedBoxes(under_.shown, calls, whole, inPlace()), whole);
    bool kept = wholeOnly(damage, whole) || under_.exact;
    // On a frame of more pixels a point, an overlay coming over a frame that already shows most
    // of what lies under it (a glow over the party) starts from the frame's pixels, as exact as
    // they are, rather than drawing all of those again.
    if (scale() > 1 && 2 * areaOf(damage) > whole.area() && shownKnown_ && shownColor_ == frameColor_) {
        std::vector<PixelBox> fromFrame = damageRects(changedBoxes(shown_, calls, whole, inPlace()), whole);
        if (2 * areaOf(fromFrame) < areaOf(damage)) {
            copyBoxes(frame(), under_.surface, {whole});
            damage.swap(fromFrame);
            kept = wholeOnly(damage, whole) || shownExact_;
            under_.exact = kept;
        }
    }
    if (!damage.empty()) {
        // Drawn as the frame would be: the calls see the same target size and clips.
        std::swap(targets_.front().surface, under_.surface);
        std::swap(targets_.front().cr, under_.cr);
        const bool exact = redraw(calls, damage, nullptr);
        std::swap(targets_.front().surface, under_.surface);
        std::swap(targets_.front().cr, under_.cr);
        cairo_surface_flush(under_.surface);
        under_.exact = exact && kept;
    }
    under_.shown.assign(calls.begin(), calls.end());
    for (DrawCommand& c : under_.shown) forgetPixels(c);
    under_.color = frameColor_;
    under_.known = true;
    return true;
}

void Renderer::dropUnder() {
    if (under_.cr) cairo_destroy(under_.cr);
    if (under_.surface) cairo_surface_destroy(under_.surface);
    under_ = {};
}

bool Renderer::redraw(std::span<const DrawCommand> calls, const std::vector<PixelBox>& damage, cairo_surface_t* base) {
    cairo_t* cr = targets_.front().cr;
    PixelBox extent;
    for (const PixelBox& b : damage) extent = extent.unite(b);
    // Where an opaque picture covers whole tiles, what lies under it there is not drawn, nor is
    // the frame's colour.
    const HiddenTiles hidden(calls, damage, {0, 0, pixelWidth(), pixelHeight()});
    const std::vector<PixelBox> uncovered = hidden.any() ? hidden.uncovered() : std::vector<PixelBox>{};
    const std::vector<PixelBox>& filled = hidden.any() ? uncovered : damage;
    // Kept pixels under a first call that veils all of the damage in one colour are copied and
    // veiled in one pass.
    uint32_t veil = 0;
    const bool veiled = base && !calls.empty() && solidVeil(calls[0], extent, &veil) &&
                        blendVeil(targets_.front().surface, base, veil, filled);
    if (!veiled) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_reset_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        if (base) {
            cairo_set_source_surface(cr, base, 0, 0);
        } else {
            const Color4B c = frameColor_;
            cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
        }
        for (const PixelBox& b : filled) cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // Each call once. One that lies wholly in the damage is drawn as it is (it touches nothing
    // else); the others are clipped to the part of the damage they meet.
    bool exact = true;
    for (size_t i = veiled ? 1 : 0; i < calls.size(); ++i) {
        const DrawCommand& d = calls[i];
        if (!d.box.meets(extent)) continue;
        clips_.clear();
        int64_t inside = 0;
        for (const PixelBox& b : damage)
            if (const PixelBox part = b.intersect(d.box); !part.empty()) {
                clips_.push_back(part);
                inside += part.area();
            }
        if (clips_.empty()) continue;
        if (hidden.any() && hidden.hidden(i, d.box, shows_)) {
            if (shows_.empty()) continue;  // hidden wherever it is drawn again
            // Cut further to what shows, unless that would clip a call that the damage holds
            // whole and whose drawing clipped may differ in the last bit (cairo's resampling).
            if (inside != d.box.area() || clipsExactly(d)) {
                clips_.swap(shows_);
                inside = areaOf(clips_);
            }
        }
        if (inside == d.box.area()) {
            paint(d);
            continue;
        }
        exact = exact && clipsExactly(d);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        for (const PixelBox& b : clips_) cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        cairo_clip(cr);
        clipping_ = true;
        paint(d);
        clipping_ = false;
        cairo_restore(cr);
    }
    clips_.clear();
    return exact;
}

bool Renderer::solidVeil(const DrawCommand& c, PixelBox extent, uint32_t* pixel) const {
    if (c.kind != DrawCommand::Kind::fill || toCairoOperator(c.blend) != CAIRO_OPERATOR_OVER) return false;
    const AffineTransform m = worldToDevice().after(c.nodeToWorld);
    if (m.b != 0 || m.c != 0) return false;
    // Edges this close to a pixel's land on it in cairo's fixed point: every pixel of the
    // extent is then wholly covered.
    constexpr float kEdge = 1.f / 1024;
    const Rect b = m.apply(c.src);
    if (!(b.getMinX() <= float(extent.x0) + kEdge && b.getMaxX() >= float(extent.x1) - kEdge &&
          b.getMinY() <= float(extent.y0) + kEdge && b.getMaxY() >= float(extent.y1) - kEdge))
        return false;
    *pixel = veilPixel({c.color.r, c.color.g, c.color.b}, c.color.a / 255.0 * c.opacity / 255.0);
    return true;
}

}  // namespace engine
