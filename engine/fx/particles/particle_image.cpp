/*
 * Turns PNG or TIFF bytes, plain or compressed, into pixels without writing to disk.
 * decodeParticleImage() first unpacks a gzip or zlib wrapper, then picks a decoder by the leading
 * bytes; readParticleImageFile() merely feeds it a file's contents. TIFF data reaches libtiff
 * through callbacks over a Reader that borrows the byte vector. Failures come back as nullopt, and
 * limits apply to both the inflated size and the pixel count.
 */
#include "engine/fx/particles/particle_image.h"

#include <tiffio.h>
#include <zlib.h>

#include <cstdarg>
#include <cstring>
#include <limits>

#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

bool startsWith(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> magic) {
    if (b.size() < magic.size()) return false;
    return std::equal(magic.begin(), magic.end(), b.begin());
}

bool isGzip(const std::vector<uint8_t>& b) { return startsWith(b, {0x1f, 0x8b}); }
// zlib has no fixed magic: the low nibble must be 8 (deflate) and the first two bytes, read
// big-endian, a multiple of 31. For example 0x78 0x9c is 30876, or 31 * 996.
bool isZlib(const std::vector<uint8_t>& b) {
    return b.size() >= 2 && (b[0] & 0x0f) == 8 && ((b[0] << 8) | b[1]) % 31 == 0;
}
bool isPng(const std::vector<uint8_t>& b) { return startsWith(b, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}); }
bool isTiff(const std::vector<uint8_t>& b) {
    return startsWith(b, {'I', 'I', 42, 0}) || startsWith(b, {'M', 'M', 0, 42});
}

constexpr int64_t kMaxPixels = kMaxParticlePixels;

// A read cursor over borrowed bytes. pos must stay between 0 and the size, because tiffRead()
// subtracts it from the size without a check.
struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

// libtiff reads through these callbacks so the picture never touches the disk.
tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t size) {
    auto* r = static_cast<Reader*>(h);
    // Near the end this gives a short count, and 0 at the end itself.
    const size_t n = std::min<size_t>(size_t(size), r->bytes->size() - r->pos);
    std::memcpy(buf, r->bytes->data() + r->pos, n);
    r->pos += n;
    return tmsize_t(n);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* r = static_cast<Reader*>(h);
    int64_t base = whence == SEEK_CUR ? int64_t(r->pos) : whence == SEEK_END ? int64_t(r->bytes->size()) : 0;
    // The signed cast recovers negative offsets from the unsigned toff_t: in 100 bytes, SEEK_END
    // with -8 lands on 92. A refused seek leaves pos unchanged.
    const int64_t target = base + int64_t(off);
    if (target < 0 || target > int64_t(r->bytes->size())) return toff_t(-1);
    r->pos = size_t(target);
    return toff_t(target);
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return toff_t(static_cast<Reader*>(h)->bytes->size()); }
// Returning 0 reports that no mapping is available, so libtiff falls back to tiffRead().
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}
// A nonzero result marks the message as handled, which keeps libtiff's global handlers from
// printing it.
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

std::optional<ParticleImage> decodeTiff(const std::vector<uint8_t>& bytes) {
    // Must outlive tif, which keeps a pointer to it until TIFFClose().
    Reader reader{&bytes};
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffQuiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(kMaxPixels * 4));
    TIFF* tif = TIFFClientOpenExt("embedded", "rm", &reader, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  tiffMap, tiffUnmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif) return std::nullopt;
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // Tested before the raster is allocated. A missing size tag leaves its variable at 0 and is
    // refused here too; 1024x1024 is the largest square that passes.
    if (w == 0 || h == 0 || int64_t(w) * int64_t(h) > kMaxPixels) {
        TIFFClose(tif);
        if (w && h) diag::report("embedded", "TIFF picture too large (" + std::to_string(w) + "x" + std::to_string(h) + ")");
        return std::nullopt;
    }
    std::vector<uint32_t> raster(size_t(w) * h);
    // The top-left orientation gives rows from top to bottom, as ParticleImage expects; the final
    // 0 asks libtiff to carry on after read errors.
    const int ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    if (!ok) return std::nullopt;
    ParticleImage img;
    img.width = int(w);
    img.height = int(h);
    img.pixels.resize(raster.size());
    // libtiff hands out associated (premultiplied) RGBA; cairo wants it packed as ARGB.
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t p = raster[i];
        // libtiff packs red in the lowest byte, so red and blue trade places: 0x80402010 becomes
        // 0x80102040.
        img.pixels[i] = (TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
    }
    return img;
}

}  // namespace

// Inflates in 16 KB chunks until zlib reports the end of the stream. Any other outcome, including
// empty input, yields nullopt rather than partial data.
std::optional<std::vector<uint8_t>> inflateBytes(const std::vector<uint8_t>& packed, size_t limit) {
    z_stream zs{};
    // 15 + 32: accept both gzip and zlib headers.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    zs.next_in = const_cast<Bytef*>(packed.data());
    zs.avail_in = uInt(std::min<size_t>(packed.size(), std::numeric_limits<uInt>::max()));
    unsigned char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        // Checked after each chunk, so the output overshoots the limit by at most one chunk before
        // the loop gives up.
        if (out.size() > limit) {
            rc = Z_MEM_ERROR;
            break;
        }
        // Spare output room with no input left means zlib has nothing more to give. A full chunk
        // may still have output pending, so that case loops again.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR;  // truncated stream
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

std::optional<ParticleImage> decodeParticleImage(const std::vector<uint8_t>& bytes, const std::string& what) {
    // Declared outside the branch because raw may point into it for the rest of the function.
    std::optional<std::vector<uint8_t>> inflated;
    const std::vector<uint8_t>* raw = &bytes;
    // Only one compressed layer is removed; whatever is inside must then be PNG or TIFF.
    if (isGzip(bytes) || (!isPng(bytes) && !isTiff(bytes) && isZlib(bytes))) {
        inflated = inflateBytes(bytes);
        if (!inflated) {
            diag::report(what, "embedded picture: corrupt compressed data");
            return std::nullopt;
        }
        raw = &*inflated;
    }
    if (isPng(*raw)) {
        const TexturePtr png = Texture::loadPngData(*raw, what, kMaxPixels);  // says itself what was wrong
        if (!png) return std::nullopt;
        return ParticleImage{png->width(), png->height(), png->argb32Pixels()};
    }
    if (!isTiff(*raw)) {
        diag::report(what, "picture is neither PNG nor TIFF");
        return std::nullopt;
    }
    std::optional<ParticleImage> img = decodeTiff(*raw);
    if (!img || img->width <= 0 || img->height <= 0) {
        diag::report(what, "corrupt picture data");
        return std::nullopt;
    }
    return img;
}

std::optional<ParticleImage> readParticleImageFile(const std::string& path) {
    const std::optional<std::vector<uint8_t>> bytes = FileUtils::readFileAt(path);
    if (!bytes) {
        diag::report(path, "cannot open picture");
        return std::nullopt;
    }
    return decodeParticleImage(*bytes, path);
}

}  // namespace engine
