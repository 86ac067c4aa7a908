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

// floor(S / P) for P > 0 kept exactly as S steps by a constant: quotient and remainder.
struct FloorStep {
    int64_t q = 0, r = 0, P = 1, kq = 0, kr = 0;
    FloorStep(int64_t S, int64_t P_, int64_t K) : P(P_) {
        q = floorDiv(S, P), r = S - q * P;
        kq = floorDiv(K, P), kr = K - kq * P;
    }
    void step() {
        q += kq, r += kr;
        if (r >= P) r -= P, ++q;
    }
};

// The pixels of a shape made of triangles (a mesh, or the part of it one map draws), found
// from its outline: edges two triangles share cancel, and each row is filled between the
// crossings of what is left where the winding is not zero. A pixel belongs to a shape when
// its centre lies inside, or on an edge with the shape to its right or below it, so shapes
// that share an edge neither overlap nor leave a gap.
class ShapeFill {
public:
    void clear() { edges_.clear(); }
    bool empty() const { return edges_.empty(); }
    /// A triangle, corners at device pixels, with the batch's vertex indices (shared corners
    /// let shared edges cancel).
    void add(const Vec2 p[3], const uint32_t index[3]) {
        int64_t X[3], Y[3];
        for (int i = 0; i < 3; ++i) X[i] = snap(p[i].x), Y[i] = snap(p[i].y);
        const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
        if (area == 0) return;
        int o[3] = {0, 1, 2};
        if (area < 0) std::swap(o[1], o[2]);  // one winding for all, so shared edges run opposite ways
        for (int e = 0; e < 3; ++e) {
            const int a = o[e], b = o[(e + 1) % 3];
            edges_.push_back({X[a], Y[a], X[b], Y[b], index[a], index[b], true});
        }
    }
    /// The shape's runs within rows [rowFrom, rowTo) and columns [0, width), in row order.
    void runs(int rowFrom, int rowTo, int width, std::vector<PixelRun>& out) {
        cancelShared();
        crossings_.clear();
        int y0 = rowTo, y1 = rowFrom - 1;
        for (const Edge& e : edges_) {
            if (!e.live || e.ya == e.yb) continue;
            const int64_t top = std::min(e.ya, e.yb), bottom = std::max(e.ya, e.yb);
            // Rows whose centres lie in [top, bottom).
            const int64_t first = std::max<int64_t>(rowFrom, -floorDiv(-(top - kSub / 2), kSub));
            const int64_t last = std::min<int64_t>(rowTo - 1, -floorDiv(-(bottom - kSub / 2), kSub) - 1);
            if (first > last) continue;
            // First pixel at or right of the crossing: ceil(N / (kSub dy)), N stepping by kSub dx.
            const int64_t dx = e.xb - e.xa, dy = e.yb - e.ya;
            const int64_t py = first * kSub + kSub / 2;
            int64_t N = e.xa * dy + (py - e.ya) * dx - (kSub / 2) * dy, K = kSub * dx, D = kSub * dy;
            if (D < 0) N = -N, K = -K, D = -D;
            FloorStep f(-N, D, -K);  // ceil(N / D) = -floor(-N / D)
            const int w = dy > 0 ? 1 : -1;
            for (int64_t y = first; y <= last; ++y, f.step())
                crossings_.push_back({int(y), int(std::clamp<int64_t>(-f.q, -1, int64_t(width) + 1)), w});
            y0 = std::min(y0, int(first)), y1 = std::max(y1, int(last));
        }
        if (crossings_.empty()) return;
        // By row (counting), then by place within the row (a few there).
        counts_.assign(size_t(y1 - y0) + 2, 0);
        for (const Crossing& c : crossings_) ++counts_[size_t(c.y - y0) + 1];
        for (size_t i = 1; i < counts_.size(); ++i) counts_[i] += counts_[i - 1];
        sorted_.resize(crossings_.size());
        for (const Crossing& c : crossings_) sorted_[counts_[size_t(c.y - y0)]++] = c;
        for (size_t i = 0; i < sorted_.size();) {
            size_t j = i;
            while (j < sorted_.size() && sorted_[j].y == sorted_[i].y) ++j;
            for (size_t k = i + 1; k < j; ++k)
                for (size_t m = k; m > i && sorted_[m].x < sorted_[m - 1].x; --m) std::swap(sorted_[m], sorted_[m - 1]);
            int winding = 0;
            for (size_t k = i; k < j; ++k) {
                const int from = sorted_[k].x;
                winding += sorted_[k].w;
                if (winding == 0 || k + 1 == j) continue;
                const int a = std::max(from, 0), b = std::min(sorted_[k + 1].x, width);
                if (a >= b) continue;
                if (!out.empty() && out.back().y == sorted_[i].y && out.back().x1 == a) out.back().x1 = b;
                else out.push_back({sorted_[i].y, a, b});
            }
            i = j;
        }
    }

private:
    struct Edge {
        int64_t xa, ya, xb, yb;
        uint32_t ia, ib;
        bool live;
    };
    struct Crossing {
        int y, x, w;
    };
    // Rounded to the nearest step, halves away from zero (inline, unlike lrint).
    static int64_t snap(float v) {
        const double d = std::clamp(double(v), -1e6, 1e6) * kSub;
        return int64_t(d + (d >= 0 ? 0.5 : -0.5));
    }
    // An edge met again the other way round (by the same two corners) lies inside the shape.
    void cancelShared() {
        size_t size = 16;
        while (size < edges_.size() * 2) size *= 2;
        slots_.assign(size, -1);
        for (size_t i = 0; i < edges_.size(); ++i) {
            Edge& e = edges_[i];
            const uint64_t key = uint64_t(std::min(e.ia, e.ib)) << 32 | std::max(e.ia, e.ib);
            size_t h = size_t((key * 0x9E3779B97F4A7C15ull) >> 40) & (size - 1);
            for (;; h = (h + 1) & (size - 1)) {
                const int32_t at = slots_[h];
                if (at < 0) {
                    slots_[h] = int32_t(i);
                    break;
                }
                Edge& o = edges_[size_t(at)];
                if (o.live && o.ia == e.ib && o.ib == e.ia && o.xa == e.xb && o.ya == e.yb && o.xb == e.xa &&
                    o.yb == e.ya) {
                    o.live = e.live = false;
                    slots_[h] = int32_t(i);  // spent: later edges on these corners look on
                    break;
                }
            }
        }
    }

