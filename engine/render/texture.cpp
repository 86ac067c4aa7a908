#include "engine/render/texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"
#include "engine/render/png_decoder.h"
#include "engine/render/premultiplied.h"
#include "engine/render/stamp_copies.h"
#include "engine/render/surface_cache.h"

namespace engine {

namespace {

// Raised before use, so the first picture gets id 1. Ids are not reused, unlike addresses, so a
// cache key made from one cannot match a later picture.
uint64_t nextTextureId = 0;

// Rounds to the nearest multiple of 8: 99 gives 96 and 100 gives 104. Values from 252 up need
// their own case, because 252 + 4 is 256, which would wrap to 0 in a byte and turn the brightest
// tints black.
uint8_t quantised(uint8_t v) { return v >= 252 ? 255 : uint8_t((v + 4) & ~7); }

// A blank ARGB32 surface; null when cairo cannot make one.
cairo_surface_t* newArgbSurface(int width, int height) {
    // On failure cairo returns an error surface rather than null, so the status has to be asked
    // for, and the error object still has to be released.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) return s;
    cairo_surface_destroy(s);
    return nullptr;
}

// Pale pink with a magenta frame and cross; null when cairo cannot make the surface.
cairo_surface_t* standInSurface(int width, int height) {
    cairo_surface_t* s = newArgbSurface(width, height);
    if (!s) return nullptr;
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1.0, 0.86, 0.92);
    cairo_paint(cr);
    const double line = std::max(2.0, std::min(width, height) / 24.0);
    cairo_set_source_rgb(cr, 0.8, 0.0, 0.5);
    cairo_set_line_width(cr, line);
    // A stroke straddles its path, so the frame is inset by half the line width to keep its full
    // thickness inside the picture.
    cairo_rectangle(cr, line / 2, line / 2, width - line, height - line);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, width, height);
    cairo_move_to(cr, width, 0);
    cairo_line_to(cr, 0, height);
    cairo_stroke(cr);
    // Releases just the context; the reference from newArgbSurface passes to the caller.
    cairo_destroy(cr);
    return s;
}

}  // namespace

// piece() applies this before looking for a cached copy, so callers need not round their tints
// first.
Color3B quantisedTint(Color3B c) { return {quantised(c.r), quantised(c.g), quantised(c.b)}; }

// The size is read from the surface itself, and the reference taken over here is given back in the
// destructor.
Texture::Texture(cairo_surface_t* surface) : surface_(surface), id_(++nextTextureId) {
    width_ = cairo_image_surface_get_width(surface_);
    height_ = cairo_image_surface_get_height(surface_);
}

// The size comes from the caller and is a promise: finishDecoding() replaces a decoded surface of
// another size, so width() and height() can be used before the pixels exist.
Texture::Texture(int width, int height, std::shared_ptr<PngDecodeJob> job)
    : surface_(nullptr), job_(std::move(job)), width_(width), height_(height), id_(++nextTextureId) {}

// A finished job still counts as ready while its surface has not been collected; the next
// surface() call does that.
bool Texture::ready() const { return !job_ || job_->done(); }

// Called from surface() while job_ is set; it is const because decoding late does not change what
// the picture is, and the members it fills are mutable. On return job_ is empty, so this runs once
// for a picture.
void Texture::finishDecoding() const {
    std::string why;
    surface_ = job_->take(&why);
    if (!surface_ || cairo_image_surface_get_width(surface_) != width_ ||
        cairo_image_surface_get_height(surface_) != height_) {
        // The chunks were whole but the data inside was not: a picture of the promised size,
        // the stand-in when the pack should have it (so it is seen), else clear.
        if (why.empty()) why = "picture does not match its header";
        // take() handed over ownership, so a surface of the wrong size must be released before the
        // pointer is overwritten.
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = standInName_.empty() ? nullptr : standInSurface(width_, height_);
        if (surface_) {
            std::fprintf(stderr, "cakeparty: picture %s cannot be decoded (%s); showing a %dx%d stand-in\n",
                         standInName_.c_str(), why.c_str(), width_, height_);
        } else {
            diag::report(job_->what(), why);
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
        }
    }
    job_.reset();
}

