// Drawing prepared copies (pictures kept drawn at the target's scale) and stamps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/render/affine_blit.h"
#include "engine/render/copies_ahead.h"
#include "engine/render/erase_blit.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_paint.h"
#include "engine/render/stamp_copies.h"
#include "engine/render/surface_cache.h"

namespace engine {

using namespace renderer_detail;

namespace {

// Fills the current path, at `opacity` through a clip to it (a fill has no alpha of its own).
void fillPath(cairo_t* cr, uint8_t opacity) {
    if (opacity == 255) {
        cairo_fill(cr);
    } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, opacity / 255.0);
    }
}

// Whether `m` (picture pixels -> target pixels) scales only the height and puts the picture's
// columns on whole target columns: our blit's cheapest resampling.
bool onWholeColumns(const AffineTransform& m) { return m.b == 0 && m.c == 0 && m.a == 1 && integral(m.tx); }

// Paints `src` of `surface` through `m` (picture pixels -> target pixels) onto `cr`.
void paintThrough(cairo_t* cr, cairo_surface_t* surface, float x0, float y0, float x1, float y1, bool whole,
                  const AffineTransform& map, uint8_t opacity, cairo_operator_t op,
                  const std::vector<PixelBox>* clip = nullptr, bool oneColour = false) {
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
        blitClipped(cairo_get_target(cr), surface, m, opacity, op, {}, clip, turned ? BlitEdge::clear : BlitEdge::cut,
                    oneColour))
        return;
    // Laid on whole pixels, the same holds where pixman has no vector path.
    if (whole && aligned && blitBeatsUprightScaling() && op != CAIRO_OPERATOR_SOURCE &&
        blitClipped(cairo_get_target(cr), surface, AffineTransform::translation(std::round(m.tx), std::round(m.ty)),
                    opacity, op, {}, clip, BlitEdge::cut, oneColour))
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
            fillPath(cr, opacity);
            cairo_restore(cr);
        });
    }
    cairo_pattern_destroy(pat);
    cairo_restore(cr);
}

// The rows of a prepared copy that are not all opaque, kept on it when they are few: a scene's
// background is opaque but for a seam, and blitted over at full strength its opaque rows are
// simply copied (over an opaque pixel gives that pixel), at a fraction of blending them.
struct ClearRows {
    std::vector<std::pair<int, int>> bands;  // [y0, y1), in order
};
const cairo_user_data_key_t kClearRows{};

// Fills `bands` with the bands of rows of `s` holding a pixel not fully opaque; false, the
// look stopped, once they are more than a few (an eighth of the rows, or 16 bands).
bool rowsNotOpaque(cairo_surface_t* s, std::vector<std::pair<int, int>>& bands) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    constexpr size_t kMostBands = 16;
    int rows = 0;
    for (int y = 0; y < h; ++y) {
        // A row's pixels and-ed together, which vectorises, rather than stopping at the first.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        uint32_t all = ~0u;
        for (int x = 0; x < w; ++x) all &= row[x];
        if ((all >> 24) == 255) continue;
        if (8 * ++rows > h) return false;
        if (!bands.empty() && bands.back().second == y) ++bands.back().second;
        else bands.emplace_back(y, y + 1);
        if (bands.size() > kMostBands) return false;
    }
    return true;
}

void keepClearRows(cairo_surface_t* copy, std::vector<std::pair<int, int>> bands) {
    auto* kept = new ClearRows{std::move(bands)};
    if (cairo_surface_set_user_data(copy, &kClearRows, kept, [](void* p) { delete static_cast<ClearRows*>(p); }) !=
        CAIRO_STATUS_SUCCESS)
        delete kept;
}

const ClearRows* clearRows(cairo_surface_t* copy) {
    return static_cast<const ClearRows*>(cairo_surface_get_user_data(copy, &kClearRows));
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
    fillPath(cr, opacity);
    cairo_restore(cr);
}

// blitCopy over at full strength of a copy whose rows `rows` names: its opaque rows replace
// what is under them, the others are blended.
void blitCopyByRows(cairo_t* cr, cairo_surface_t* copy, Rect r, const ClearRows& rows,
                    const std::vector<PixelBox>* clip) {
    const int x0 = int(r.origin.x), y0 = int(r.origin.y), h = cairo_image_surface_get_height(copy);
    const PixelBox all{x0, y0, x0 + cairo_image_surface_get_width(copy), y0 + h};
    std::vector<PixelBox> boxes;
    const auto band = [&](int from, int to, cairo_operator_t op) {
        if (from >= to) return;
        const PixelBox rowsBox{all.x0, y0 + from, all.x1, y0 + to};
        boxes.clear();
        if (!clip) boxes.push_back(rowsBox);
        else
            for (const PixelBox& b : *clip)
                if (const PixelBox part = b.intersect(rowsBox); !part.empty()) boxes.push_back(part);
        if (boxes.empty()) return;
        // Our blit keeps to the boxes, cairo to its clip.
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, rowsBox.x0, rowsBox.y0, rowsBox.x1 - rowsBox.x0, to - from);
        cairo_clip(cr);
        blitCopy(cr, copy, x0, y0, r, op, 255, &boxes);
        cairo_restore(cr);
    };
    int y = 0;
    for (const auto& [from, to] : rows.bands) {
        band(y, from, CAIRO_OPERATOR_SOURCE);
        band(from, to, CAIRO_OPERATOR_OVER);
        y = to;
    }
    band(y, h, CAIRO_OPERATOR_SOURCE);
}

