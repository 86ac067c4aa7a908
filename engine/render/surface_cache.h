// Bounded least-recently-used stores of prepared copies of pictures: a piece of a picture
// cut out and tinted, or a picture already turned and scaled into frame pixels. Both exist
// because cairo's general paths (clipped sub-rectangles, per-colour copies, bilinear
// resampling) cost far more per frame than painting or blitting a ready copy.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace engine {

class SurfaceCache {
public:
    /// Keeps at most `maxEntries` copies and `maxBytes` of pixels.
    SurfaceCache(size_t maxEntries, size_t maxBytes);
    ~SurfaceCache();
    SurfaceCache(const SurfaceCache&) = delete;
    SurfaceCache& operator=(const SurfaceCache&) = delete;

    /// The copy stored under `key`, or null; a hit becomes the most recent. `opaque` tells
    /// what put() was told.
    cairo_surface_t* find(const std::string& key, bool* opaque = nullptr);
    /// Stores `surface` (takes over its reference) under `key` for picture `owner`, dropping the
    /// least recent copies to stay inside the bounds. Returns `surface`, valid until the next put.
    cairo_surface_t* put(const std::string& key, uint64_t owner, cairo_surface_t* surface, bool opaque = false);
    /// Raises the bound on pixels to at least `maxBytes` (never lowers it): a frame of more
    /// pixels a point needs its copies in proportion.
    void reserveBytes(size_t maxBytes) { maxBytes_ = std::max(maxBytes_, maxBytes); }
    /// Drops every copy made from picture `owner` (it is going away).
    void forgetOwner(uint64_t owner);
    void clear();

    size_t size() const { return byKey_.size(); }
    size_t bytes() const { return bytes_; }

private:
    struct Entry {
        std::string key;
        uint64_t owner;
        cairo_surface_t* surface;
        size_t bytes;
        bool opaque;
    };
    void drop(std::list<Entry>::iterator it);
    size_t maxEntries_, maxBytes_;
    size_t bytes_ = 0;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> byKey_;
};

/// Appends the raw bytes of `v` to a cache key.
template <class T>
void appendKey(std::string& key, const T& v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

/// The store of cut and tinted pieces of pictures (64 copies, 16 MB).
SurfaceCache& pieceCache();
/// The store of pictures prepared in frame pixels (1024 copies, 16 MB at one pixel a point,
/// reserved in proportion to the frame's pixels by a renderer drawing at more): a party frame draws
/// some hundred small ones, and a count below that pushes out the big backgrounds every frame.
SurfaceCache& transformedCache();
/// The store of stamps' turned copies, by turn and half-pixel place (4096 copies, 32 MB at one
/// pixel a point, reserved in proportion like the above).
SurfaceCache& stampCache();

}  // namespace engine