TexturePtr Texture::loadPngAhead(const std::string& path, int64_t maxPixels, std::string* why) {
    auto bytes = FileUtils::readFileAt(path);
    if (!bytes) {
        diag::report(path, "cannot read the picture");
        if (why) *why = "cannot read the picture";
        return nullptr;
    }
    const auto header = readPngHeader(*bytes);
    // Anything doubtful is decoded now, so a broken file is found (and refused) at once.
    if (!header || int64_t(header->width) * header->height > maxPixels || !pngChunksIntact(*bytes))
        return loadPngData(*bytes, path, maxPixels, why);
    // The bytes move into the job, so nothing below may read them; the header was copied out
    // before. The job is shared between the decoding queue and the texture.
    auto job = std::make_shared<PngDecodeJob>(std::move(*bytes), path);
    decodeAhead(job);
    return std::make_shared<Texture>(header->width, header->height, std::move(job));
}

Texture::~Texture() {
    // The views point into surface_'s pixels, so they go before it. The caches are then told to
    // forget what was stored under this id. If the pixels were never asked for, surface_ is still
    // null, which cairo_surface_destroy accepts.
    dropViews();
    pieceCache().forgetOwner(id_);
    transformedCache().forgetOwner(id_);
    stampCache().forgetOwner(id_);
    forgetPreparedStampCopies(id_);
    cairo_surface_destroy(surface_);
}

std::optional<PngHeader> Texture::readPngHeader(const std::vector<uint8_t>& bytes, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<PngHeader> {
        if (why) *why = reason;
        return std::nullopt;
    };
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return fail("not a PNG picture");
    // The first chunk must be the 13-byte header: length, "IHDR", width, height.
    if (bytes.size() < 8 + 8 + 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return fail("corrupt PNG: no header");
    // PNG stores its numbers with the high byte first. The signature takes bytes 0 to 7, the chunk
    // length 8 to 11 and "IHDR" 12 to 15, which puts the width at 16 and the height at 20.
    auto be32 = [&](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    const uint32_t w = be32(16), h = be32(20);
    // The upper limit makes both values fit an int, and the callers multiply them as 64-bit
    // numbers, so their pixel count cannot overflow.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return fail("corrupt PNG: bad size in the header");
    return PngHeader{int(w), int(h)};
}

TexturePtr Texture::loadPng(const std::string& path, int64_t maxPixels) {
    const auto bytes = FileUtils::readFileAt(path);
    if (!bytes) {
        diag::report(path, "cannot read the picture");
        return nullptr;
    }
    return loadPngData(*bytes, path, maxPixels);
}

TexturePtr Texture::loadPngData(const std::vector<uint8_t>& bytes, const std::string& what, int64_t maxPixels,
                                 std::string* whyOut) {
    std::string why;
    // Each failing step leaves its reason in `why` first; this reports it and passes it on to a
    // caller who asked.
    auto refuse = [&]() -> TexturePtr {
        diag::report(what, why);
        if (whyOut) *whyOut = why;
        return nullptr;
    };
    const auto header = readPngHeader(bytes, &why);
    if (!header) return refuse();
    // Checked against the header before decoding, so a small file claiming a huge size does not
    // get its pixels allocated.
    if (int64_t(header->width) * header->height > maxPixels) {
        why = "picture too large (" + std::to_string(header->width) + "x" + std::to_string(header->height) +
              ", at most " + std::to_string(maxPixels) + " pixels are decoded)";
        return refuse();
    }
    cairo_surface_t* s = decodePngSurface(bytes, &why);
    if (!s) return refuse();
    return std::make_shared<Texture>(s);
}

TexturePtr Texture::fromRGBA(int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    cairo_surface_t* s = newArgbSurface(width, height);
    if (!s) return nullptr;
    // Cairo requires a flush before its pixels are touched directly and mark_dirty after they are
    // written.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            const uint32_t a = p[3];
            // Cairo's pixel is one native 32-bit word with alpha in the top byte, then red, green
            // and blue, so the bytes are shifted into place rather than copied. Colour is scaled
            // by alpha here because the input is straight-alpha.
            row[x] = (a << 24) | (scale255(p[0], a) << 16) | (scale255(p[1], a) << 8) | scale255(p[2], a);
        }
    }
    cairo_surface_mark_dirty(s);
    return std::make_shared<Texture>(s);
}

