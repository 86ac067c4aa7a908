#include "engine/render/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace engine {

namespace {

// zlib does the deflate and the checksums.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& in) {
    uLongf size = compressBound(uLong(in.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, in.data(), uLong(in.size()), 6) != Z_OK) return {};
    out.resize(size);
    return out;
}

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

}  // namespace

std::string encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return {};
    const size_t rowBytes = size_t(width) * channels;
    if (pixels.size() != rowBytes * height) return {};

    // Each row takes the filter with the smallest sum of magnitudes, the usual heuristic.
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * height);
    std::vector<uint8_t> zero(rowBytes, 0), cand[5];
    for (auto& c : cand) c.resize(rowBytes);
    for (int y = 0; y < height; ++y) {
        const uint8_t* cur = &pixels[rowBytes * y];
        const uint8_t* up = y ? &pixels[rowBytes * (y - 1)] : zero.data();
        for (size_t x = 0; x < rowBytes; ++x) {
            const int a = x >= size_t(channels) ? cur[x - channels] : 0;
            const int b = up[x];
            const int c = x >= size_t(channels) ? up[x - channels] : 0;
            cand[0][x] = cur[x];
            cand[1][x] = uint8_t(cur[x] - a);
            cand[2][x] = uint8_t(cur[x] - b);
            cand[3][x] = uint8_t(cur[x] - (a + b) / 2);
            cand[4][x] = uint8_t(cur[x] - paeth(a, b, c));
        }
        int bestF = 0;
        uint64_t bestSum = UINT64_MAX;
        for (int f = 0; f < 5; ++f) {
            uint64_t sum = 0;
            for (uint8_t v : cand[f]) sum += v < 128 ? v : 256 - v;
            if (sum < bestSum) {
                bestSum = sum;
                bestF = f;
            }
        }
        raw.push_back(uint8_t(bestF));
        raw.insert(raw.end(), cand[bestF].begin(), cand[bestF].end());
    }

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {uint32_t(width), uint32_t(height)})
        for (int k = 24; k >= 0; k -= 8) ihdr.push_back(uint8_t(v >> k));
    ihdr.insert(ihdr.end(), {8, uint8_t(channels == 4 ? 6 : 2), 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", zlibCompress(raw));
    chunk(png, "IEND", {});
    return png;
}

}  // namespace engine
