/*
 * Places attachments in skeleton space and cuts them to clipping polygons. unturn() and
 * regionFootprint() work out how a picture lies on its atlas page, and the placing functions build
 * on them: regionToSkeleton() makes the matrix that regionTriangles() applies to a quad, while
 * meshTriangles() pairs skeleton-space vertices with pixels from regionPagePixel(). Both triangle
 * functions append to the batch they are given, offsetting their indices by the vertices already
 * there. SkeletonClipper::start() has to run before clip(), because it splits the polygon into the
 * triangles that clip() cuts against; clip() does not look at active() itself.
 */
#include "engine/fx/skeleton/skeleton_attachments.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;

// Twice the signed area of triangle o, a, b: positive when the turn is to the left, as (0,0),
// (1,0), (0,1) gives 1, and zero when the three are in line.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace

/// Page pixels of the region's footprint (as drawTexture draws them, y up) -> the region
/// shown upright in (0, 0, width, height): undoes the packer's clockwise turn.
AffineTransform unturn(const AtlasRegion& r) {
    const float w = float(r.width), h = float(r.height);
    switch (r.degrees) {
        // The footprint is height wide and width high here, and x becomes w - y, y becomes x. For
        // a 10 by 20 picture the footprint corner (20, 10) lands on (0, 20).
        case 90: return {0, 1, -1, 0, w, 0};
        case 180: return {-1, 0, 0, -1, w, h};
        case 270: return {0, -1, 1, 0, 0, h};
        default: return {};
    }
}

Rect regionFootprint(const AtlasRegion& r) {
    return r.rotated() ? Rect(float(r.x), float(r.y), float(r.height), float(r.width))
                       : Rect(float(r.x), float(r.y), float(r.width), float(r.height));
}

Vec2 regionPagePixel(const AtlasRegion& r, float s, float t) {
    // An original size of zero falls back to the packed size.
    const float ow = r.originalWidth > 0 ? float(r.originalWidth) : float(r.width);
    const float oh = r.originalHeight > 0 ? float(r.originalHeight) : float(r.height);
    // In the packed picture shown upright (y up from its bottom), then on its footprint.
    const Vec2 upright{s * ow - float(r.offsetX), (1 - t) * oh - float(r.offsetY)};
    const Vec2 f = unturn(r).inverse().apply(upright);
    const Rect fp = regionFootprint(r);
    // Page y runs down, so the footprint's y is flipped. An unturned 10 by 20 region at (100, 50)
    // with no offsets maps (0.5, 0.25) to upright (5, 15) and then to page pixel (105, 55).
    return {fp.getMinX() + f.x, fp.getMinY() + fp.size.height - f.y};
}

AffineTransform regionToSkeleton(const Skeleton& sk, size_t slot, const AttachmentData& att, const AtlasRegion& r) {
    // The attachment box (0, 0, width, height) centred at (x, y) on the bone, turned and scaled.
    const float rad = att.rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
    const AffineTransform onBone{cs * att.scaleX, sn * att.scaleX, -sn * att.scaleY, cs * att.scaleY, att.x, att.y};
    const AffineTransform centred{1, 0, 0, 1, -att.width / 2, -att.height / 2};
    const int bone = sk.getSlots()[slot].getData().bone;
    // The rightmost transform acts first: centre the box, place it on the bone, then go to
    // skeleton space.
    const AffineTransform toSkeleton = sk.getBones()[size_t(bone)].getWorldTransform().after(onBone).after(centred);
    // The packed picture covers the part of the attachment box its whitespace offsets say.
    const float ow = r.originalWidth > 0 ? float(r.originalWidth) : float(r.width);
    const float oh = r.originalHeight > 0 ? float(r.originalHeight) : float(r.height);
    const float kx = att.width / ow, ky = att.height / oh;
    // The offsets are in original-picture pixels from the left and bottom, so they scale with the
    // box: a 100 pixel original shown 50 wide halves them.
    const AffineTransform inBox{kx, 0, 0, ky, r.offsetX * kx, r.offsetY * ky};
    return toSkeleton.after(inBox).after(unturn(r));
}

void regionTriangles(const AffineTransform& footprintToSkeleton, const AtlasRegion& r, TriangleBatch& out) {
    const Rect fp = regionFootprint(r);
    const float w = fp.size.width, h = fp.size.height;
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const uint32_t base = uint32_t(out.vertices.size());
    for (const Vec2 c : corners) {
        const Vec2 p = footprintToSkeleton.apply(c);
        // Positions go through the matrix with y up, while v counts down from the page's top,
        // hence h - c.y.
        out.vertices.push_back({p.x, p.y, fp.getMinX() + c.x, fp.getMinY() + h - c.y});
    }
    for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + i);
}

void meshTriangles(const Skeleton& sk, size_t slot, const AttachmentData& shown, const AtlasRegion& r,
                   std::vector<float>& scratch, TriangleBatch& out) {
    sk.computeWorldVertices(slot, shown, scratch);
    const AttachmentData& att = shown.shape();
    const uint32_t base = uint32_t(out.vertices.size());
    // The shorter of the two lists sets the vertex count, so neither is read past its end.
    const size_t n = std::min(scratch.size(), att.uvs.size()) / 2;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 uv = regionPagePixel(r, att.uvs[2 * i], att.uvs[2 * i + 1]);
        out.vertices.push_back({scratch[2 * i], scratch[2 * i + 1], uv.x, uv.y});
    }
    for (const uint16_t t : att.triangles)
        if (t < n) out.indices.push_back(base + t);
    out.indices.resize(out.indices.size() / 3 * 3);
}

