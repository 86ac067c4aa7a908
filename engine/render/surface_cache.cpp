/*
 * Caches cairo surfaces by string key within limits on entry count and bytes. A list holds the
 * entries, most recently used first, and a map points into it; both change together, with removals
 * going through drop. The cache owns what put is given, so a surface it returns is borrowed and
 * may be destroyed by a later put, forgetOwner or clear.
 */
#include "engine/render/surface_cache.h"

namespace engine {

SurfaceCache::SurfaceCache(size_t maxEntries, size_t maxBytes) : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

SurfaceCache::~SurfaceCache() { clear(); }

cairo_surface_t* SurfaceCache::find(const std::string& key, bool* opaque) {
    const auto it = byKey_.find(key);
    if (it == byKey_.end()) return nullptr;
    // Splicing moves the entry to the front without invalidating the iterator stored in the map.
    lru_.splice(lru_.begin(), lru_, it->second);
    if (opaque) *opaque = it->second->opaque;
    return it->second->surface;
}

cairo_surface_t* SurfaceCache::put(const std::string& key, uint64_t owner, cairo_surface_t* surface, bool opaque) {
    // An entry with the same key goes first, so its bytes are not counted while making room.
    if (const auto old = byKey_.find(key); old != byKey_.end()) drop(old->second);
    // A surface larger than the whole byte limit empties the cache and is then stored anyway.
    const size_t bytes = size_t(cairo_image_surface_get_stride(surface)) * size_t(cairo_image_surface_get_height(surface));
    while (!lru_.empty() && (byKey_.size() + 1 > maxEntries_ || bytes_ + bytes > maxBytes_)) drop(std::prev(lru_.end()));
    lru_.push_front({key, owner, surface, bytes, opaque});
    byKey_[key] = lru_.begin();
    bytes_ += bytes;
    return surface;
}

void SurfaceCache::forgetOwner(uint64_t owner) {
    for (auto it = lru_.begin(); it != lru_.end();) {
        // Taken before drop, which invalidates `it`.
        auto next = std::next(it);
        if (it->owner == owner) drop(it);
        it = next;
    }
}

void SurfaceCache::clear() {
    while (!lru_.empty()) drop(lru_.begin());
}

void SurfaceCache::drop(std::list<Entry>::iterator it) {
    bytes_ -= it->bytes;
    cairo_surface_destroy(it->surface);
    // The map entry goes first because the key is read from the list entry erased next.
    byKey_.erase(it->key);
    lru_.erase(it);
}

// Never destroyed: pictures released during static destruction still forget their copies here.
SurfaceCache& pieceCache() {
    // 16 MiB in bytes: four 1024 x 1024 ARGB32 surfaces of 4 MiB each fill it long before 64
    // entries do.
    static SurfaceCache* cache = new SurfaceCache(64, size_t(16) << 20);
    return *cache;
}

SurfaceCache& transformedCache() {
    static SurfaceCache* cache = new SurfaceCache(1024, size_t(16) << 20);
    return *cache;
}

SurfaceCache& stampCache() {
    // A brush turned every whole degree at each half-pixel place fits.
    static SurfaceCache* cache = new SurfaceCache(4096, size_t(32) << 20);
    return *cache;
}

}  // namespace engine
