#include "engine/render/texture_cache.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"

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
    const std::string path = fullPath(file);
    if (path.empty()) {
        diag::report(file.empty() ? "(no name)" : file, "picture not found");
        return standInFor(file, "is missing");
    }
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
    // Sizes now, pixels on the worker: building a scene does not wait for its pictures.
    TexturePtr t = Texture::loadPngAhead(path);
    if (!t) return standInFor(file, "cannot be decoded (--verbose says why)");
    byPath_[path] = t;
    return t;
}

TexturePtr TextureCache::standInFor(const std::string& file, const char* fault) {
    // A missing or broken button must not leave a child with a dead screen: show something
    // of the right size that can be seen and touched, and say so where a person reads it.
    const std::optional<Size> size = standInSize_ && !file.empty() ? standInSize_(file) : std::nullopt;
    if (!size || !(size->width >= 1) || !(size->height >= 1)) return nullptr;
    TexturePtr t = Texture::standIn(int(size->width), int(size->height));
    if (t && told_.insert(file).second)
        std::fprintf(stderr, "cakeparty: picture %s %s; showing a %dx%d stand-in\n", file.c_str(), fault, t->width(),
                     t->height());
    return t;
}

void TextureCache::removeAllTextures() { byPath_.clear(); }

void TextureCache::removeTextureForKey(const std::string& file) {
    byPath_.erase(file);
    const std::string path = fullPath(file);
    if (!path.empty()) byPath_.erase(path);
}

TexturePtr TextureCache::getTextureForKey(const std::string& file) const {
    if (auto it = byPath_.find(file); it != byPath_.end()) return it->second;
    const std::string path = fullPath(file);
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
    return nullptr;
}

}  // namespace engine
