// Pictures loaded once per full path and shared by every sprite that shows them.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/core/background.h"
#include "engine/render/texture.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    /// The picture for `file` (absolute, or found through the search paths), decoded on first
    /// use; null (and a diagnostic) when it is missing or unreadable. Failures are not remembered,
    /// so a file written later loads then. With stand-ins set, a failed picture that has a
    /// stand-in size comes back as a visible stand-in instead, told once on standard error.
    TexturePtr addImage(const std::string& file);
    /// Forgets every path; textures still shown keep living with their sprites, and a path whose
    /// file has not changed since (same file, size and time) gives its shown picture again.
    void removeAllTextures();
    /// Pictures that nothing else holds any more (those of scenes already left) stay cached for
    /// a later scene up to this many bytes of pixels, the least recently asked for dropped first,
    /// each time a new picture is added; pictures still held never count. Pictures asked for
    /// ahead of a scene are the most recent, so they stay unless they alone pass the budget.
    void setUnusedBudget(size_t bytes);
    static constexpr size_t kDefaultUnusedBytes = size_t(16) << 20;
    /// Bytes of pixels of the cached pictures that nothing else holds.
    size_t unusedBytes() const;
    /// Forgets one picture by the name or path it was added with.
    void removeTextureForKey(const std::string& file);
    /// The cached picture for `file`, or null, without loading.
    TexturePtr getTextureForKey(const std::string& file) const;

    /// A picture of `width` x `height` is being written to `path` (a full path) by `writer`. Until
    /// forgetExpectedPicture(path), addImage(path) does not wait for the write: it gives a picture
    /// of that size at once, whose pixels are decoded from the file once it is written (a clear
    /// picture of that size if the file then holds no such picture).
    void expectPicture(const std::string& path, int width, int height, std::shared_ptr<BackgroundJob> writer);
    void forgetExpectedPicture(const std::string& path);

    /// Maps a file name to a full path, "" when not found. The default asks FileUtils.
    using Resolver = std::function<std::string(const std::string&)>;
    void setResolver(Resolver r);
    std::string fullPath(const std::string& file) const;

    /// The size of the stand-in for a picture that should be there (the pack's manifest gives
    /// it), or nullopt to leave that picture empty. Unset by default: failures give null.
    /// Stand-ins of one size are one picture; together those shown hold at most
    /// kStandInPixels pixels, and one that would pass that is left empty, so sizes a manifest
    /// makes up cannot fill the memory.
    using StandInSize = std::function<std::optional<Size>(const std::string& file)>;
    void setStandIns(StandInSize sizes) { standInSize_ = std::move(sizes); }
    static constexpr int64_t kStandInPixels = kMaxPicturePixels;

private:
    TexturePtr standInFor(const std::string& file, const std::string& fault);
    void dropUnusedOverBudget(const Texture* added = nullptr);
    TextureCache();
    Resolver resolver_;
    struct Entry {
        TexturePtr texture;
        uint64_t lastAsked;
    };
    std::unordered_map<std::string, Entry> byPath_;
    /// What tells one version of a file from the next (a file replaced by renaming is another inode).
    struct FileStamp {
        uint64_t device = 0, inode = 0;
        int64_t size = -1, modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const std::string& path);
    struct Handed {
        std::weak_ptr<Texture> texture;
        FileStamp stamp;
    };
    std::unordered_map<std::string, Handed> handedOut_;  ///< every picture handed out, by path
    uint64_t asks_ = 0;
    size_t unusedBudget_ = kDefaultUnusedBytes;
    StandInSize standInSize_;
    std::set<std::string> told_;  ///< pictures already reported as stood in
    std::map<std::pair<int, int>, std::weak_ptr<Texture>> standIns_;  ///< by width and height
    struct Expected {
        int width, height;
        std::shared_ptr<BackgroundJob> writer;
    };
    std::unordered_map<std::string, Expected> expected_;
};

}  // namespace engine
