#include "engine/render/frame_damage.h"

#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

// Each rectangle drawn costs a pass over every call that meets it; beyond this many, the
// cheapest pair is merged.
constexpr size_t kMaxRects = 8;
// Merging two boxes is worth it while their union wastes no more than this many pixels.
constexpr int64_t kMergeSlack = 32 * 32;

template <typename T>
void mix(uint64_t& h, const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (const unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;  // FNV-1a
}

int64_t waste(const PixelBox& a, const PixelBox& b) { return a.unite(b).area() - a.area() - b.area(); }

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

std::vector<PixelBox> changedBoxes(const std::vector<DrawCommand>& before, const std::vector<DrawCommand>& after,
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

std::vector<PixelBox> mergeDamage(const std::vector<PixelBox>& boxes, PixelBox whole) {
    std::vector<PixelBox> out;
    for (PixelBox b : boxes) {
        b = b.intersect(whole);
        if (b.empty()) continue;
        // Swallow every rectangle already kept that it overlaps or nearly touches.
        for (size_t i = 0; i < out.size();) {
            if (out[i].meets(b) || waste(out[i], b) <= kMergeSlack) {
                b = b.unite(out[i]);
                out[i] = out.back();
                out.pop_back();
                i = 0;
            } else {
                ++i;
            }
        }
        out.push_back(b);
        if (out.size() <= kMaxRects) continue;
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j)
                if (const int64_t w = waste(out[i], out[j]); w < best) best = w, bi = i, bj = j;
        out[bi] = out[bi].unite(out[bj]);
        out[bj] = out.back();
        out.pop_back();
    }
    int64_t area = 0;
    for (const PixelBox& b : out) area += b.area();
    // Mostly damaged: one whole pass is cheaper than several clipped ones.
    if (area * 10 > whole.area() * 6) return {whole};
    return out;
}

}  // namespace engine
