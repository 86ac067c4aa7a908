#include "engine/render/png_bands.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/render/png_decoder.h"

namespace engine {

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool chunkIs(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// The chunk starting at `at`: whole, with a sound name and length (0 when not).
size_t chunkLength(const std::vector<uint8_t>& b, size_t at, bool* whole) {
    *whole = false;
    if (b.size() < at || b.size() - at < 12) return 0;
    const uint32_t length = be32(b.data() + at);
    if (length > 0x7fffffffu || length > b.size() - at - 12) return 0;
    for (int i = 4; i < 8; ++i)
        if (!std::isalpha(b[at + i])) return 0;
    *whole = true;
    return length;
}

bool crcHolds(const std::vector<uint8_t>& b, size_t at, size_t length) {
    return crc32(crc32(0L, Z_NULL, 0), b.data() + at + 4, uInt(length + 4)) == be32(b.data() + at + 8 + length);
}

// cairo's rounding of a premultiplied channel.
inline uint32_t premultiplied(uint32_t alpha, uint32_t colour) {
    const uint32_t t = alpha * colour + 0x80;
    return (t + (t >> 8)) >> 8;
}

// Undoes a row's filter in place: `x` the row, `up` the row above (zeros above the first).
void unfilter(uint8_t type, uint8_t* x, const uint8_t* up, size_t n, size_t bpp) {
    switch (type) {
    case 1:
        for (size_t i = bpp; i < n; ++i) x[i] = uint8_t(x[i] + x[i - bpp]);
        break;
    case 2:
        for (size_t i = 0; i < n; ++i) x[i] = uint8_t(x[i] + up[i]);
        break;
    case 3:
        for (size_t i = 0; i < bpp; ++i) x[i] = uint8_t(x[i] + (up[i] >> 1));
        for (size_t i = bpp; i < n; ++i) x[i] = uint8_t(x[i] + ((x[i - bpp] + up[i]) >> 1));
        break;
    case 4:
        for (size_t i = 0; i < bpp; ++i) x[i] = uint8_t(x[i] + up[i]);  // left and corner are 0
        for (size_t i = bpp; i < n; ++i) {
            const int a = x[i - bpp], b = up[i], c = up[i - bpp];
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            x[i] = uint8_t(x[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
        }
        break;
    default: break;
    }
}

}  // namespace

PngBandDecoder::PngBandDecoder(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

PngBandDecoder::~PngBandDecoder() {
    if (zOpen_) inflateEnd(&z_);
    if (surface_) cairo_surface_destroy(surface_);
}

bool PngBandDecoder::step() {
    bool more = true;
    switch (phase_) {
    case Phase::Start: more = start(); break;
    case Phase::Rows: more = rows(); break;
    case Phase::End: more = end(); break;
    case Phase::Whole:
        surface_ = decodePngSurface(bytes_, &why_);
        phase_ = Phase::Done;
        return true;
    case Phase::Done: return true;
    }
    if (!more) {
        // Something this decoder does not take: cairo's decoder does it all, from the start.
        if (zOpen_) inflateEnd(&z_);
        zOpen_ = false;
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = nullptr;
        phase_ = Phase::Whole;
    }
    return phase_ == Phase::Done;
}

cairo_surface_t* PngBandDecoder::take(std::string* why) {
    cairo_surface_t* s = surface_;
    surface_ = nullptr;
    if (why) *why = why_;
    return s;
}

// The header and the chunks before the image data; false for anything but the plain case.
bool PngBandDecoder::start() {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const std::vector<uint8_t>& b = bytes_;
    bool whole = false;
    if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return false;
    if (chunkLength(b, 8, &whole) != 13 || !whole || !chunkIs(&b[12], "IHDR") || !crcHolds(b, 8, 13)) return false;
    const uint32_t w = be32(&b[16]), h = be32(&b[20]);
    const uint8_t* f = &b[24];  // depth, colour type, compression, filter, interlace
    if (w == 0 || h == 0 || w > 32767 || h > 32767 || f[0] != 8 || (f[1] != 2 && f[1] != 6) || f[2] || f[3] || f[4])
        return false;
    width_ = int(w), height_ = int(h), channels_ = f[1] == 6 ? 4 : 3;
    bool palette = false;
    for (at_ = 33;;) {
        const size_t length = chunkLength(b, at_, &whole);
        const uint8_t* type = &b[at_ + 4];
        if (!whole) return false;
        if (chunkIs(type, "IDAT")) {
            chunkData_ = at_ + 8;
            chunkLength_ = length;
            chunkCrc_ = crc32(crc32(0L, Z_NULL, 0), type, 4);
            at_ += 12 + length;
            break;
        }
        // Ancillary chunks change nothing cairo makes of such a picture, but transparency
        // does; a suggested palette is allowed once.
        const bool critical = !(type[0] & 0x20);
        if ((critical && (!chunkIs(type, "PLTE") || palette)) || chunkIs(type, "tRNS") || !crcHolds(b, at_, length))
            return false;
        palette = palette || critical;
        at_ += 12 + length;
    }
    if (inflateInit(&z_) != Z_OK) return false;
    zOpen_ = true;
    z_.next_in = const_cast<Bytef*>(&b[chunkData_]);
    z_.avail_in = uInt(chunkLength_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return false;
    const size_t rowBytes = size_t(width_) * channels_;
    line_.assign(1 + rowBytes, 0);
    previous_.assign(1 + rowBytes, 0);
    phase_ = Phase::Rows;
    return true;
}

// The current image data chunk is read: checks it and moves to the next, which must be one.
bool PngBandDecoder::nextDataBytes() {
    if (be32(&bytes_[chunkData_ + chunkLength_]) != uint32_t(chunkCrc_)) return false;
    bool whole = false;
    const size_t length = chunkLength(bytes_, at_, &whole);
    if (!whole || !chunkIs(&bytes_[at_ + 4], "IDAT")) return false;
    chunkData_ = at_ + 8;
    chunkLength_ = length;
    chunkCrc_ = crc32(crc32(0L, Z_NULL, 0), &bytes_[at_ + 4], 4);
    at_ += 12 + length;
    z_.next_in = const_cast<Bytef*>(&bytes_[chunkData_]);
    z_.avail_in = uInt(chunkLength_);
    return true;
}

bool PngBandDecoder::rows() {
    const size_t rowBytes = line_.size() - 1;
    const int band = int(std::max<size_t>(1, kBandBytes / rowBytes));
    for (int n = 0; n < band && row_ < height_; ++n, ++row_) {
        z_.next_out = line_.data();
        z_.avail_out = uInt(line_.size());
        while (z_.avail_out > 0) {
            if (z_.avail_in == 0 && !nextDataBytes()) return false;
            const Bytef* in = z_.next_in;
            const int status = inflate(&z_, Z_NO_FLUSH);
            chunkCrc_ = crc32(chunkCrc_, in, uInt(z_.next_in - in));
            if (status == Z_STREAM_END) {
                if (z_.avail_out > 0 || row_ != height_ - 1) return false;  // the data ends early
            } else if (status != Z_OK && !(status == Z_BUF_ERROR && z_.avail_in == 0)) {
                return false;
            }
        }
        if (line_[0] > 4) return false;
        unfilter(line_[0], line_.data() + 1, previous_.data() + 1, rowBytes, size_t(channels_));
        convertRow();
        line_.swap(previous_);
    }
    if (row_ == height_) phase_ = Phase::End;
    return true;
}

// One row into the surface as cairo's decoder leaves it: premultiplied ARGB, opaque for RGB.
void PngBandDecoder::convertRow() {
    const uint8_t* p = line_.data() + 1;
    auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_) +
                                            size_t(row_) * size_t(cairo_image_surface_get_stride(surface_)));
    if (channels_ == 3) {
        for (int x = 0; x < width_; ++x, p += 3) out[x] = 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        return;
    }
    for (int x = 0; x < width_; ++x, p += 4) {
        const uint32_t a = p[3];
        if (a == 0xff)
            out[x] = 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        else if (a == 0)
            out[x] = 0;
        else
            out[x] = a << 24 | premultiplied(a, p[0]) << 16 | premultiplied(a, p[1]) << 8 | premultiplied(a, p[2]);
    }
}

// After the last row: the data must end there, and the file with its end chunk.
bool PngBandDecoder::end() {
    uint8_t extra = 0;
    for (;;) {
        z_.next_out = &extra;
        z_.avail_out = 1;
        const Bytef* in = z_.next_in;
        const int status = inflate(&z_, Z_NO_FLUSH);
        chunkCrc_ = crc32(chunkCrc_, in, uInt(z_.next_in - in));
        if (z_.avail_out == 0) return false;  // more data than rows
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && status != Z_BUF_ERROR) return false;
        if (z_.avail_in == 0 && !nextDataBytes()) return false;
    }
    // Nothing may follow the stream in the image data; then ancillary chunks and the end.
    if (z_.avail_in != 0 || be32(&bytes_[chunkData_ + chunkLength_]) != uint32_t(chunkCrc_)) return false;
    inflateEnd(&z_);
    zOpen_ = false;
    for (bool whole = false;;) {
        const size_t length = chunkLength(bytes_, at_, &whole);
        const uint8_t* type = &bytes_[at_ + 4];
        if (!whole || !crcHolds(bytes_, at_, length)) return false;
        if (chunkIs(type, "IEND")) break;
        if (!(type[0] & 0x20)) return false;
        at_ += 12 + length;
    }
    cairo_surface_mark_dirty(surface_);
    phase_ = Phase::Done;
    return true;
}

}  // namespace engine