    std::vector<Edge> edges_;
    std::vector<int32_t> slots_;
    std::vector<Crossing> crossings_, sorted_;
    std::vector<uint32_t> counts_;
};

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

void blitGeneral(cairo_surface_t* dst, const General& g, const AffineTransform& m, const std::vector<PixelRun>& runs,
                 int fromColumn) {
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
        const double xc = fromColumn + 0.5, yc = r.y + 0.5;
        const uint32_t skip = uint32_t(x0 - fromColumn);
        uint32_t u = fixed(ia * xc + ic * yc + itx) - 0x8000 + skip * du;
        uint32_t v = fixed(ib * xc + id * yc + ity) - 0x8000 + skip * dv;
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
    // Triangles whose maps agree (all of a mesh that only one bone moves, the two halves of a
    // quad) are drawn as one shape: its rows in long runs, each drawn in one go.
    // Kept from call to call: a frame draws many batches.
    thread_local ShapeFill shape;
    thread_local std::vector<PixelRun> runs, cut;
    shape.clear();
    AffineTransform groupMap;
    auto flush = [&] {
        if (shape.empty()) return;
        runs.clear();
        shape.runs(0, dh, dw, runs);
        shape.clear();
        if (runs.empty()) return;
        // Rows step from the shape's own left edge (before any cut), so a cut changes no pixel.
        int from = runs[0].x0;
        for (const PixelRun& r : runs) from = std::min(from, r.x0);
        if (clips) {
            cut.clear();
            for (const PixelRun& r : runs)
                for (const PixelBox& c : *clips)
                    if (r.y >= c.y0 && r.y < c.y1 && std::max(r.x0, c.x0) < std::min(r.x1, c.x1))
                        cut.push_back({r.y, std::max(r.x0, c.x0), std::min(r.x1, c.x1)});
            runs.swap(cut);
        }
        if (runs.empty()) return;
        if (!general) blitAffineRuns(dst, src, groupMap, opacity, op, tint, runs, from);
        else if (std::fabs(double(groupMap.a) * groupMap.d - double(groupMap.b) * groupMap.c) > 1e-12)
            blitGeneral(dst, g, groupMap, runs, from);
    };
    const size_t n = batch.vertices.size();
    for (size_t k = 0; k + 2 < batch.indices.size(); k += 3) {
        const uint32_t index[3] = {batch.indices[k], batch.indices[k + 1], batch.indices[k + 2]};
        if (index[0] >= n || index[1] >= n || index[2] >= n) continue;
        const TriangleVertex* v[3] = {&batch.vertices[index[0]], &batch.vertices[index[1]], &batch.vertices[index[2]]};
        Vec2 p[3];
        bool finite = true;
        for (int i = 0; i < 3; ++i) {
            p[i] = nodeToDevice.apply(Vec2{v[i]->x, v[i]->y});
            finite = finite && std::isfinite(p[i].x) && std::isfinite(p[i].y) && std::isfinite(v[i]->u) &&
                     std::isfinite(v[i]->v);
        }
        if (!finite) continue;  // a pose gone to infinity draws nothing
        // Within 1/512 pixel at its corners, the group's map draws this triangle as its own would.
        const auto fits = [&](const AffineTransform& m) {
            for (int i = 0; i < 3; ++i) {
                const Vec2 q = m.apply(Vec2{v[i]->u, v[i]->v});
                if (!(std::fabs(q.x - p[i].x) < 1.f / 512 && std::fabs(q.y - p[i].y) < 1.f / 512)) return false;
            }
            return true;
        };
        if (shape.empty() || !fits(groupMap)) {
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
            flush();
            groupMap = m;
        }
        shape.add(p, index);
    }
    flush();
    if (general) cairo_surface_mark_dirty(dst);
}

}  // namespace engine
