#include "engine/render/png_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace engine {

namespace {

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 255] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(const std::vector<uint8_t>& d) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < d.size();) {
        // 5552 bytes keep the sums inside 32 bits before the modulo.
        const size_t end = std::min(d.size(), i + 5552);
        for (; i < end; ++i) {
            a += d[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

class BitWriter {
public:
    std::vector<uint8_t> out;
    void bits(uint32_t v, int n) {  // least significant bit first
        acc_ |= uint64_t(v) << count_;
        count_ += n;
        while (count_ >= 8) {
            out.push_back(uint8_t(acc_));
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    void huffman(uint32_t code, int n) {  // Huffman codes go most significant bit first
        uint32_t r = 0;
        for (int i = 0; i < n; ++i) r |= ((code >> i) & 1u) << (n - 1 - i);
        bits(r, n);
    }
    void flush() {
        if (count_ > 0) out.push_back(uint8_t(acc_));
        acc_ = 0;
        count_ = 0;
    }

private:
    uint64_t acc_ = 0;
    int count_ = 0;
};

void literal(BitWriter& w, int v) {
    if (v < 144) w.huffman(0x30 + v, 8);
    else if (v < 256) w.huffman(0x190 + (v - 144), 9);
    else if (v < 280) w.huffman(v - 256, 7);
    else w.huffman(0xc0 + (v - 280), 8);
}

constexpr int kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void match(BitWriter& w, int len, int dist) {
    int li = 28;
    while (kLenBase[li] > len) --li;
    literal(w, 257 + li);
    w.bits(uint32_t(len - kLenBase[li]), kLenExtra[li]);
    int di = 29;
    while (kDistBase[di] > dist) --di;
    w.huffman(uint32_t(di), 5);
    w.bits(uint32_t(dist - kDistBase[di]), kDistExtra[di]);
}

// One fixed-Huffman block with a one-probe LZ77 matcher: quick, and filtered picture rows
// (long runs of transparent or flat colour) shrink well with it.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& in) {
    BitWriter w;
    w.out = {0x78, 0x01};
    w.bits(1, 1);  // final block
    w.bits(1, 2);  // fixed Huffman codes
    constexpr int kHashBits = 15;
    std::vector<int> head(size_t(1) << kHashBits, -1);
    const size_t n = in.size();
    auto hash = [&](size_t i) {
        return ((uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2]) * 2654435761u) >> (32 - kHashBits);
    };
    size_t i = 0;
    while (i < n) {
        int best = 0;
        size_t dist = 0;
        if (i + 3 <= n) {
            const uint32_t h = hash(i);
            const int cand = head[h];
            head[h] = int(i);
            if (cand >= 0 && i - size_t(cand) <= 32768) {
                const size_t maxLen = std::min<size_t>(258, n - i);
                size_t l = 0;
                while (l < maxLen && in[size_t(cand) + l] == in[i + l]) ++l;
                if (l >= 3) {
                    best = int(l);
                    dist = i - size_t(cand);
                }
            }
        }
        if (best) {
            match(w, best, int(dist));
            for (size_t k = 1; k < size_t(best) && i + k + 3 <= n; ++k) head[hash(i + k)] = int(i + k);
            i += size_t(best);
        } else {
            literal(w, in[i]);
            ++i;
        }
    }
    literal(w, 256);
    w.flush();
    const uint32_t ad = adler32(in);
    for (int s = 24; s >= 0; s -= 8) w.out.push_back(uint8_t(ad >> s));
    return std::move(w.out);
}

void put32(std::string& s, uint32_t v) {
    for (int k = 24; k >= 0; k -= 8) s.push_back(char(uint8_t(v >> k)));
}

void chunk(std::string& png, const char* type, const std::vector<uint8_t>& data) {
    put32(png, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.append(reinterpret_cast<const char*>(body.data()), body.size());
    put32(png, crc32(body.data(), body.size()));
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
