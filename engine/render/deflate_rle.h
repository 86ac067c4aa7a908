// A deflate stream (RFC 1951) made of literals and runs, for PNG rows after filtering: those
// are mostly runs of zeros, which this writer steps over a word at a time, where a general
// deflater looks at every byte for matches it will not find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class RleDeflater {
public:
    /// Appends the raw deflate stream (no zlib header or checksum) to `out`.
    explicit RleDeflater(std::string& out) : out_(out) {}

    /// The next `n` bytes of the data.
    void add(const uint8_t* bytes, size_t n);
    /// Ends the stream with its last block; nothing may be added after.
    void finish();
    /// The zlib checksum (Adler-32) of everything added so far: runs count by arithmetic, so
    /// a picture's long zero runs cost nothing here either.
    uint32_t adler32() const;

private:
    void putBits(uint32_t bits, int count);
    void endBlock(bool last);
    void match(size_t length);
    void checksumRun(uint8_t byte, size_t n);

    std::string& out_;
    uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    std::vector<uint16_t> tokens_;  ///< a literal byte (< 256) or 256 + a run's length
    int previous_ = -1;             ///< the last byte of the data so far; -1 before the first
    uint64_t sumA_ = 1, sumB_ = 0;  ///< Adler-32's two sums, reduced now and then
    uint32_t unreduced_ = 0;        ///< literals added since the sums were last reduced
};

}  // namespace engine