TexturePtr Texture::fromArgb32(int width, int height, const std::vector<uint32_t>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return nullptr;
    cairo_surface_t* s = newArgbSurface(width, height);
    if (!s) return nullptr;
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Copied row by row, because cairo chooses the stride while the input has no padding. The
    // pixels are taken as premultiplied already and are not converted.
    for (int y = 0; y < height; ++y)
        std::memcpy(data + size_t(y) * stride, pixels.data() + size_t(y) * width, size_t(width) * 4);
    cairo_surface_mark_dirty(s);
    return std::make_shared<Texture>(s);
}

TexturePtr Texture::standIn(int width, int height) {
    // The product is taken in 64 bits, so two large sizes cannot wrap round and pass the limit.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPicturePixels) return nullptr;
    cairo_surface_t* s = standInSurface(width, height);
    return s ? std::make_shared<Texture>(s) : nullptr;
}

TexturePtr Texture::solid(int width, int height, Color4B c) {
    if (width <= 0 || height <= 0) return nullptr;
    // Filled as straight alpha; fromRGBA does the premultiplying, so a half-transparent colour may
    // be passed as it is.
    std::vector<uint8_t> px(size_t(width) * height * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r; px[i + 1] = c.g; px[i + 2] = c.b; px[i + 3] = c.a;
    }
    return fromRGBA(width, height, px);
}

Color4B Texture::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // surface() must come first: it finishes a pending decode, and the lines below use surface_
    // directly.
    cairo_surface_flush(surface());
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    return unpremultiply(
        reinterpret_cast<const uint32_t*>(data + size_t(y) * cairo_image_surface_get_stride(surface_))[x]);
}

std::vector<uint32_t> Texture::argb32Pixels() const {
    std::vector<uint32_t> out(size_t(width_) * height_);
    cairo_surface_flush(surface());
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.data() + size_t(y) * width_, data + size_t(y) * stride, size_t(width_) * 4);
    return out;
}

cairo_surface_t* Texture::tinted(Color3B tint) const { return piece(0, 0, width_, height_, tint); }

namespace {

// Row y of an image surface's pixels.
const uint32_t* pixelRow(cairo_surface_t* s, int y) {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s));
}

}  // namespace

bool Texture::clearEdge() const {
    // Nothing inked on the border: the ink lies inside it, or there is none.
    if (width_ <= 0 || height_ <= 0 || !cairo_image_surface_get_data(surface())) return false;
    const PixelBox i = ink();
    // x1 and y1 lie one past the ink. In a picture 10 wide, x1 = 9 means column 8 is the last
    // inked one and column 9 is clear.
    return i.empty() || (i.x0 > 0 && i.y0 > 0 && i.x1 < width_ && i.y1 < height_);
}

bool Texture::opaque() const {
    // The stored version starts at UINT64_MAX, which no real version reaches, so the first call
    // looks at the pixels. A surface without data or size counts as not opaque.
    if (opaque_.version != version_) {
        cairo_surface_t* s = surface();
        cairo_surface_flush(s);
        bool solid = cairo_image_surface_get_data(s) && width_ > 0 && height_ > 0;
        for (int y = 0; solid && y < height_; ++y) {
            const uint32_t* row = pixelRow(s, y);
            for (int x = 0; solid && x < width_; ++x) solid = (row[x] >> 24) == 255;
        }
        opaque_ = {version_, solid};
    }
    return opaque_.value;
}

bool Texture::oneColour() const {
    if (oneColour_.version != version_) {
        cairo_surface_t* s = surface();
        cairo_surface_flush(s);
        bool one = cairo_image_surface_get_data(s) && width_ > 0 && height_ > 0;
        const uint32_t first = one ? pixelRow(s, 0)[0] : 0;
        for (int y = 0; one && y < height_; ++y) {
            const uint32_t* row = pixelRow(s, y);
            // Whole words are compared, so alpha counts as well as colour.
            for (int x = 0; one && x < width_; ++x) one = row[x] == first;
        }
        oneColour_ = {version_, one};
    }
    return oneColour_.value;
}

