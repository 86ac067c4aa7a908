// Pictures loaded once per full path and shared by every sprite that shows them.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/render/texture.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    /// The picture for `file` (absolute, or found through the search paths), decoded on first
    /// use; null (and a diagnostic) when it is missing or unreadable. Failures are not remembered,
    /// so a file written later loads then.
    TexturePtr addImage(const std::string& file);
    /// Forgets every path; textures still shown keep living with their sprites.
    void removeAllTextures();
    /// Forgets one picture by the name or path it was added with.
    void removeTextureForKey(const std::string& file);
    /// The cached picture for `file`, or null, without loading.
    TexturePtr getTextureForKey(const std::string& file) const;

    /// Maps a file name to a full path, "" when not found. The default asks FileUtils.
    using Resolver = std::function<std::string(const std::string&)>;
    void setResolver(Resolver r);
    std::string fullPath(const std::string& file) const;

private:
    TextureCache();
    Resolver resolver_;
    std::unordered_map<std::string, TexturePtr> byPath_;
};

}  // namespace engine