// Sub-pixel places closer than this draw the same: cairo's bilinear weights have 7 bits.
constexpr float kPlaceSteps = 128;

}  // namespace

cairo_surface_t* makePreparedCopy(cairo_surface_t* surface, const CopyPlan& plan, bool* opaqueCopy) {
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, plan.width, plan.height);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_t* cr = cairo_create(copy);
    paintThrough(cr, surface, plan.x0, plan.y0, plan.x1, plan.y1, plan.whole, plan.toCopy, 255, CAIRO_OPERATOR_OVER);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    std::vector<std::pair<int, int>> bands;
    const bool few = rowsNotOpaque(copy, bands);
    *opaqueCopy = few && bands.empty();
    if (few && !bands.empty()) keepClearRows(copy, std::move(bands));
    return copy;
}

void Renderer::drawPrepared(cairo_surface_t* surface, Rect src, const AffineTransform& nodeToWorld,
                            uint8_t opacity, BlendFunc blend, const std::string& sourceKey, uint64_t owner,
                            bool solid, bool flat) {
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
    // So is a big picture of one colour laid upright where our blit scales it (a shade over the
    // room): blending its copy costs as much as resampling it, and making the copy both at once.
    const bool blendsAlike = flat && whole && big && m.b == 0 && m.c == 0 && blitBeatsUprightScaling();
    if (aligned || sourceKey.empty() || (whole && big && onWholeColumns(m)) || blendsAlike) {
        if (preparingCopies_) return;
        // An opaque picture laid on whole pixels at full strength is simply copied.
        const bool copies = aligned && solid && op == CAIRO_OPERATOR_OVER && opacity == 255;
        paintThrough(cr(), surface, x0, y0, x1, y1, whole, m, opacity, copies ? CAIRO_OPERATOR_SOURCE : op, clip(),
                     flat && whole);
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

    const CopyPlan plan{x0, y0, x1, y1, whole, AffineTransform::translation(-ix0, -iy0).after(m), ix1 - ix0, iy1 - iy0};
    SurfaceCache& cache = transformedCache();
    bool solidCopy = false;
    cairo_surface_t* copy = cache.find(key, &solidCopy);
    if (preparingCopies_) {
        // Only an opaque picture laid upright over all of the target at full strength, a scene's
        // background: its copy gives exactly the pixels drawing it through gives (no edge of it
        // shows), so a frame may take it whenever it is made.
        const bool background = solid && whole && opacity == 255 && op == CAIRO_OPERATOR_OVER && m.b == 0 &&
                                m.c == 0 && bx0 <= 0 && by0 <= 0 && bx1 >= float(pixelWidth()) &&
                                by1 >= float(pixelHeight());
        if (checkingCopies_) copiesPending_ = copiesPending_ || (!copy && ahead_.stillMaking(key));
        else if (!copy && background) ahead_.prepare(key, sourceKey, surface, plan, endedFrames_, true);
        return;
    }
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
        // A big one seen again, so staying put, is made on the worker for the next sighting.
        // Where our blit resamples the whole picture, drawn clipped it gives the pixels its copy
        // would, so a clipped sighting waits its turn like any other.
        const bool due = s.count >= (clip() && !(whole && blitBeatsUprightScaling()) ? 2 : 3);
        copy = ahead_.take(key, due, &solidCopy);
        if (!copy && !due) {
            if (seen_.size() > 4096) seen_.clear();
            if (big && s.count >= 2) ahead_.prepare(key, sourceKey, surface, plan, endedFrames_, false);
            paintThrough(cr(), surface, x0, y0, x1, y1, whole, m, opacity, op, clip());
            return;
        }
        seen_.erase(key);
        if (!copy) copy = makePreparedCopy(surface, plan, &solidCopy);
        if (!copy) {
            paintThrough(cr(), surface, x0, y0, x1, y1, whole, m, opacity, op, clip());
            return;
        }
        cache.put(key, owner, copy, solidCopy);
    }
    // An opaque copy drawn over at full strength simply replaces what is under it.
    const bool replaces = op == CAIRO_OPERATOR_OVER && opacity == 255 && solidCopy;
    const Rect at{float(ix0), float(iy0), float(ix1 - ix0), float(iy1 - iy0)};
    if (const ClearRows* rows = clearRows(copy); rows && op == CAIRO_OPERATOR_OVER && opacity == 255)
        return blitCopyByRows(cr(), copy, at, *rows, clip());
    blitCopy(cr(), copy, ix0, iy0, at, replaces ? CAIRO_OPERATOR_SOURCE : op, opacity, clip());
}

void Renderer::drawStamp(const Texture& tex, const AffineTransform& nodeToWorld, uint8_t opacity, Color3B tint,
                         BlendFunc blend) {
    if (noting() && !preparingStamps_)
        return note(pictureCommand(DrawCommand::Kind::stamp, tex, {}, nodeToWorld, opacity, tint, blend),
                    Rect(0, 0, float(tex.width()), float(tex.height())));
    if (!preparingStamps_) drew(nodeToWorld, Rect(0, 0, float(tex.width()), float(tex.height())));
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


}  // namespace engine
