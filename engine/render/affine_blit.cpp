#include "engine/render/affine_blit.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/render/affine_blit_cells.h"
#include "engine/render/affine_blit_rows.h"
#include "engine/render/veil_blend.h"

namespace engine {

using namespace blit;

namespace {

BlitPath bestPath() {
#if defined(CAKE_BLIT_WIDE)
    if (hasAvx2()) return BlitPath::wide;
#endif
#if defined(CAKE_BLIT_VECTOR)
    return BlitPath::vector;
#else
    return BlitPath::plain;
#endif
}

BlitPath gPath = bestPath();

RowFunction rowFunction(bool add, bool tinted, bool faded) {
    switch (gPath) {
#if defined(CAKE_BLIT_WIDE)
    case BlitPath::wide: return wideRow(add, tinted, faded);
#endif
#if defined(CAKE_BLIT_VECTOR)
    case BlitPath::vector: return vectorRow(add, tinted, faded);
#endif
    default: return plainRow(add, tinted, faded);
    }
}

// The X interval (pixel centres) where c + k * X lies strictly inside (lo, hi); false if none.
bool inside(double c, double k, double lo, double hi, double& from, double& to) {
    if (std::fabs(k) < 1e-12) {
        if (c <= lo || c >= hi) return false;
        return true;  // every X
    }
    double a = (lo - c) / k, b = (hi - c) / k;
    if (a > b) std::swap(a, b);
    from = std::max(from, a);
    to = std::min(to, b);
    return from < to;
}

// How much of pixel [p, p + 1) lies inside [lo, hi], 0..255.
int coverage(int p, double lo, double hi) {
    const double c = std::clamp(std::min(double(p) + 1, hi) - std::max(double(p), lo), 0.0, 1.0);
    return int(c * 255 + 0.5);
}

// `t` texels in 16.16 fixed point, rounded, wrapping like the stepping (|t| < 2^23 texels).
inline uint32_t fixed(double t) {
    constexpr double kOffset = 0x1p40;  // keeps the truncation a floor
    return uint32_t(uint64_t(int64_t(t * 65536 + kOffset + 0.5)));
}

// Narrows target pixels [x0, x1) of an upright row, sampled from `u` a step `du` > 0 at a time
// on texel row `v`, to those whose 2 x 2 texels are not all clear, each still sampled where it
// was; false when none is left. Greatly magnified, a picture's clear part (a round fade's hole)
// spans whole rows of the frame, which then need no sampling; the look costs at most half a
// texel read a pixel.
bool narrowToInk(const Source& s, int& x0, int& x1, uint32_t& u, uint32_t v, uint32_t du) {
    const int64_t u0 = int32_t(u), u1 = u0 + int64_t(x1 - 1 - x0) * du;
    if (du > 0x4000 || u0 < -(int64_t(1) << 30) || u1 > (int64_t(1) << 30)) return true;
    const int c0 = int(u0 >> 16), c1 = int(u1 >> 16) + 1;  // the columns the row's blocks reach
    const uint32_t* rows[2];
    int n = 0;
    for (const int at : {int32_t(v) >> 16, (int32_t(v) >> 16) + 1}) {
        if (!s.pad && (at < 0 || at >= s.h)) continue;  // clear beyond the edge
        rows[n++] = reinterpret_cast<const uint32_t*>(s.data + size_t(std::clamp(at, 0, s.h - 1)) * s.stride);
    }
    const int from = s.pad ? std::clamp(c0, 0, s.w - 1) : std::max(c0, 0);
    const int to = s.pad ? std::clamp(c1, 0, s.w - 1) : std::min(c1, s.w - 1);
    int first = INT32_MAX, last = INT32_MIN;
    for (int c = from; c <= to; ++c)
        for (int k = 0; k < n; ++k)
            if (rows[k][c]) {
                first = std::min(first, c);
                last = c;
            }
    // Padded (cut to the outline), the blocks reach at most one column past an edge, which the
    // clamped look above takes as the edge's own.
    if (first > last) return false;
    // Pixel x's block is columns (u(x) >> 16) and the next: it reaches the ink for those in
    // [first - 1, last].
    const auto steps = [&](int64_t to) { return to <= u0 ? int64_t(0) : (to - u0 + du - 1) / du; };
    const int64_t a = steps(int64_t(first - 1) * 65536), b = steps(int64_t(last + 1) * 65536);
    const int nx0 = int(std::min<int64_t>(x0 + a, x1)), nx1 = int(std::min<int64_t>(x0 + b, x1));
    if (nx0 >= nx1) return false;
    u += uint32_t(nx0 - x0) * du;
    x0 = nx0, x1 = nx1;
    return true;
}

// Held while a picture's map of plain cells is looked for or kept.
std::mutex& keepingMaps() {
    static std::mutex m;
    return m;
}

// The map's determinant when both blits take this call (operator, formats, sizes, an
// invertible map), else 0.
double blitDeterminant(cairo_surface_t* dst, cairo_surface_t* src, const AffineTransform& m, cairo_operator_t op) {
    if (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_ADD) return 0;
    if (cairo_image_surface_get_format(dst) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32)
        return 0;
    const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    // Fixed-point stepping holds for pictures up to this size.
    if (sw <= 0 || sh <= 0 || sw > 16384 || sh > 16384 || dw <= 0 || dh <= 0 || dw > 16384 || dh > 16384) return 0;
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    return std::isfinite(det) && std::fabs(det) >= 1e-12 ? det : 0;
}

}  // namespace

BlitPath setBlitPath(BlitPath path) {
    const BlitPath was = gPath;
    gPath = std::min(path, bestPath());
    return was;
}

BlitPath blitPath() { return gPath; }

bool setWideBlit(bool on) {
    const bool was = gPath == BlitPath::wide;
    setBlitPath(on ? BlitPath::wide : BlitPath::vector);
    return was;
}

bool blitAffine(cairo_surface_t* dst, cairo_surface_t* src, const AffineTransform& m, uint8_t opacity,
                cairo_operator_t op, Color3B tint, const PixelBox* clip, BlitEdge edge, bool oneColour) {
    const double det = blitDeterminant(dst, src, m, op);
    if (det == 0) return false;
    const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    const bool upright = m.b == 0 && m.c == 0, cut = edge == BlitEdge::cut;
    if (cut && !upright) return false;
    // Target pixel centre -> picture coordinates.
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    const double itx = -(ia * m.tx + ic * m.ty), ity = -(ib * m.tx + id * m.ty);

    // The box the picture can touch; cut, the picture's own outline in target pixels.
    double bx0 = INFINITY, bx1 = -INFINITY, by0 = INFINITY, by1 = -INFINITY;
    const double reach = cut ? 0 : 1;
    for (const double x : {-reach, sw + reach})
        for (const double y : {-reach, sh + reach}) {
            const double dx = m.a * x + m.c * y + m.tx, dy = m.b * x + m.d * y + m.ty;
            bx0 = std::min(bx0, dx), bx1 = std::max(bx1, dx);
            by0 = std::min(by0, dy), by1 = std::max(by1, dy);
        }
    if (!std::isfinite(bx0) || !std::isfinite(bx1) || !std::isfinite(by0) || !std::isfinite(by1)) return false;
    const PixelBox bounds = clip ? clip->intersect({0, 0, dw, dh}) : PixelBox{0, 0, dw, dh};
    const int row0 = int(std::clamp(std::floor(by0), double(bounds.y0), double(bounds.y1)));
    const int row1 = int(std::clamp(std::ceil(by1), double(bounds.y0), double(bounds.y1)));
    const int col0 = int(std::clamp(std::floor(bx0), -1e8, 1e8)), col1 = int(std::clamp(std::ceil(bx1), -1e8, 1e8));
    if (row0 >= row1 || std::max(col0, bounds.x0) >= std::min(col1, bounds.x1)) return true;
    // A step of a texel's 16384th part or more does not fit the fixed point: too small to see.
    if (std::fabs(ia) > 16384 || std::fabs(ib) > 16384) return true;

    // Turned pictures are mapped for the wide path to take their plain cells whole. The map
    // is kept on the picture as data cairo drops when anything draws on it or flushes it, so
    // while it is there the picture has nothing to flush. Threads may blit one picture at
    // once (stamp copies are made on the worker and on the main thread from one private
    // copy, which nothing draws on), so maps are found and kept one thread at a time.
    Source source{cairo_image_surface_get_data(src), size_t(cairo_image_surface_get_stride(src)), sw, sh, cut};
    {
        const std::lock_guard<std::mutex> lock(keepingMaps());
        const PlainCells* kept = src != dst ? PlainCells::keptOn(src) : nullptr;
        if (!kept) cairo_surface_flush(src);
#if defined(CAKE_BLIT_WIDE)
        if (gPath == BlitPath::wide && !upright && !cut && src != dst) source.cells = kept ? kept : PlainCells::keep(src, source);
#endif
    }
    cairo_surface_flush(dst);
    unsigned char* ddata = cairo_image_surface_get_data(dst);
    const int dstride = cairo_image_surface_get_stride(dst);
    const uint32_t du = fixed(ia), dv = fixed(ib);
    const bool white = tint == Color3B{};
    const RowFunction row = rowFunction(op == CAIRO_OPERATOR_ADD, !white, opacity != 255);
    const RowFunction faded = rowFunction(op == CAIRO_OPERATOR_ADD, !white, true);
    const Factors plain{tint, opacity};
    // Cut from a picture of one colour, every fully covered pixel takes the same colour: the
    // row's own sum, made once on a clear pixel, is laid over the row without sampling.
    const bool flatRows = oneColour && cut && op == CAIRO_OPERATOR_OVER;
    uint32_t flat = 0;
    if (flatRows) row(source, &flat, 0, 1, 0, 0, du, dv, plain);
    // Magnified upright rows skip what is clear; the plain way, the others' reference, samples all.
    const bool narrows = upright && gPath != BlitPath::plain && int32_t(du) > 0;

    // Upright, every row covers the same columns; samples reach the picture while u is in
    // (-0.5, sw + 0.5) and v in (-0.5, sh + 0.5).
    double from = -1e9, to = 1e9;
    const bool columns = !upright || cut || inside(itx, ia, -0.5, sw + 0.5, from, to);
    if (!columns) return true;
    const int ux0 = std::max(0, int(std::floor(from - 0.5))), ux1 = std::min(dw, int(std::ceil(to - 0.5)) + 1);
    // Cut, the outline's end columns and the share of them it covers.
    const int first = col0, last = col1 - 1;
    const int cFirst = cut ? coverage(first, bx0, bx1) : 255, cLast = cut ? coverage(last, bx0, bx1) : 255;

    for (int y = row0; y < row1; ++y) {
        const double yc = y + 0.5;
        int x0, x1;
        const int cy = cut ? coverage(y, by0, by1) : 255;
        if (cut) {
            if (cy == 0) continue;
            x0 = first, x1 = last + 1;
        } else if (upright) {
            const double vc = id * yc + ity;
            if (!(vc > -0.5 && vc < sh + 0.5)) continue;
            x0 = ux0, x1 = ux1;
        } else {
            from = -1e9, to = 1e9;
            if (!inside(ic * yc + itx, ia, -0.5, sw + 0.5, from, to)) continue;
            if (!inside(id * yc + ity, ib, -0.5, sh + 0.5, from, to)) continue;
            x0 = std::max(0, int(std::floor(from - 0.5)));
            x1 = std::min(dw, int(std::ceil(to - 0.5)) + 1);
        }
        if (x0 >= x1) continue;
        // 16.16 fixed point, shifted by half a texel so the integer part is the top-left sample.
        const double xc = x0 + 0.5;
        uint32_t u = fixed(ia * xc + ic * yc + itx) - 0x8000;
        uint32_t v = fixed(ib * xc + id * yc + ity) - 0x8000;
        // A clipped row steps from the same start, so its pixels are the unclipped ones.
        const int skip = std::max(0, bounds.x0 - x0);
        u += uint32_t(skip) * du;
        v += uint32_t(skip) * dv;
        x0 += skip, x1 = std::min(x1, bounds.x1);
        if (x0 >= x1) continue;
        auto* out = reinterpret_cast<uint32_t*>(ddata + size_t(y) * dstride);
        if (!cut) {
            if (!narrows || narrowToInk(source, x0, x1, u, v, du)) row(source, out, x0, x1, u, v, du, dv, plain);
            continue;
        }
        // Cut: the end columns may be covered only in part, and so may the whole row.
        const auto at = [&](int x) { return u + uint32_t(x - x0) * du; };
        const auto end = [&](int x, int cx) {
            const int f = (opacity * cy * cx + 32512) / 65025;
            if (x >= x0 && x < x1 && f > 0) faded(source, out, x, x + 1, at(x), v, du, dv, Factors{tint, f});
        };
        end(first, cFirst);
        if (last > first) end(last, cLast);
        int mid0 = std::max(x0, first + 1), mid1 = std::min(x1, last);
        if (mid0 >= mid1) continue;
        uint32_t um = at(mid0);
        if (cy == 255 && flatRows) overPixelRow(out + mid0, mid1 - mid0, flat);
        else if (narrows && !narrowToInk(source, mid0, mid1, um, v, du)) continue;
        else if (cy == 255) row(source, out, mid0, mid1, um, v, du, dv, plain);
        else faded(source, out, mid0, mid1, um, v, du, dv, Factors{tint, (opacity * cy + 127) / 255});
    }
    cairo_surface_mark_dirty(dst);
    return true;
}

bool blitAffineRuns(cairo_surface_t* dst, cairo_surface_t* src, const AffineTransform& m, uint8_t opacity,
                    cairo_operator_t op, Color3B tint, std::span<const PixelRun> runs, int fromColumn) {
    const double det = blitDeterminant(dst, src, m, op);
    if (det == 0 || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return false;
    const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    const double itx = -(ia * m.tx + ic * m.ty), ity = -(ib * m.tx + id * m.ty);
    if (std::fabs(ia) > 16384 || std::fabs(ib) > 16384 || std::fabs(itx) > 1e6 || std::fabs(ity) > 1e6) return true;
    // Turned, the wide path takes the picture's plain cells whole, as blitAffine does.
    Source source{cairo_image_surface_get_data(src), size_t(cairo_image_surface_get_stride(src)), sw, sh, false};
    {
        const std::lock_guard<std::mutex> lock(keepingMaps());
        const PlainCells* kept = src != dst ? PlainCells::keptOn(src) : nullptr;
        if (!kept) cairo_surface_flush(src);
#if defined(CAKE_BLIT_WIDE)
        if (gPath == BlitPath::wide && !(m.b == 0 && m.c == 0) && src != dst)
            source.cells = kept ? kept : PlainCells::keep(src, source);
#endif
    }
    cairo_surface_flush(dst);
    unsigned char* ddata = cairo_image_surface_get_data(dst);
    const int dstride = cairo_image_surface_get_stride(dst);
    const uint32_t du = fixed(ia), dv = fixed(ib);
    const RowFunction row = rowFunction(op == CAIRO_OPERATOR_ADD, !(tint == Color3B{}), opacity != 255);
    const Factors plain{tint, opacity};
    for (const PixelRun& r : runs) {
        const int x0 = std::max(r.x0, 0), x1 = std::min(r.x1, dw);
        if (r.y < 0 || r.y >= dh || x0 >= x1) continue;
        const double xc = fromColumn + 0.5, yc = r.y + 0.5;
        const uint32_t skip = uint32_t(x0 - fromColumn);
        const uint32_t u = fixed(ia * xc + ic * yc + itx) - 0x8000 + skip * du;
        const uint32_t v = fixed(ib * xc + id * yc + ity) - 0x8000 + skip * dv;
        row(source, reinterpret_cast<uint32_t*>(ddata + size_t(r.y) * dstride), x0, x1, u, v, du, dv, plain);
    }
    cairo_surface_mark_dirty(dst);
    return true;
}

}  // namespace engine
