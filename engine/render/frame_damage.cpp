#include "engine/render/frame_damage.h"

#include <cstring>
#include <unordered_map>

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
    hash = h;
}

bool DrawCommand::sameDrawing(const DrawCommand& o) const {
    return hash == o.hash && kind == o.kind && picture == o.picture && version == o.version && src == o.src &&
           nodeToWorld.a == o.nodeToWorld.a && nodeToWorld.b == o.nodeToWorld.b && nodeToWorld.c == o.nodeToWorld.c &&
           nodeToWorld.d == o.nodeToWorld.d && nodeToWorld.tx == o.nodeToWorld.tx &&
           nodeToWorld.ty == o.nodeToWorld.ty && opacity == o.opacity && tint == o.tint && color == o.color &&
           blend == o.blend && box == o.box;
}

std::vector<PixelBox> changedBoxes(std::span<const DrawCommand> before, std::span<const DrawCommand> after,
                                   PixelBox whole) {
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
    for (PixelBox& t : tiles)
        t = PixelBox{whole.x0 + t.x0 * kTile, whole.y0 + t.y0 * kTile, whole.x0 + t.x1 * kTile, whole.y0 + t.y1 * kTile}
                .intersect(whole);
    return tiles;
}

}  // namespace engine
