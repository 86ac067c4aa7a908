#include "engine/render/deflate_rle.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <queue>

namespace engine {

namespace {

constexpr size_t kBlockTokens = 1 << 15;
constexpr int kMaxBits = 15, kMaxCodeLengthBits = 7;
constexpr int kEndOfBlock = 256;

// The length codes 257..285: the shortest length of each and its extra bits.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// The length code (0..28, to add to 257) of each run length 3..258.
const std::array<uint8_t, 259>& lengthCodes() {
    static const std::array<uint8_t, 259> table = [] {
        std::array<uint8_t, 259> t{};
        for (int code = 0; code < 29; ++code)
            for (int len = kLengthBase[size_t(code)]; len <= 258 && (code == 28 || len < kLengthBase[size_t(code) + 1]); ++len)
                t[size_t(len)] = uint8_t(code);
        return t;
    }();
    return table;
}

// Huffman code lengths for `freq`, none longer than `maxBits`. Symbols of frequency zero get
// no code. Where the optimal code is too deep the frequencies are flattened and it is built
// again, which gives up a little size on rare symbols only.
std::vector<uint8_t> codeLengths(std::vector<uint32_t> freq, int maxBits) {
    const size_t n = freq.size();
    std::vector<uint8_t> lengths(n, 0);
    for (;;) {
        using Item = std::pair<uint64_t, int>;  // weight, node
        std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
        std::vector<int> parent(2 * n, -1);
        for (size_t s = 0; s < n; ++s)
            if (freq[s]) heap.push({freq[s], int(s)});
        if (heap.size() == 1) {  // one symbol still needs a one-bit code
            lengths[size_t(heap.top().second)] = 1;
            return lengths;
        }
        int next = int(n);
        while (heap.size() > 1) {
            const Item a = heap.top();
            heap.pop();
            const Item b = heap.top();
            heap.pop();
            parent[size_t(a.second)] = parent[size_t(b.second)] = next;
            heap.push({a.first + b.first, next++});
        }
        int deepest = 0;
        for (size_t s = 0; s < n; ++s) {
            if (!freq[s]) continue;
            int depth = 0;
            for (int p = parent[s]; p >= 0; p = parent[size_t(p)]) ++depth;
            lengths[s] = uint8_t(depth);
            deepest = std::max(deepest, depth);
        }
        if (deepest <= maxBits) return lengths;
        for (auto& f : freq)
            if (f) f = (f >> 1) | 1;
    }
}

// Canonical codes for `lengths`, bit-reversed as deflate sends them (first bit lowest).
std::vector<uint16_t> canonicalCodes(const std::vector<uint8_t>& lengths) {
    uint16_t count[kMaxBits + 1] = {}, next[kMaxBits + 2] = {};
    for (uint8_t l : lengths) ++count[l];
    count[0] = 0;
    for (int bits = 1, code = 0; bits <= kMaxBits; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = uint16_t(code);
    }
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
        const int l = lengths[s];
        if (!l) continue;
        uint16_t c = next[l]++, reversed = 0;
        for (int k = 0; k < l; ++k) reversed = uint16_t(reversed << 1 | ((c >> k) & 1));
        codes[s] = reversed;
    }
    return codes;
}

}  // namespace

void RleDeflater::putBits(uint32_t bits, int count) {
    bitBuffer_ |= uint64_t(bits) << bitCount_;
    bitCount_ += count;
    if (bitCount_ >= 32) {  // four bytes at a time, first byte lowest
        const char bytes[4] = {char(uint8_t(bitBuffer_)), char(uint8_t(bitBuffer_ >> 8)), char(uint8_t(bitBuffer_ >> 16)),
                               char(uint8_t(bitBuffer_ >> 24))};
        out_.append(bytes, 4);
        bitBuffer_ >>= 32;
        bitCount_ -= 32;
    }
}

void RleDeflater::match(size_t length) {
    // Runs copy the byte before them (distance 1); a run too short for a match is literals.
    while (length >= 3) {
        const size_t take = length > 258 ? (length - 258 >= 3 ? 258 : length - 3) : length;
        tokens_.push_back(uint16_t(256 + take));
        length -= take;
    }
    for (; length; --length) tokens_.push_back(uint16_t(previous_));
}

constexpr uint64_t kAdlerBase = 65521;

// n bytes of value v: the first sum gains n v, the second n times the first plus v n (n + 1) / 2.
void RleDeflater::checksumRun(uint8_t v, size_t n) {
    const uint64_t m = n % kAdlerBase;
    sumB_ = (sumB_ + m * (sumA_ % kAdlerBase) + uint64_t(v) * (m * ((n + 1) % kAdlerBase) % kAdlerBase * 32761 % kAdlerBase)) % kAdlerBase;
    sumA_ = (sumA_ + uint64_t(v) * m) % kAdlerBase;
}

uint32_t RleDeflater::adler32() const { return uint32_t(sumB_ % kAdlerBase) << 16 | uint32_t(sumA_ % kAdlerBase); }

