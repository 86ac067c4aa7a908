// A picture in memory: a premultiplied ARGB cairo image surface with its size in pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

class Texture;
class PngDecodeJob;
using TexturePtr = std::shared_ptr<Texture>;

/// Pictures with more pixels than this are refused before decoding; no real asset comes near.
inline constexpr int64_t kMaxPicturePixels = int64_t{4096} * 4096;

/// Width and height as a PNG's header gives them.
struct PngHeader {
    int width = 0, height = 0;
};

class Texture : public std::enable_shared_from_this<Texture> {
public:
    /// Takes over one reference to `surface` (which must be an ARGB32 image surface).
    explicit Texture(cairo_surface_t* surface);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Decodes a PNG file; null (and a diagnostic) when it is missing, corrupt or has more than
    /// `maxPixels` pixels.
    static TexturePtr loadPng(const std::string& path, int64_t maxPixels = kMaxPicturePixels);
    /// Like loadPng, but only reads the file and checks it (header, size, every chunk whole) now;
    /// the pixels are decoded on a worker thread, or by the first use that needs them. A file
    /// refused now gives null and, when `why` is given, the reason there.
    static TexturePtr loadPngAhead(const std::string& path, int64_t maxPixels = kMaxPicturePixels,
                                   std::string* why = nullptr);
    /// A picture of the given size whose pixels `job` is decoding (see loadPngAhead).
    Texture(int width, int height, std::shared_ptr<PngDecodeJob> job);
    /// Decodes PNG bytes held in memory; null (and a diagnostic naming `what`, and the reason in
    /// `why` when given) when they are corrupt or have more than `maxPixels` pixels.
    static TexturePtr loadPngData(const std::vector<uint8_t>& bytes, const std::string& what,
                                  int64_t maxPixels = kMaxPicturePixels, std::string* why = nullptr);
    /// The size a PNG's header claims; nullopt (with the reason) when it is not a PNG.
    static std::optional<PngHeader> readPngHeader(const std::vector<uint8_t>& bytes, std::string* why = nullptr);
    /// From straight-alpha RGBA bytes, rows top-down (width * height * 4 bytes); null on a size mismatch.
    static TexturePtr fromRGBA(int width, int height, const std::vector<uint8_t>& rgba);
    /// From premultiplied ARGB32 pixels (cairo's layout), rows top-down (width * height entries);
    /// null on a size mismatch.
    static TexturePtr fromArgb32(int width, int height, const std::vector<uint32_t>& pixels);
    /// A stand-in for a missing picture: pale pink, a magenta frame and cross, plainly not art.
    /// Null when the size is not positive or too large.
    static TexturePtr standIn(int width, int height);
    /// A picture of one colour, for tests and placeholders.
    static TexturePtr solid(int width, int height, Color4B color);

    /// Size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    /// Size in points (one pixel per point).
    Size getContentSize() const { return {float(width_), float(height_)}; }

    /// The pixels; waits for them (or decodes them here) when they are still being decoded.
    cairo_surface_t* surface() const {
        if (job_) finishDecoding();
        return surface_;
    }
    /// False while the pixels are still being decoded ahead.
    bool ready() const;
    /// Pixels being decoded ahead that turn out broken (the chunks were whole, the data in them
    /// not) show as standIn() of this size, told on standard error as picture `name`; without
    /// this call they are left clear.
    void showStandInIfBroken(const std::string& name) { standInName_ = name; }
    /// Straight-alpha colour of pixel (x, y), counted from the top-left; transparent outside.
    Color4B pixelAt(int x, int y) const;
    /// All pixels as premultiplied ARGB32, rows top-down without padding (width * height entries).
    std::vector<uint32_t> argb32Pixels() const;

    /// Call after drawing into the surface so cached tinted copies are rebuilt (and views of its
    /// pixels made anew, so nothing kept on one outlives the pixels it was found on): a new
    /// version, all of whose pixels may have changed.
    void markModified();
    /// The same when only the pixels in `changed` (from the top-left) changed, maybe none.
    void markModified(PixelBox changed);
    uint64_t version() const { return version_; }
    /// The box of pixels (from the top-left) the versions after `from` up to `to` changed, empty
    /// when none; nullopt when the few changes kept do not reach back to `from`.
    std::optional<PixelBox> changedBetween(uint64_t from, uint64_t to) const;

    /// Unique for the life of the program, for keys of prepared copies.
    uint64_t id() const { return id_; }

    /// The picture with its RGB multiplied by `tint` (rounded to steps of 8, cached); the plain
    /// surface for white. A copy stays valid until the next tinted() or piece() call.
    cairo_surface_t* tinted(Color3B tint) const;
    /// The pixels (x, y, w, h) from the top-left, tinted as above, as a surface of their own;
    /// the plain surface for the whole picture in white, and in white a view of the picture's own
    /// pixels (no copy, valid while the picture lives). Null for a rectangle outside the picture.
    cairo_surface_t* piece(int x, int y, int w, int h, Color3B tint) const;
    /// The smallest box (pixels from the top-left) holding every pixel that is not fully
    /// transparent, empty when there is none (looked at once a version).
    PixelBox ink() const;
    /// Whether every pixel on the picture's border is fully transparent (from ink()).
    bool clearEdge() const;
    /// Whether every pixel is fully opaque (looked at once a version, up to the first that is not).
    bool opaque() const;
    /// Whether every pixel is the same (looked at once a version, up to the first that is not).
    bool oneColour() const;
    /// A big box (pixels from the top-left, in whole cells of 8 from `part`'s corner) inside
    /// `part` whose pixels are all fully opaque; empty when there is none. Found once per part
    /// for a picture as loaded, while `budget` (pixels still to look at) is left, which the
    /// part then pays (the last may overdraw it); empty for a changed picture, and while not found.
    PixelBox opaqueBox(PixelBox part, int64_t& budget) const;

private:
    void finishDecoding() const;
    void dropViews() const;
    mutable cairo_surface_t* surface_;
    mutable std::shared_ptr<PngDecodeJob> job_;
    std::string standInName_;
    int width_ = 0, height_ = 0;
    uint64_t version_ = 0;
    // The boxes the last versions changed, the newest last (`version_` and those before it).
    static constexpr size_t kChangesKept = 16;
    std::vector<PixelBox> changes_;
    // What opaque(), oneColour() and ink() found, and for which version.
    struct Finding {
        uint64_t version = UINT64_MAX;
        bool value = false;
    };
    mutable Finding opaque_, oneColour_;
    mutable uint64_t inkVersion_ = UINT64_MAX;
    mutable PixelBox ink_;
    // What opaqueBox() found, by part.
    mutable std::vector<std::pair<PixelBox, PixelBox>> opaqueBoxes_;
    // Untinted pieces: views of surface_'s own pixels.
    mutable std::vector<std::pair<PixelBox, cairo_surface_t*>> views_;
    uint64_t id_;
};

/// `c` rounded to steps of 8 (255 stays 255), so nearby colours share one tinted copy.
Color3B quantisedTint(Color3B c);

}  // namespace engine