// --- Clipping ------------------------------------------------------------------

void SkeletonClipper::start(const std::vector<float>& polygon, int endSlot) {
    pieces_.clear();
    end_ = endSlot;
    // Set before the size check, so a polygon with too few points is still active but has no
    // pieces, and clip() then empties the batch.
    active_ = true;
    std::vector<Vec2> p;
    for (size_t i = 0; i + 1 < polygon.size(); i += 2) p.push_back({polygon[i], polygon[i + 1]});
    if (p.size() < 3) return;  // clips everything away
    float area = 0;
    // The sum is twice the signed area; a negative one means clockwise, and the ear test below
    // needs counter-clockwise.
    for (size_t i = 0; i < p.size(); ++i) area += cross({0, 0}, p[i], p[(i + 1) % p.size()]);
    if (area < 0) std::reverse(p.begin(), p.end());
    // Ear clipping: a corner whose triangle turns left and holds no other corner is cut off.
    std::vector<size_t> idx(p.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    size_t guard = 0;
    while (idx.size() > 3 && guard++ < p.size() * p.size()) {
        bool cut = false;
        for (size_t k = 0; k < idx.size(); ++k) {
            const Vec2 a = p[idx[(k + idx.size() - 1) % idx.size()]], b = p[idx[k]], c = p[idx[(k + 1) % idx.size()]];
            // Reflex and straight corners cannot be ears.
            if (cross(a, b, c) <= 0) continue;
            bool inside = false;
            for (const size_t j : idx) {
                const Vec2 q = p[j];
                // Compared by position, not index, so a repeated point that coincides with a
                // corner of the ear does not block it.
                if ((q.x == a.x && q.y == a.y) || (q.x == b.x && q.y == b.y) || (q.x == c.x && q.y == c.y)) continue;
                if (cross(a, b, q) >= 0 && cross(b, c, q) >= 0 && cross(c, a, q) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            pieces_.push_back({a, b, c});
            idx.erase(idx.begin() + std::ptrdiff_t(k));
            cut = true;
            break;
        }
        if (!cut) break;  // not a simple polygon: what is left is dropped
    }
    // The last three corners form the final piece unless they are flat. A simple polygon of five
    // corners with no three in line gives three pieces.
    if (idx.size() == 3 && cross(p[idx[0]], p[idx[1]], p[idx[2]]) > 0) pieces_.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});
}

void SkeletonClipper::clip(TriangleBatch& batch) const {
    TriangleBatch out;
    out.dark = batch.dark;
    out.darkColor = batch.darkColor;
    std::vector<TriangleVertex> poly, next;
    for (size_t k = 0; k + 2 < batch.indices.size(); k += 3) {
        // The pieces do not overlap, so a triangle spanning several of them adds one part for
        // each.
        for (const auto& piece : pieces_) {
            poly = {batch.vertices[batch.indices[k]], batch.vertices[batch.indices[k + 1]],
                    batch.vertices[batch.indices[k + 2]]};
            // One edge of the piece at a time (Sutherland-Hodgman); UVs follow linearly.
            for (int e = 0; e < 3 && !poly.empty(); ++e) {
                Vec2 a = piece[size_t(e)], b = piece[size_t(e + 1) % 3];
                // Worked out the same way for the two pieces sharing an edge, so both cut there alike.
                const bool flip = a.x > b.x || (a.x == b.x && a.y > b.y);
                // Neighbouring pieces run along a shared edge in opposite directions. Ordering the
                // ends gives cross() the same operands for both, and side() puts the sign back so
                // that inside stays positive.
                if (flip) std::swap(a, b);
                auto side = [&](const TriangleVertex& v) {
                    const float c = cross(a, b, {v.x, v.y});
                    return flip ? -c : c;
                };
                next.clear();
                for (size_t i = 0; i < poly.size(); ++i) {
                    const TriangleVertex& p = poly[i];
                    const TriangleVertex& q = poly[(i + 1) % poly.size()];
                    const float sp = side(p), sq = side(q);
                    if (sp >= 0) next.push_back(p);
                    if ((sp >= 0) != (sq >= 0)) {
                        // One side is negative and the other is not, so the divisor cannot be
                        // zero. Distances 3 and -1 put the cut at t = 0.75.
                        const float t = sp / (sp - sq);
                        next.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.u + (q.u - p.u) * t,
                                        p.v + (q.v - p.v) * t});
                    }
                }
                poly.swap(next);
            }
            if (poly.size() < 3) continue;
            const uint32_t base = uint32_t(out.vertices.size());
            out.vertices.insert(out.vertices.end(), poly.begin(), poly.end());
            // The cut part is convex, so a fan from its first corner covers it: four corners give
            // (0, 1, 2) and (0, 2, 3).
            for (uint32_t i = 1; i + 1 < poly.size(); ++i)
                out.indices.insert(out.indices.end(), {base, base + i, base + i + 1});
        }
    }
    batch = std::move(out);
}

}  // namespace engine
