#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/render/deflate_rle.h"

using namespace engine;

namespace {

// `data` through the writer and back through zlib's inflater, fed in pieces of `piece` bytes.
std::vector<uint8_t> roundTrip(const std::vector<uint8_t>& data, size_t piece) {
    std::string deflated;
    RleDeflater writer(deflated);
    for (size_t at = 0; at < data.size(); at += piece) writer.add(data.data() + at, std::min(piece, data.size() - at));
    writer.finish();
    EXPECT_EQ(writer.adler32(), uint32_t(adler32(1, data.data(), uInt(data.size()))));
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    std::vector<uint8_t> back(data.size() + 16);
    z.next_in = reinterpret_cast<Bytef*>(deflated.data());
    z.avail_in = uInt(deflated.size());
    z.next_out = back.data();
    z.avail_out = uInt(back.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u);  // nothing after the last block
    back.resize(z.total_out);
    inflateEnd(&z);
    return back;
}

std::vector<uint8_t> runs(std::initializer_list<std::pair<int, size_t>> parts) {
    std::vector<uint8_t> out;
    for (auto [byte, n] : parts) out.insert(out.end(), n, uint8_t(byte));
    return out;
}

}  // namespace

// Runs of every length around the match limits, at the start and across the pieces the data
// arrives in, one symbol alone, noise, and enough of it for many blocks; the checksum of each.
TEST(RleDeflater, EveryKindOfDataInflatesBackExactly) {
    std::vector<std::vector<uint8_t>> cases = {
        {},
        {0},
        {7},
        runs({{0, 100000}}),
        runs({{255, 200000}, {1, 1}, {255, 70000}}),
        runs({{9, 3}, {0, 1}, {9, 4}}),
    };
    for (size_t n : {2, 3, 4, 257, 258, 259, 260, 261, 516, 517, 1000}) {
        cases.push_back(runs({{0, n}, {5, 1}, {5, n}, {0, 1}}));
        cases.push_back(runs({{4, 1}, {0, n}}));
    }
    uint32_t seed = 99;
    std::vector<uint8_t> noise(1200000), sparse(300000, 0);
    for (size_t i = 0; i < noise.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        noise[i] = uint8_t(seed >> 24);
        if (i < sparse.size() && seed % 13 == 0) sparse[i] = uint8_t(seed >> 8);
    }
    cases.push_back(noise);
    cases.push_back(sparse);
    for (size_t k = 0; k < cases.size(); ++k)
        for (size_t piece : {size_t(1), size_t(7), size_t(2305), size_t(1) << 20}) {
            SCOPED_TRACE("case " + std::to_string(k) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(roundTrip(cases[k], piece), cases[k]);
        }
}
