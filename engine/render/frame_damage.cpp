#include "engine/render/frame_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/render/renderer_paint.h"
#include "engine/render/texture.h"
#include "engine/render/triangle_blit.h"

namespace engine {

namespace {

// Damage is kept in square tiles of this many pixels a side.
constexpr int kTile = 16;

template <typename T>
void mix(uint64_t& h, const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (const unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;  // FNV-1a
}

}  // namespace

void DrawCommand::seal() {
    uint64_t h = 14695981039346656037ull;
    mix(h, kind);
    mix(h, picture);
    mix(h, version);
    for (const float v : {src.origin.x, src.origin.y, src.size.width, src.size.height, nodeToWorld.a, nodeToWorld.b,
                          nodeToWorld.c, nodeToWorld.d, nodeToWorld.tx, nodeToWorld.ty})
        mix(h, v);
    for (const uint8_t v : {opacity, tint.r, tint.g, tint.b, color.r, color.g, color.b, color.a}) mix(h, v);
    mix(h, blend.src);
    mix(h, blend.dst);
    if (triangles) mix(h, triangles->digest());
    hash = h;
}

bool DrawCommand::sameDrawing(const DrawCommand& o) const {
    return hash == o.hash && version == o.version && samePlace(o);
}

bool DrawCommand::samePlace(const DrawCommand& o) const {
    return kind == o.kind && picture == o.picture && src == o.src && nodeToWorld.a == o.nodeToWorld.a &&
           nodeToWorld.b == o.nodeToWorld.b && nodeToWorld.c == o.nodeToWorld.c &&
           nodeToWorld.d == o.nodeToWorld.d && nodeToWorld.tx == o.nodeToWorld.tx &&
           nodeToWorld.ty == o.nodeToWorld.ty && opacity == o.opacity && tint == o.tint && color == o.color &&
           blend == o.blend && box == o.box &&
           (kind != Kind::triangles || (triangles && o.triangles && *triangles == *o.triangles));
}

std::optional<PixelBox> changedInPlace(const DrawCommand& was, const DrawCommand& now,
                                       const AffineTransform& worldToDevice) {
    if (now.kind != DrawCommand::Kind::picture || !now.texture || was.version >= now.version || !now.samePlace(was))
        return std::nullopt;
    const std::optional<PixelBox> changed = now.texture->changedBetween(was.version, now.version);
    if (!changed) return std::nullopt;
    if (changed->empty()) return PixelBox{};
    // Frame pixels sample the picture within a texel of their centres (bilinearly), and a
    // rectangle reaching past the picture's edge is drawn from the picture beyond it.
    const Rect& s = now.src;
    const auto down = [](float v) { return int(std::clamp(std::floor(v), -1e8f, 1e8f)); };
    const auto up = [](float v) { return int(std::clamp(std::ceil(v), -1e8f, 1e8f)); };
    const PixelBox part = PixelBox{changed->x0 - 1, changed->y0 - 1, changed->x1 + 1, changed->y1 + 1}.intersect(
        {down(s.getMinX()) - 1, down(s.getMinY()) - 1, up(s.getMaxX()) + 1, up(s.getMaxY()) + 1});
    if (part.empty()) return PixelBox{};
    // Picture pixels (from the top-left) -> frame pixels; a turned call's box holds its corners.
    const AffineTransform m = worldToDevice.after(now.nodeToWorld).after(renderer_detail::pictureToNode(s));
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Vec2 c : {Vec2{float(part.x0), float(part.y0)}, Vec2{float(part.x1), float(part.y0)},
                         Vec2{float(part.x0), float(part.y1)}, Vec2{float(part.x1), float(part.y1)}}) {
        const Vec2 p = m.apply(c);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return std::nullopt;
    // A pixel more for the rounding of the place the drawing paths make.
    return PixelBox{down(x0) - 1, down(y0) - 1, up(x1) + 1, up(y1) + 1}.intersect(now.box);
}

std::vector<PixelBox> changedBoxes(std::span<const DrawCommand> before, std::span<const DrawCommand> after,
                                   PixelBox whole, const std::optional<AffineTransform>& inPlace) {
    // The earlier calls by what they draw, in order; each is matched at most once.
    std::unordered_map<uint64_t, std::vector<uint32_t>> earlier;
    earlier.reserve(before.size());
    for (uint32_t i = 0; i < before.size(); ++i) earlier[before[i].hash].push_back(i);
    std::vector<char> matched(before.size(), 0);
    std::vector<PixelBox> out;
    int64_t last = -1;
    for (const DrawCommand& c : after) {
        int64_t found = -1;
        if (auto it = earlier.find(c.hash); it != earlier.end())
            for (const uint32_t i : it->second)
                if (!matched[i] && before[i].sameDrawing(c)) {
                    found = i;
                    break;
                }
        // A picture changed since (a canvas drawn on) may say where: only that is drawn anew.
        if (found < 0 && inPlace && c.version > 0 && c.texture)
            for (uint32_t i = 0; i < before.size(); ++i)
                if (!matched[i] && before[i].picture == c.picture)
                    if (const std::optional<PixelBox> part = changedInPlace(before[i], c, *inPlace)) {
                        found = i;
                        if (!part->empty()) out.push_back(*part);
                        break;
                    }
        if (found < 0) {
            out.push_back(c.box);
            continue;
        }
        // A call both frames make now comes before one it used to follow: what lies over what
        // changed wherever they overlap, which is not worth finding out.
        if (found < last) return {whole};
        matched[size_t(found)] = 1;
        last = found;
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (!matched[i]) out.push_back(before[i].box);
    return out;
}

namespace {
std::vector<PixelBox> markedRects(const std::vector<uint8_t>& marked, int cols, int rows, int x0, int y0,
                                  PixelBox clip);
}  // namespace

std::vector<PixelBox> damageRects(const std::vector<PixelBox>& boxes, PixelBox whole) {
    if (whole.empty()) return {};
    // Boxes mark the tiles they touch; runs of marked tiles in a row become rectangles, grown
    // down while the next row has the same run. The union of many small boxes stays small, and
    // no pixel lies in two rectangles.
    const int cols = (whole.x1 - whole.x0 + kTile - 1) / kTile, rows = (whole.y1 - whole.y0 + kTile - 1) / kTile;
    std::vector<uint8_t> marked(size_t(cols) * rows, 0);
    size_t count = 0;
    for (const PixelBox& box : boxes) {
        const PixelBox b = box.intersect(whole);
        if (b.empty()) continue;
        const int c0 = (b.x0 - whole.x0) / kTile, c1 = (b.x1 - 1 - whole.x0) / kTile;
        const int r0 = (b.y0 - whole.y0) / kTile, r1 = (b.y1 - 1 - whole.y0) / kTile;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                uint8_t& m = marked[size_t(r) * cols + c];
                count += !m;
                m = 1;
            }
    }
    if (count == 0) return {};
    // Mostly damaged: one pass without a clip is cheaper than many clipped pieces.
    if (count * 10 > marked.size() * 6) return {whole};
    return markedRects(marked, cols, rows, whole.x0, whole.y0, whole);
}

namespace {

// The marked tiles of a cols x rows grid whose first tile's corner is (x0, y0) as rectangles:
// runs of marked tiles in a row, grown down while the next row has the same run; cut to `clip`.
std::vector<PixelBox> markedRects(const std::vector<uint8_t>& marked, int cols, int rows, int x0, int y0,
                                  PixelBox clip) {
    struct Run {
        int c0, c1;
        size_t rect;
    };
    std::vector<PixelBox> tiles;  // in tile units until the end
    std::vector<Run> above, here;
    for (int r = 0; r < rows; ++r) {
        here.clear();
        const uint8_t* row = &marked[size_t(r) * cols];
        size_t k = 0;  // runs of the row above are in order: walk them alongside
        for (int c = 0; c < cols;) {
            if (!row[c]) {
                ++c;
                continue;
            }
            const int c0 = c;
            while (c < cols && row[c]) ++c;
            while (k < above.size() && above[k].c0 < c0) ++k;
            if (k < above.size() && above[k].c0 == c0 && above[k].c1 == c) {
                tiles[above[k].rect].y1 = r + 1;
                here.push_back({c0, c, above[k].rect});
            } else {
                here.push_back({c0, c, tiles.size()});
                tiles.push_back({c0, r, c, r + 1});
            }
        }
        std::swap(above, here);
    }
    std::vector<PixelBox> out;
    out.reserve(tiles.size());
    for (const PixelBox& t : tiles)
        if (const PixelBox b = PixelBox{x0 + t.x0 * kTile, y0 + t.y0 * kTile, x0 + t.x1 * kTile, y0 + t.y1 * kTile}.intersect(clip);
            !b.empty())
            out.push_back(b);
    return out;
}

}  // namespace

HiddenTiles::HiddenTiles(std::span<const DrawCommand> calls, const std::vector<PixelBox>& damage, PixelBox whole)
    : whole_(whole) {
    if (whole.empty()) return;
    cols_ = (whole.x1 - whole.x0 + kTile - 1) / kTile, rows_ = (whole.y1 - whole.y0 + kTile - 1) / kTile;
    top_.assign(size_t(cols_) * rows_, -2);
    PixelBox extent;
    for (const PixelBox& box : damage) {
        const PixelBox b = box.intersect(whole);
        if (b.empty()) continue;
        extent = extent.unite(b);
        for (int r = (b.y0 - whole.y0) / kTile; r <= (b.y1 - 1 - whole.y0) / kTile; ++r)
            for (int c = (b.x0 - whole.x0) / kTile; c <= (b.x1 - 1 - whole.x0) / kTile; ++c) top_[size_t(r) * cols_ + c] = -1;
    }
    for (size_t i = 0; i < calls.size(); ++i) {
        const PixelBox cover = calls[i].cover.intersect(extent);
        if (cover.empty()) continue;
        // Tiles wholly inside the cover; one at the frame's edge is whole where the frame ends.
        const int c0 = (cover.x0 - whole.x0 + kTile - 1) / kTile, r0 = (cover.y0 - whole.y0 + kTile - 1) / kTile;
        const int c1 = cover.x1 == whole.x1 ? cols_ : (cover.x1 - whole.x0) / kTile;
        const int r1 = cover.y1 == whole.y1 ? rows_ : (cover.y1 - whole.y0) / kTile;
        bool covers = false;
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c)
                if (int32_t& t = top_[size_t(r) * cols_ + c]; t != -2) {
                    t = int32_t(i);
                    covers = true;
                }
        if (covers) covers_.emplace_back(i, cover);
        any_ = any_ || covers;
    }
}

std::vector<PixelBox> HiddenTiles::uncovered() const {
    std::vector<uint8_t> marked(top_.size());
    for (size_t k = 0; k < top_.size(); ++k) marked[k] = top_[k] == -1;
    return markedRects(marked, cols_, rows_, whole_.x0, whole_.y0, whole_);
}

bool HiddenTiles::hidden(size_t i, PixelBox box, std::vector<PixelBox>& out) const {
    box = box.intersect(whole_);
    if (box.empty()) return false;
    const int c0 = (box.x0 - whole_.x0) / kTile, c1 = (box.x1 - 1 - whole_.x0) / kTile + 1;
    const int r0 = (box.y0 - whole_.y0) / kTile, r1 = (box.y1 - 1 - whole_.y0) / kTile + 1;
    // Only a later call covering part of the box can hide it.
    if (std::none_of(covers_.begin(), covers_.end(), [&](const auto& c) { return c.first > i && c.second.meets(box); }))
        return false;
    const auto later = [&](int r, int c) { return top_[size_t(r) * cols_ + c] > int32_t(i); };
    bool any = false;
    for (int r = r0; r < r1 && !any; ++r)
        for (int c = c0; c < c1 && !any; ++c) any = later(r, c);
    if (!any) return false;
    marked_.resize(size_t(c1 - c0) * (r1 - r0));
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            const int32_t t = top_[size_t(r) * cols_ + c];
            marked_[size_t(r - r0) * (c1 - c0) + (c - c0)] = t != -2 && t <= int32_t(i);
        }
    out = markedRects(marked_, c1 - c0, r1 - r0, whole_.x0 + c0 * kTile, whole_.y0 + r0 * kTile, box);
    return true;
}

}  // namespace engine
