#include "engine/render/triangle_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/affine_blit.h"

namespace engine {

namespace {

void mix(uint64_t& h, uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
}

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}

// Subpixel steps a pixel: vertices snap to them, so edges shared by two triangles are the
// same edge exactly in both.
constexpr int64_t kSub = 256;

// The runs of pixels whose centres lie in the triangle (device pixels), shared edges going
// to exactly one of the two triangles, within rows [rowFrom, rowTo).
void rasterize(const Vec2 p[3], int rowFrom, int rowTo, int width, std::vector<PixelRun>& runs) {
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = std::llround(std::clamp(double(p[i].x), -1e6, 1e6) * kSub);
        Y[i] = std::llround(std::clamp(double(p[i].y), -1e6, 1e6) * kSub);
    }
    const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    if (area < 0) std::swap(X[1], X[2]), std::swap(Y[1], Y[2]);
    const int64_t ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
    const int64_t first = std::max<int64_t>(rowFrom, -floorDiv(-(ymin - kSub / 2), kSub));
    const int64_t last = std::min<int64_t>(rowTo - 1, floorDiv(ymax - kSub / 2, kSub));
    for (int64_t y = first; y <= last; ++y) {
        const int64_t py = y * kSub + kSub / 2;
        int64_t lo = 0, hi = width - 1;
        for (int e = 0; e < 3 && lo <= hi; ++e) {
            const int a = e, b = (e + 1) % 3;
            // Inside: (Xb - Xa)(py - Ya) - (Yb - Ya)(px - Xa) > 0, or = 0 on a left/top edge.
            const int64_t A = -(Y[b] - Y[a]);
            const int64_t C = (X[b] - X[a]) * (py - Y[a]) + (Y[b] - Y[a]) * X[a];
            const int64_t bias = (A > 0 || (A == 0 && X[b] - X[a] > 0)) ? 0 : 1;
            if (A == 0) {
                if (C < bias) lo = hi + 1;
                continue;
            }
            // A (kSub x + kSub / 2) + C >= bias.
            const int64_t R = bias - A * (kSub / 2) - C, D = A * kSub;
            if (A > 0) lo = std::max(lo, -floorDiv(-R, D));
            else hi = std::min(hi, floorDiv(R, D));
        }
        if (lo <= hi) runs.push_back({int(y), int(lo), int(hi + 1)});
    }
}

// --- The general path: two-colour tint, multiply and screen --------------------

inline uint32_t texel(const unsigned char* data, int stride, int w, int h, int x, int y) {
    if (unsigned(x) >= unsigned(w) || unsigned(y) >= unsigned(h)) return 0;
    uint32_t t;
    std::memcpy(&t, data + size_t(y) * stride + size_t(x) * 4, 4);
    return t;
}

inline int channel(uint32_t p, int c) { return int((p >> (8 * c)) & 0xff); }

// c * f / 255, rounded as the blit rounds.
inline int scale(int c, int f) { return ((c * f + 0x80) * 257) >> 16; }

struct General {
    const unsigned char* data;
    int stride, w, h;
    Color3B tint, dark;
    bool twoColor;
    int opacity;
    cairo_operator_t op;

    // One target pixel sampled at 16.16 (u, v), already shifted half a texel.
    void put(uint32_t* out, uint32_t u, uint32_t v) const {
        const int tx = int32_t(u) >> 16, ty = int32_t(v) >> 16;
        const int wx = int((u >> 9) & 0x7f), wy = int((v >> 9) & 0x7f);
        const uint32_t t00 = texel(data, stride, w, h, tx, ty), t10 = texel(data, stride, w, h, tx + 1, ty);
        const uint32_t t01 = texel(data, stride, w, h, tx, ty + 1), t11 = texel(data, stride, w, h, tx + 1, ty + 1);
        if ((t00 | t10 | t01 | t11) == 0) return;
        int s[4];  // B, G, R, A as in memory
        for (int c = 0; c < 4; ++c) {
            const int l = channel(t00, c) + (((channel(t01, c) - channel(t00, c)) * wy) >> 7);
            const int r = channel(t10, c) + (((channel(t11, c) - channel(t10, c)) * wy) >> 7);
            s[c] = l + (((r - l) * wx) >> 7);
        }
        const int light[3] = {tint.b, tint.g, tint.r}, darkc[3] = {dark.b, dark.g, dark.r};
        for (int c = 0; c < 3; ++c) {
            int v2 = scale(s[c], light[c]);
            if (twoColor) v2 = std::min(s[3], v2 + scale(s[3] - s[c], darkc[c]));
            s[c] = v2;
        }
        for (int& c : s) c = scale(c, opacity);
        uint32_t d = *out;
        int r[4];
        const int sa = s[3], da = channel(d, 3);
        for (int c = 0; c < 4; ++c) {
            const int dc = channel(d, c);
            switch (op) {
                case CAIRO_OPERATOR_ADD: r[c] = std::min(255, s[c] + dc); break;
                case CAIRO_OPERATOR_MULTIPLY:
                    r[c] = c == 3 ? sa + da - scale(sa, da)
                                  : scale(s[c], 255 - da) + scale(dc, 255 - sa) + scale(s[c], dc);
                    break;
                case CAIRO_OPERATOR_SCREEN: r[c] = s[c] + dc - scale(s[c], dc); break;
                default: r[c] = s[c] + scale(dc, 255 - sa); break;
            }
            r[c] = std::clamp(r[c], 0, 255);
        }
        *out = uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24;
    }
};

// `t` texels in 16.16 fixed point, rounded, wrapping like the stepping.
inline uint32_t fixed(double t) { return uint32_t(uint64_t(int64_t(t * 65536 + 0x1p40 + 0.5))); }

