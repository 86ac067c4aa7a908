#include "engine/render/png_writer.h"

#include "engine/render/deflate_rle.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

void put32(std::string& s, uint32_t v) {
    for (int k = 24; k >= 0; k -= 8) s.push_back(char(uint8_t(v >> k)));
}

void chunk(std::string& png, const char* type, const uint8_t* data, size_t n) {
    put32(png, uint32_t(n));
    const size_t start = png.size();
    png.append(type, 4);
    png.append(reinterpret_cast<const char*>(data), n);
    put32(png, uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(png.data() + start), uInt(n + 4))));
}

// Paeth's predictor of one byte from its left (a), upper (b) and upper-left (c) neighbours.
int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

#if defined(__SSE2__)
// The same predictor on eight 16-bit lanes.
__m128i paeth8(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c), abc = _mm_add_epi16(bc, ac);
    const __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
    const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
    const __m128i pc = _mm_max_epi16(abc, _mm_sub_epi16(zero, abc));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i useC = _mm_cmpgt_epi16(pb, pc);
    const __m128i orC = _mm_or_si128(_mm_and_si128(useC, c), _mm_andnot_si128(useC, b));
    return _mm_or_si128(_mm_and_si128(notA, orC), _mm_andnot_si128(notA, a));
}
#endif

// Paeth-filters bytes [lo, hi) of row `cur` under row `up` into `out`; `n` bytes a pixel.
void paethSpan(const uint8_t* cur, const uint8_t* up, uint8_t* out, size_t lo, size_t hi, size_t n) {
    size_t x = lo;
    for (; x < std::min(hi, n); ++x) out[x] = uint8_t(cur[x] - up[x]);  // no left neighbour
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= hi; x += 16) {
        auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        const __m128i a = load(cur + x - n), b = load(up + x), c = load(up + x - n);
        const __m128i low = paeth8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i high = paeth8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_sub_epi8(load(cur + x), _mm_packus_epi16(low, high)));
    }
#endif
    for (; x < hi; ++x) out[x] = uint8_t(cur[x] - paeth(cur[x - n], up[x], up[x - n]));
}

// The zlib stream of the filtered rows, deflated straight into the PNG being built: runs and
// literals only (filtered rows are mostly runs of zeros), and a capture must not hold up the
// game.
class IdatStream {
public:
    explicit IdatStream(std::string& out) : out_(out), deflater_(out) {
        out_.append("\x78\x01", 2);  // deflate, 32 KB window, fastest
    }
    void addRow(const uint8_t* row, size_t n) { deflater_.add(row, n); }
    void finish() {
        deflater_.finish();
        put32(out_, deflater_.adler32());
    }

private:
    std::string& out_;
    RleDeflater deflater_;
};

}  // namespace

std::string encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return {};
    const size_t rowBytes = size_t(width) * channels;
    if (pixels.size() != rowBytes * height) return {};
    return encodePngRows(width, height, channels,
                         [&](int y, uint8_t* out) { std::memcpy(out, &pixels[rowBytes * size_t(y)], rowBytes); });
}

std::string encodePngRows(int width, int height, int channels, const std::function<void(int, uint8_t*)>& rowAt) {
    if (!rowAt) return {};
    PngRowEncoder encoder(width, height, channels);
    encoder.addRows(rowAt, height);
    return encoder.finish();
}

struct PngRowEncoder::State {
    State(int w, int h, int c) : width(w), height(h), channels(c), rowBytes(size_t(w) * c) {}
    int width, height, channels, y = 0;
    size_t rowBytes, idatAt = 0;
    std::string png;
    std::unique_ptr<IdatStream> idat;
    std::vector<uint8_t> above, current, row;
};

PngRowEncoder::PngRowEncoder(int width, int height, int channels) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return;
    s_ = std::make_unique<State>(width, height, channels);
    std::string& png = s_->png;
    png.assign("\x89PNG\r\n\x1a\n", 8);
    uint8_t ihdr[13] = {};
    for (int k = 0; k < 4; ++k) {
        ihdr[k] = uint8_t(uint32_t(width) >> (24 - 8 * k));
        ihdr[4 + k] = uint8_t(uint32_t(height) >> (24 - 8 * k));
    }
    ihdr[8] = 8;
    ihdr[9] = channels == 4 ? 6 : 2;
    chunk(png, "IHDR", ihdr, sizeof ihdr);

    // One IDAT chunk, its length filled in at the end.
    s_->idatAt = png.size();
    put32(png, 0);
    png.append("IDAT", 4);
    s_->idat = std::make_unique<IdatStream>(png);
    s_->above.assign(s_->rowBytes, 0);
    s_->current.resize(s_->rowBytes);
    s_->row.assign(s_->rowBytes + 1, 0);
}

PngRowEncoder::~PngRowEncoder() = default;

bool PngRowEncoder::addRows(const std::function<void(int y, uint8_t* out)>& rowAt, int rows) {
    if (!s_) return true;
    State& s = *s_;
    const size_t rowBytes = s.rowBytes, n = size_t(s.channels);
    // Every row is Paeth-filtered: on drawn pictures it compresses within a few per cent of
    // choosing the best filter per row, at a fraction of the cost. A row equal to the one above
    // (the flat margins of a capture) filters to all zeros either way and skips the work.
    for (const int end = s.y + std::min(rows, s.height - s.y); s.y < end; ++s.y) {
        if (s.y) s.above.swap(s.current);
        rowAt(s.y, s.current.data());
        const uint8_t* cur = s.current.data();
        const uint8_t* up = s.above.data();
        uint8_t* out = s.row.data() + 1;
        if (std::memcmp(cur, up, rowBytes) == 0) {
            s.row[0] = 2;  // up
            std::memset(out, 0, rowBytes);
            s.idat->addRow(s.row.data(), rowBytes + 1);
            continue;
        }
        // Where this row and the one above are both zero the filter gives zero, so only the
        // span from the first to the last non-zero byte (plus one pixel) is filtered.
        size_t lo = 0, hi = rowBytes;
        while (lo < rowBytes && !(cur[lo] | up[lo])) ++lo;
        while (hi > lo && !(cur[hi - 1] | up[hi - 1])) --hi;
        hi = std::min(rowBytes, hi + n);
        s.row[0] = 4;  // Paeth
        std::memset(out, 0, lo);
        paethSpan(cur, up, out, lo, hi, n);
        std::memset(out + hi, 0, rowBytes - hi);
        s.idat->addRow(s.row.data(), rowBytes + 1);
    }
    return s.y == s.height;
}

std::string PngRowEncoder::finish() {
    if (!s_ || s_->y != s_->height) return {};
    std::string& png = s_->png;
    s_->idat->finish();
    const size_t idatAt = s_->idatAt, idatBytes = png.size() - idatAt - 8;
    for (int k = 0; k < 4; ++k) png[idatAt + k] = char(uint8_t(uint32_t(idatBytes) >> (24 - 8 * k)));
    put32(png, uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(png.data() + idatAt + 4), uInt(idatBytes + 4))));
    chunk(png, "IEND", nullptr, 0);
    std::string out = std::move(png);
    s_.reset();
    return out;
}

}  // namespace engine
