#include "engine/render/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

void put32(std::string& s, uint32_t v) {
    for (int k = 24; k >= 0; k -= 8) s.push_back(char(uint8_t(v >> k)));
}

void chunk(std::string& png, const char* type, const std::vector<uint8_t>& data) {
    put32(png, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.append(reinterpret_cast<const char*>(body.data()), body.size());
    put32(png, uint32_t(::crc32(0L, body.data(), uInt(body.size()))));
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One filtered row at a time into one deflate stream: no whole-picture intermediate copies,
// which for a full-window snapshot cost more in fresh pages than the filtering itself.
class IdatStream {
public:
    IdatStream() {
        // Run-length matching at the fastest level: the filtered rows of a snapshot are mostly
        // runs of zeros, and a capture must not hold up the scene change.
        ok_ = deflateInit2(&z_, 1, Z_DEFLATED, 15, 8, Z_RLE) == Z_OK;
    }
    ~IdatStream() {
        if (ok_) deflateEnd(&z_);
    }
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;

    bool add(const uint8_t* bytes, size_t n) { return run(bytes, n, Z_NO_FLUSH); }
    bool finish() { return run(nullptr, 0, Z_FINISH); }
    const std::vector<uint8_t>& data() const { return out_; }

private:
    bool run(const uint8_t* bytes, size_t n, int flush) {
        if (!ok_) return false;
        z_.next_in = const_cast<Bytef*>(bytes);
        z_.avail_in = uInt(n);
        uint8_t buf[1 << 16];
        int rc;
        do {
            z_.next_out = buf;
            z_.avail_out = sizeof buf;
            rc = deflate(&z_, flush);
            if (rc == Z_STREAM_ERROR) return ok_ = false;
            out_.insert(out_.end(), buf, buf + (sizeof buf - z_.avail_out));
        } while (z_.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        return true;
    }

    z_stream z_{};
    bool ok_ = false;
    std::vector<uint8_t> out_;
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
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !rowAt) return {};
    const size_t rowBytes = size_t(width) * channels;

    // Each row takes the filter with the smallest sum of magnitudes, the usual heuristic. A row
    // equal to the one above (the transparent margins of a snapshot) filters "up" to all zeros,
    // which nothing beats, so it skips the search.
    IdatStream idat;
    std::vector<uint8_t> above(rowBytes, 0), current(rowBytes), row(rowBytes + 1);
    for (int y = 0; y < height; ++y) {
        if (y) above.swap(current);
        rowAt(y, current.data());
        const uint8_t* cur = current.data();
        const uint8_t* up = above.data();
        uint8_t* out = row.data();
        if (std::memcmp(cur, up, rowBytes) == 0) {
            out[0] = 2;
            std::memset(out + 1, 0, rowBytes);
            if (!idat.add(out, rowBytes + 1)) return {};
            continue;
        }
        // Where this row and the one above are both zero every filter gives zero, so only the
        // span from the first to the last non-zero byte (plus one pixel) is searched.
        size_t lo = 0, hi = rowBytes;
        while (lo < rowBytes && !(cur[lo] | up[lo])) ++lo;
        while (hi > lo && !(cur[hi - 1] | up[hi - 1])) --hi;
        hi = std::min(rowBytes, hi + size_t(channels));
        auto magnitude = [](uint8_t v) { return uint32_t(v < 128 ? v : 256 - v); };
        // The sums are taken over every fourth pixel of the span: the same choice in practice
        // at a quarter of the cost.
        uint64_t sums[5] = {};
        for (size_t x = lo; x < hi; x += (x - lo) % size_t(channels) == size_t(channels) - 1 ? 3 * size_t(channels) + 1 : 1) {
            const int v = cur[x], b = up[x];
            const int a = x >= size_t(channels) ? cur[x - channels] : 0;
            const int c = x >= size_t(channels) ? up[x - channels] : 0;
            sums[0] += magnitude(uint8_t(v));
            sums[1] += magnitude(uint8_t(v - a));
            sums[2] += magnitude(uint8_t(v - b));
            sums[3] += magnitude(uint8_t(v - (a + b) / 2));
            sums[4] += magnitude(uint8_t(v - paeth(a, b, c)));
        }
        int bestF = 0;
        for (int f = 1; f < 5; ++f)
            if (sums[f] < sums[bestF]) bestF = f;
        out[0] = uint8_t(bestF);
        std::memset(out + 1, 0, rowBytes);
        // One loop per filter, so the choice is not remade for every byte.
        const size_t n = size_t(channels);
        auto apply = [&](auto f) {
            for (size_t x = lo; x < std::min(hi, n); ++x) out[1 + x] = f(cur[x], 0, up[x], 0);
            for (size_t x = std::max(lo, n); x < hi; ++x) out[1 + x] = f(cur[x], cur[x - n], up[x], up[x - n]);
        };
        switch (bestF) {
            case 0: apply([](int v, int, int, int) { return uint8_t(v); }); break;
            case 1: apply([](int v, int a, int, int) { return uint8_t(v - a); }); break;
            case 2: apply([](int v, int, int b, int) { return uint8_t(v - b); }); break;
            case 3: apply([](int v, int a, int b, int) { return uint8_t(v - (a + b) / 2); }); break;
            default: apply([](int v, int a, int b, int c) { return uint8_t(v - paeth(a, b, c)); }); break;
        }
        if (!idat.add(out, rowBytes + 1)) return {};
    }
    if (!idat.finish()) return {};

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {uint32_t(width), uint32_t(height)})
        for (int k = 24; k >= 0; k -= 8) ihdr.push_back(uint8_t(v >> k));
    ihdr.insert(ihdr.end(), {8, uint8_t(channels == 4 ? 6 : 2), 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", idat.data());
    chunk(png, "IEND", {});
    return png;
}

}  // namespace engine