void blitGeneral(cairo_surface_t* dst, const General& g, const AffineTransform& m, const std::vector<PixelRun>& runs) {
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    const double itx = -(ia * m.tx + ic * m.ty), ity = -(ib * m.tx + id * m.ty);
    if (std::fabs(ia) > 16384 || std::fabs(ib) > 16384 || std::fabs(itx) > 1e6 || std::fabs(ity) > 1e6) return;
    unsigned char* ddata = cairo_image_surface_get_data(dst);
    const int dstride = cairo_image_surface_get_stride(dst), dw = cairo_image_surface_get_width(dst);
    const uint32_t du = fixed(ia), dv = fixed(ib);
    for (const PixelRun& r : runs) {
        const int x0 = std::max(r.x0, 0), x1 = std::min(r.x1, dw);
        auto* out = reinterpret_cast<uint32_t*>(ddata + size_t(r.y) * dstride);
        const double xc = x0 + 0.5, yc = r.y + 0.5;
        uint32_t u = fixed(ia * xc + ic * yc + itx) - 0x8000, v = fixed(ib * xc + id * yc + ity) - 0x8000;
        for (int x = x0; x < x1; ++x, u += du, v += dv) g.put(out + x, u, v);
    }
}

}  // namespace

Rect TriangleBatch::bounds() const {
    if (vertices.empty()) return {};
    float x0 = vertices[0].x, y0 = vertices[0].y, x1 = x0, y1 = y0;
    for (const TriangleVertex& v : vertices) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

uint64_t TriangleBatch::digest() const {
    uint64_t h = 14695981039346656037ull;
    for (const TriangleVertex& v : vertices)
        for (const float f : {v.x, v.y, v.u, v.v}) mix(h, bits(f));
    for (const uint32_t i : indices) mix(h, i);
    mix(h, uint64_t(dark) << 24 | uint64_t(darkColor.r) << 16 | uint64_t(darkColor.g) << 8 | darkColor.b);
    return h;
}

void blitTriangles(cairo_surface_t* dst, cairo_surface_t* src, const TriangleBatch& batch,
                   const AffineTransform& nodeToDevice, uint8_t opacity, Color3B tint, cairo_operator_t op,
                   const std::vector<PixelBox>* clips) {
    if (opacity == 0 || !dst || !src || cairo_image_surface_get_format(dst) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32)
        return;
    const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    const bool general = batch.dark || (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_ADD);
    General g{};
    if (general) {
        cairo_surface_flush(src);
        cairo_surface_flush(dst);
        g = {cairo_image_surface_get_data(src), cairo_image_surface_get_stride(src), cairo_image_surface_get_width(src),
             cairo_image_surface_get_height(src), tint, batch.darkColor, batch.dark, opacity, op};
    }
    PixelBox rows{0, 0, dw, dh};
    if (clips) {
        PixelBox all;
        for (const PixelBox& c : *clips) all = all.unite(c);
        rows = rows.intersect(all);
    }
    std::vector<PixelRun> runs, cut;
    const size_t n = batch.vertices.size();
    for (size_t k = 0; k + 2 < batch.indices.size(); k += 3) {
        const uint32_t i0 = batch.indices[k], i1 = batch.indices[k + 1], i2 = batch.indices[k + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const TriangleVertex* v[3] = {&batch.vertices[i0], &batch.vertices[i1], &batch.vertices[i2]};
        Vec2 p[3];
        for (int i = 0; i < 3; ++i) p[i] = nodeToDevice.apply(Vec2{v[i]->x, v[i]->y});
        // Picture pixels -> target pixels: the one affine map taking the corners' (u, v) to theirs.
        const double du1 = v[1]->u - v[0]->u, dv1 = v[1]->v - v[0]->v;
        const double du2 = v[2]->u - v[0]->u, dv2 = v[2]->v - v[0]->v;
        const double det = du1 * dv2 - du2 * dv1;
        if (!std::isfinite(det) || std::fabs(det) < 1e-9) continue;  // no picture to map
        const double dx1 = p[1].x - p[0].x, dy1 = p[1].y - p[0].y, dx2 = p[2].x - p[0].x, dy2 = p[2].y - p[0].y;
        AffineTransform m{float((dx1 * dv2 - dx2 * dv1) / det), float((dy1 * dv2 - dy2 * dv1) / det),
                          float((dx2 * du1 - dx1 * du2) / det), float((dy2 * du1 - dy1 * du2) / det), 0, 0};
        m.tx = p[0].x - (m.a * v[0]->u + m.c * v[0]->v);
        m.ty = p[0].y - (m.b * v[0]->u + m.d * v[0]->v);
        if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
            !std::isfinite(m.tx) || !std::isfinite(m.ty))
            continue;
        runs.clear();
        rasterize(p, rows.y0, rows.y1, dw, runs);
        if (clips) {
            cut.clear();
            for (const PixelRun& r : runs)
                for (const PixelBox& c : *clips)
                    if (r.y >= c.y0 && r.y < c.y1 && std::max(r.x0, c.x0) < std::min(r.x1, c.x1))
                        cut.push_back({r.y, std::max(r.x0, c.x0), std::min(r.x1, c.x1)});
            runs.swap(cut);
        }
        if (runs.empty()) continue;
        if (!general) blitAffineRuns(dst, src, m, opacity, op, tint, runs);
        else if (std::fabs(double(m.a) * m.d - double(m.b) * m.c) > 1e-12) blitGeneral(dst, g, m, runs);
    }
    if (general) cairo_surface_mark_dirty(dst);
}

}  // namespace engine
