#include "engine/render/texture_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/core/background.h"
#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"
#include "engine/render/png_decoder.h"

namespace engine {

namespace {

bool isFile(const std::string& p) {
    struct stat st {};
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string defaultResolve(const std::string& file) {
    const std::string p = FileUtils::getInstance().fullPathForFilename(file);
    return isFile(p) ? p : std::string();
}

}  // namespace

TextureCache::TextureCache() : resolver_(defaultResolve) {}

TextureCache::FileStamp TextureCache::stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

void TextureCache::setResolver(Resolver r) { resolver_ = r ? std::move(r) : Resolver(defaultResolve); }

std::string TextureCache::fullPath(const std::string& file) const {
    if (file.empty()) return {};
    if (file.front() == '/') return isFile(file) ? file : std::string();
    return resolver_(file);
}

TexturePtr TextureCache::addImage(const std::string& file) {
    if (const auto e = expected_.find(file); e != expected_.end()) {
        // A capture still being written: its size is known, its pixels come after the write.
        if (auto it = byPath_.find(file); it != byPath_.end()) {
            it->second.lastAsked = ++asks_;
            return it->second.texture;
        }
        auto job = std::make_shared<PngDecodeJob>(file, e->second.writer);
        decodeAhead(job);
        TexturePtr t = std::make_shared<Texture>(e->second.width, e->second.height, std::move(job));
        byPath_[file] = {t, ++asks_};
        return t;
    }
    if (!file.empty() && file.front() == '/') waitForFile(file);
    const std::string path = fullPath(file);
    if (path.empty()) {
        diag::report(file.empty() ? "(no name)" : file, "picture not found");
        return standInFor(file, "is missing");
    }
    if (auto it = byPath_.find(path); it != byPath_.end()) {
        it->second.lastAsked = ++asks_;
        return it->second.texture;
    }
    // After the cache was emptied, a picture still shown from a file that has not changed since
    // is that file's picture: handing it out again saves a second copy of its pixels.
    const FileStamp stamp = stampOf(path);
    auto& handed = handedOut_[path];
    TexturePtr t = handed.stamp == stamp ? handed.texture.lock() : nullptr;
    // Sizes now, pixels on the worker: building a scene does not wait for its pictures.
    std::string why;
    if (!t) {
        t = Texture::loadPngAhead(path, kMaxPicturePixels, &why);
        if (t && standInSize_ && standInSize_(file)) t->showStandInIfBroken(file);
    }
    if (!t) return standInFor(file, "cannot be decoded (" + why + ")");
    handed = {t, stamp};
    byPath_[path] = {t, ++asks_};
    // Each new picture is the moment to let go of old ones: a scene being built asks for its
    // pictures, so those of the scenes left behind are the unused ones by then. The new one
    // counts as unused too (its asker may let it go), but is the last to be dropped.
    dropUnusedOverBudget(t.get());
    return t;
}

namespace {

size_t pixelBytes(const Texture& t) { return size_t(t.width()) * size_t(t.height()) * 4; }

}  // namespace

void TextureCache::setUnusedBudget(size_t bytes) {
    unusedBudget_ = bytes;
    dropUnusedOverBudget();
}

size_t TextureCache::unusedBytes() const {
    size_t bytes = 0;
    for (const auto& [path, e] : byPath_)
        if (e.texture.use_count() == 1) bytes += pixelBytes(*e.texture);
    return bytes;
}

void TextureCache::dropUnusedOverBudget(const Texture* added) {
    // One pass finds the unused pictures and their bytes (a scene being built asks for hundreds
    // of pictures, each a call); the least recently asked for go first.
    std::vector<std::pair<uint64_t, decltype(byPath_)::iterator>> unused;
    size_t bytes = added ? pixelBytes(*added) : 0;
    for (auto it = byPath_.begin(); it != byPath_.end(); ++it)
        if (it->second.texture.use_count() == 1) {
            bytes += pixelBytes(*it->second.texture);
            unused.emplace_back(it->second.lastAsked, it);
        }
    if (bytes <= unusedBudget_) return;
    std::sort(unused.begin(), unused.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [asked, it] : unused) {
        if (bytes <= unusedBudget_) break;
        bytes -= pixelBytes(*it->second.texture);
        byPath_.erase(it);
    }
}

TexturePtr TextureCache::standInFor(const std::string& file, const std::string& fault) {
    // A missing or broken button must not leave a child with a dead screen: show something
    // of the right size that can be seen and touched, and say so where a person reads it.
    const std::optional<Size> size = standInSize_ && !file.empty() ? standInSize_(file) : std::nullopt;
    if (!size || !(size->width >= 1) || !(size->height >= 1) || !(size->width * size->height <= kStandInPixels))
        return nullptr;
    const std::pair<int, int> key{int(size->width), int(size->height)};
    TexturePtr t = standIns_[key].lock();
    if (!t) {
        int64_t shown = int64_t(key.first) * key.second;
        std::erase_if(standIns_, [&](const auto& kv) {
            if (kv.second.expired()) return kv.first != key;
            shown += int64_t(kv.first.first) * kv.first.second;
            return false;
        });
        if (shown <= kStandInPixels) t = Texture::standIn(key.first, key.second);
        if (t) standIns_[key] = t;
    }
    if (told_.insert(file).second) {
        if (t)
            std::fprintf(stderr, "cakeparty: picture %s %s; showing a %dx%d stand-in\n", file.c_str(), fault.c_str(),
                         t->width(), t->height());
        else
            std::fprintf(stderr, "cakeparty: picture %s %s; no room for a %dx%d stand-in, left empty\n",
                         file.c_str(), fault.c_str(), key.first, key.second);
    }
    return t;
}

void TextureCache::removeAllTextures() {
    byPath_.clear();
    // Forget the pictures nothing shows any more, so this record stays as small as the scenes.
    std::erase_if(handedOut_, [](const auto& kv) { return kv.second.texture.expired(); });
}

void TextureCache::expectPicture(const std::string& path, int width, int height, std::shared_ptr<BackgroundJob> writer) {
    byPath_.erase(path);
    if (width > 0 && height > 0 && writer) expected_[path] = {width, height, std::move(writer)};
}

void TextureCache::forgetExpectedPicture(const std::string& path) { expected_.erase(path); }

void TextureCache::removeTextureForKey(const std::string& file) {
    byPath_.erase(file);
    const std::string path = fullPath(file);
    if (!path.empty()) byPath_.erase(path);
}

TexturePtr TextureCache::getTextureForKey(const std::string& file) const {
    if (auto it = byPath_.find(file); it != byPath_.end()) return it->second.texture;
    const std::string path = fullPath(file);
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second.texture;
    return nullptr;
}

}  // namespace engine