// Searches whole 8x8 cells, so the result may be smaller than the true largest box: of a part 20
// wide, the last 4 columns are not looked at. After the first markModified() the answer is empty
// for good, since version_ does not return to 0.
PixelBox Texture::opaqueBox(PixelBox part, int64_t& budget) const {
    part = part.intersect({0, 0, width_, height_});
    constexpr int kCell = 8;
    if (version_ != 0 || part.x1 - part.x0 < kCell || part.y1 - part.y0 < kCell) return {};
    for (const auto& [p, box] : opaqueBoxes_)
        if (p == part) return box;
    // The budget says when to stop starting, not how big a part may be: a picture bigger than a
    // frame's budget (a frame-sized room) would otherwise never be looked at.
    if (budget <= 0) return {};
    // The full area is paid, and the budget may go negative; the next part not yet found is then
    // refused.
    budget -= part.area();
    cairo_surface_t* s = surface();
    cairo_surface_flush(s);
    PixelBox best;
    if (cairo_image_surface_get_data(s)) {
        // Cells whose 64 pixels are all opaque, a row of cells at a time; the largest rectangle
        // of them from the heights of opaque cells above each (a histogram's largest rectangle).
        const int cw = (part.x1 - part.x0) / kCell, ch = (part.y1 - part.y0) / kCell;
        std::vector<uint32_t> alpha(static_cast<size_t>(cw));
        std::vector<int> height(static_cast<size_t>(cw) + 1, 0), stack;
        int64_t bestArea = 0;
        for (int cy = 0; cy < ch; ++cy) {
            std::fill(alpha.begin(), alpha.end(), 0xffffffffu);
            for (int y = part.y0 + cy * kCell; y < part.y0 + (cy + 1) * kCell; ++y) {
                const uint32_t* row = pixelRow(s, y) + part.x0;
                for (int cx = 0; cx < cw; ++cx) {
                    uint32_t a = alpha[size_t(cx)];
                    // ANDing the pixels leaves 255 in the top byte just when the alpha of all 64
                    // is 255. The lower bytes become meaningless and are shifted away below.
                    for (int k = 0; k < kCell; ++k) a &= row[cx * kCell + k];
                    alpha[size_t(cx)] = a;
                }
            }
            for (int cx = 0; cx < cw; ++cx) height[size_t(cx)] = (alpha[size_t(cx)] >> 24) == 255 ? height[size_t(cx)] + 1 : 0;
            // height[cw] stays 0, so every bar ends by the last step.
            stack.clear();
            // The stack holds columns of rising height. A column is popped at the first one not
            // taller than it, which fixes how far its rectangle reaches to the right; the column
            // left beneath it fixes the left end. With heights 2, 3, 1 the step at column 2 pops 3
            // (area 3), then 2 reaching back to column 0 (area 4, the best). In cell row 2 that
            // gives a box 16x16 pixels, 8 below the part's top.
            for (int cx = 0; cx <= cw; ++cx) {
                while (!stack.empty() && height[size_t(stack.back())] >= height[size_t(cx)]) {
                    const int h = height[size_t(stack.back())];
                    stack.pop_back();
                    const int from = stack.empty() ? 0 : stack.back() + 1;
                    if (int64_t(h) * (cx - from) > bestArea) {
                        bestArea = int64_t(h) * (cx - from);
                        best = {part.x0 + from * kCell, part.y0 + (cy + 1 - h) * kCell, part.x0 + cx * kCell,
                                part.y0 + (cy + 1) * kCell};
                    }
                }
                stack.push_back(cx);
            }
        }
    }
    // Empty results are kept too, so a part without an opaque cell is not searched and paid for
    // again.
    opaqueBoxes_.emplace_back(part, best);
    return best;
}

void Texture::markModified() { markModified({0, 0, width_, height_}); }

// The findings of ink(), opaque() and oneColour() need no clearing, as their stored version no
// longer matches. Surfaces that piece() returned as views are destroyed here, so callers must ask
// for them again.
void Texture::markModified(PixelBox changed) {
    ++version_;
    // The oldest box is dropped from the front; changedBetween() relies on the newest being last.
    if (changes_.size() == kChangesKept) changes_.erase(changes_.begin());
    changes_.push_back(changed.intersect({0, 0, width_, height_}));
    opaqueBoxes_.clear();
    dropViews();
}

std::optional<PixelBox> Texture::changedBetween(uint64_t from, uint64_t to) const {
    // At version 20 with 16 boxes kept, they cover versions 5 to 20, so `from` may be 4 but not 3.
    // Equal versions skip the loop and give an empty box.
    if (from > to || to > version_ || version_ - from > changes_.size()) return std::nullopt;
    PixelBox out;
    // changes_.back() made version_, the one before it version_ - 1, and so on.
    for (uint64_t v = from + 1; v <= to; ++v) out = out.unite(changes_[changes_.size() - size_t(version_ - v) - 1]);
    return out;
}

void Texture::dropViews() const {
    for (auto& [box, view] : views_) cairo_surface_destroy(view);
    views_.clear();
}