void RleDeflater::add(const uint8_t* bytes, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t v = bytes[i];
        if (v != previous_) {
            tokens_.push_back(v);
            previous_ = v;
            ++i;
            sumA_ += v;
            sumB_ += sumA_;
            // Both sums stay far inside 64 bits for this many bytes between reductions.
            if (++unreduced_ == 1 << 20) {
                sumA_ %= kAdlerBase;
                sumB_ %= kAdlerBase;
                unreduced_ = 0;
            }
        } else {
            // A run of the byte before: zeros are stepped over eight at a time.
            size_t j = i;
            if (v == 0) {
                uint64_t word;
                while (j + 8 <= n && (std::memcpy(&word, bytes + j, 8), word == 0)) j += 8;
            }
            while (j < n && bytes[j] == v) ++j;
            match(j - i);
            checksumRun(v, j - i);
            unreduced_ = 0;
            i = j;
        }
        if (tokens_.size() >= kBlockTokens) endBlock(false);
    }
}

void RleDeflater::finish() {
    endBlock(true);
    for (; bitCount_ > 0; bitCount_ -= 8, bitBuffer_ >>= 8) out_.push_back(char(uint8_t(bitBuffer_)));
    bitCount_ = 0;
}

void RleDeflater::endBlock(bool last) {
    const auto& lengthCode = lengthCodes();
    std::vector<uint32_t> freq(286, 0);
    for (uint16_t t : tokens_) ++freq[t < 256 ? t : 257 + lengthCode[t - 256]];
    freq[kEndOfBlock] = 1;
    if (std::count_if(freq.begin(), freq.end(), [](uint32_t f) { return f != 0; }) < 2) ++freq[0];  // a complete code
    const std::vector<uint8_t> lengths = codeLengths(freq, kMaxBits);
    const std::vector<uint16_t> codes = canonicalCodes(lengths);
    int litCount = 286;
    while (litCount > 257 && !lengths[size_t(litCount) - 1]) --litCount;

    // The code lengths of both alphabets (one distance code, of one bit), run-length coded.
    std::vector<uint8_t> all(lengths.begin(), lengths.begin() + litCount);
    all.push_back(1);
    std::vector<std::pair<uint8_t, uint8_t>> runs;  // code-length symbol, its extra bits
    for (size_t k = 0; k < all.size();) {
        size_t r = 1;
        while (k + r < all.size() && all[k + r] == all[k]) ++r;
        if (all[k] == 0 && r >= 3) {
            const size_t take = std::min<size_t>(r, 138);
            runs.push_back(take >= 11 ? std::pair{uint8_t(18), uint8_t(take - 11)} : std::pair{uint8_t(17), uint8_t(take - 3)});
            k += take;
        } else if (all[k] != 0 && r >= 4) {
            runs.push_back({all[k], 0});
            const size_t take = std::min<size_t>(r - 1, 6);
            runs.push_back({uint8_t(16), uint8_t(take - 3)});
            k += 1 + take;
        } else {
            runs.push_back({all[k], 0});
            ++k;
        }
    }
    std::vector<uint32_t> clFreq(19, 0);
    for (const auto& [sym, extra] : runs) ++clFreq[sym];
    // Readers insist on a complete code here: one symbol alone gets an unused partner.
    if (std::count_if(clFreq.begin(), clFreq.end(), [](uint32_t f) { return f != 0; }) < 2) ++clFreq[clFreq[0] ? 1 : 0];
    const std::vector<uint8_t> clLengths = codeLengths(clFreq, kMaxCodeLengthBits);
    const std::vector<uint16_t> clCodes = canonicalCodes(clLengths);
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int clCount = 19;
    while (clCount > 4 && !clLengths[kOrder[clCount - 1]]) --clCount;

    putBits(last ? 1 : 0, 1);
    putBits(2, 2);  // dynamic Huffman codes
    putBits(uint32_t(litCount - 257), 5);
    putBits(0, 5);  // one distance code
    putBits(uint32_t(clCount - 4), 4);
    for (int k = 0; k < clCount; ++k) putBits(clLengths[kOrder[k]], 3);
    for (const auto& [sym, extra] : runs) {
        putBits(clCodes[sym], clLengths[sym]);
        if (sym == 16) putBits(extra, 2);
        else if (sym == 17) putBits(extra, 3);
        else if (sym == 18) putBits(extra, 7);
    }
    for (uint16_t t : tokens_) {
        if (t < 256) {
            putBits(codes[t], lengths[t]);
            continue;
        }
        const size_t len = t - 256, code = lengthCode[len];
        putBits(codes[257 + code], lengths[257 + code]);
        if (kLengthExtra[code]) putBits(uint32_t(len - kLengthBase[code]), kLengthExtra[code]);
        putBits(0, 1);  // distance 1: the only distance code
    }
    putBits(codes[kEndOfBlock], lengths[kEndOfBlock]);
    tokens_.clear();
}

}  // namespace engine