PixelBox Texture::ink() const {
    if (inkVersion_ != version_) {
        cairo_surface_t* s = surface();
        cairo_surface_flush(s);
        PixelBox box;
        if (cairo_image_surface_get_data(s)) {
            // Blank rows are trimmed from the top and bottom first. In a blank picture top meets
            // bottom, the column loop does not run and the box stays empty. A premultiplied
            // transparent pixel is 0 as a whole word, so no alpha needs extracting.
            int top = 0, bottom = height_;
            const auto blank = [&](int y) {
                const uint32_t* row = pixelRow(s, y);
                return std::all_of(row, row + width_, [](uint32_t v) { return v == 0; });
            };
            while (top < bottom && blank(top)) ++top;
            while (bottom > top && blank(bottom - 1)) --bottom;
            int left = width_, right = 0;
            for (int y = top; y < bottom; ++y) {
                const uint32_t* row = pixelRow(s, y);
                // A row is scanned just outside the bounds found so far: once left is 3, later
                // rows look at columns 0 to 2 for ink further left, and likewise from the right
                // edge down to `right`.
                int x = 0;
                while (x < left && !row[x]) ++x;
                left = x;
                x = width_;
                while (x > right && !row[x - 1]) --x;
                right = x;
            }
            if (top < bottom) box = {left, top, right, bottom};
        }
        ink_ = box;
        inkVersion_ = version_;
    }
    return ink_;
}

cairo_surface_t* Texture::piece(int x, int y, int w, int h, Color3B tint) const {
    // Written as x > width_ - w rather than x + w > width_, as the sum could overflow for a large
    // x.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > width_ - w || y > height_ - h) return nullptr;
    // Rounding comes before the white test, so a tint such as (253, 252, 255) counts as white and
    // needs no copy.
    tint = quantisedTint(tint);
    const bool white = tint == Color3B{};
    if (white && w == width_ && h == height_) return surface();
    if (white) {
        const PixelBox box{x, y, x + w, y + h};
        for (const auto& [b, view] : views_)
            if (b == box) return view;
        cairo_surface_t* s = surface();
        cairo_surface_flush(s);
        const int stride = cairo_image_surface_get_stride(s);
        // The view starts at the piece's first pixel but keeps the whole picture's stride, so
        // stepping down a row lands in the right place. It does not own the memory.
        cairo_surface_t* view = cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(s) + size_t(y) * stride + size_t(x) * 4, CAIRO_FORMAT_ARGB32, w, h, stride);
        if (cairo_surface_status(view) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(view);
            return nullptr;
        }
        // The texture keeps the reference; callers must not destroy the view.
        views_.emplace_back(box, view);
        return view;
    }
    std::string key;
    // With the version in the key, a copy made before a change is not found again.
    for (const uint64_t v : {id_, version_}) appendKey(key, v);
    for (const int v : {x, y, w, h}) appendKey(key, v);
    appendKey(key, tint);
    if (cairo_surface_t* hit = pieceCache().find(key)) return hit;

    cairo_surface_t* out = newArgbSurface(w, h);
    if (!out) return nullptr;
    cairo_surface_flush(surface());
    cairo_surface_flush(out);
    const int sstride = cairo_image_surface_get_stride(surface_), dstride = cairo_image_surface_get_stride(out);
    const unsigned char* src = cairo_image_surface_get_data(surface_);
    unsigned char* dst = cairo_image_surface_get_data(out);
    for (int row = 0; row < h; ++row) {
        auto* s = reinterpret_cast<const uint32_t*>(src + size_t(y + row) * sstride) + x;
        auto* d = reinterpret_cast<uint32_t*>(dst + size_t(row) * dstride);
        // Multiplying premultiplied RGB by a factor <= 1 keeps it premultiplied.
        for (int col = 0; col < w; ++col) {
            const uint32_t v = s[col];
            // Alpha is carried over untouched; the tint scales just the three colours.
            d[col] = (v & 0xff000000u) | (scale255((v >> 16) & 255, tint.r) << 16) |
                     (scale255((v >> 8) & 255, tint.g) << 8) | scale255(v & 255, tint.b);
        }
    }
    cairo_surface_mark_dirty(out);
    // The copy is handed to the cache under id_, which is how the destructor's forgetOwner call
    // finds it.
    return pieceCache().put(key, id_, out);
}

}  // namespace engine
