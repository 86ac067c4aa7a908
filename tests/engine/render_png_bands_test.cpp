// Decoding a band of rows a step must give exactly what cairo's decoder gives for the same
// bytes, good or bad, however the steps fall.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/render/png_bands.h"
#include "engine/render/png_decoder.h"
#include "engine/render/png_writer.h"
#include "render_test_util.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Puts the most significant byte first, as PNG stores its integers: 1000 goes out as 00 00 03 e8.
// The shift count is signed so that the step below 0 ends the loop.
void putBe32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void putChunk(Bytes& out, const char* type, const Bytes& data) {
    putBe32(out, uint32_t(data.size()));
    // Taken after the length is written, so the checksum covers the type and the data but not the
    // length, as PNG asks.
    const size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBe32(out, uint32_t(crc32(0, out.data() + from, uInt(out.size() - from))));
}

struct Fixture {
    int width = 37, height = 300, colourType = 6;
    size_t chunkBytes = 1000;  ///< image data chunk size
    Bytes extraData;           ///< appended to the rows before deflating
    int rows = -1;             ///< rows written (-1: all)
    // PNG's filter types are 0 to 4, so 5 is the first bad one; a negative value leaves row 9 its
    // usual type, 4.
    int filterOfRow9 = -1;     ///< a bad filter type, when set
    bool textBeforeEnd = true;
};

// Random filtered rows with every filter type in turn: any such bytes make a valid picture.
Bytes makePng(const Fixture& f) {
    const size_t channels = f.colourType == 6 ? 4 : 3, rowBytes = f.width * channels;
    std::mt19937 random(7);
    Bytes raw;
    for (int y = 0; y < (f.rows < 0 ? f.height : f.rows); ++y) {
        // Each row starts with its filter type, which rowBytes leaves out: a 37-pixel RGBA row has
        // 148 bytes of samples and takes 149 here.
        raw.push_back(uint8_t(y == 9 && f.filterOfRow9 >= 0 ? f.filterOfRow9 : y % 5));
        for (size_t i = 0; i < rowBytes; ++i) {
            // Some clear and some solid pixels, as pictures have.
            const bool alpha = channels == 4 && i % 4 == 3;
            const uint32_t r = random();
            raw.push_back(alpha && r % 3 == 0 ? 0 : alpha && r % 3 == 1 ? 255 : uint8_t(r >> 8));
        }
    }
    // Deflated in one stream with the rows, so the extra bytes lie past the last row in data that
    // still inflates without fault.
    raw.insert(raw.end(), f.extraData.begin(), f.extraData.end());
    // compress2 reads this as the room in z and writes back the length used, so z has to be cut to
    // it or stray zeros would follow the stream.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes z(size);
    compress2(z.data(), &size, raw.data(), uLong(raw.size()), 6);
    z.resize(size);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    putBe32(header, uint32_t(f.width));
    putBe32(header, uint32_t(f.height));
    header.insert(header.end(), {8, uint8_t(f.colourType), 0, 0, 0});
    putChunk(png, "IHDR", header);
    putChunk(png, "tEXt", {'a', 0, 'b'});
    // The one deflate stream is cut wherever the chunk size falls, so a decoder has to carry its
    // state across chunks. The size must be above 0 or the loop would never move on.
    for (size_t at = 0; at < z.size(); at += f.chunkBytes)
        putChunk(png, "IDAT", Bytes(z.begin() + long(at), z.begin() + long(std::min(z.size(), at + f.chunkBytes))));
    if (f.textBeforeEnd) putChunk(png, "tEXt", {'c', 0, 'd'});
    putChunk(png, "IEND", {});
    return png;
}

// The band decoder's result beside cairo's: the same pixels, or both refuse with one reason.
void expectSameAsCairo(const Bytes& png, int* steps = nullptr) {
    std::string cairoWhy, bandWhy;
    cairo_surface_t* want = decodePngSurface(png, &cairoWhy);
    PngBandDecoder decoder(png);
    // Starts at 1 because the step that finishes returns true and isn't counted by the loop.
    int n = 1;
    while (!decoder.step()) ++n;
    if (steps) *steps = n;
    cairo_surface_t* got = decoder.take(&bandWhy);
    // An ASSERT here leaves only this helper, not the test that called it, so a caller goes on to
    // its next picture.
    ASSERT_EQ(got != nullptr, want != nullptr) << cairoWhy << " / " << bandWhy;
    if (!want) {
        EXPECT_EQ(bandWhy, cairoWhy);
        return;
    }
    const int w = cairo_image_surface_get_width(want), h = cairo_image_surface_get_height(want);
    // Asked of RGB pictures too, and rows are compared at four bytes a pixel, so the byte beside
    // the colours has to match cairo's as well.
    ASSERT_EQ(cairo_image_surface_get_format(got), CAIRO_FORMAT_ARGB32);
    ASSERT_EQ(cairo_image_surface_get_width(got), w);
    ASSERT_EQ(cairo_image_surface_get_height(got), h);
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(std::memcmp(cairo_image_surface_get_data(got) + y * cairo_image_surface_get_stride(got),
                              cairo_image_surface_get_data(want) + y * cairo_image_surface_get_stride(want), size_t(w) * 4),
                  0)
            << "row " << y;
    }
    cairo_surface_destroy(got);
    cairo_surface_destroy(want);
}

}  // namespace

TEST(PngBands, TestSuitePicturesDecodeAsCairoDoes) {
    const fs::path dir = fs::path(CAKEPARTY_TESTDATA_DIR) / "pngsuite";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no PNG test suite at " << dir;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".png") continue;
        SCOPED_TRACE(e.path().filename().string());
        const std::string bytes = render_test::readBytes(e.path().string());
        expectSameAsCairo(Bytes(bytes.begin(), bytes.end()));
    }
}

TEST(PngBands, EveryFilterChunkingAndFaultDecodesAsCairoDoes) {
    const Fixture plain;
    struct Case {
        const char* what;
        Fixture f;
    };
    std::vector<Case> cases = {{"RGBA", plain}, {"one-byte image data chunks", plain}, {"RGB", plain},
                               {"one row", plain}, {"one pixel", plain}, {"a wide row", plain},
                               {"data past the last row", plain}, {"rows missing", plain},
                               {"bad filter type", plain}, {"no chunk between the data and the end", plain}};
    // The changes go in by index, so the table's order and these lines must be kept in step.
    cases[1].f.chunkBytes = 1;
    cases[2].f.colourType = 2;
    cases[3].f.height = 1;
    cases[4].f.width = cases[4].f.height = 1;
    cases[5].f.width = 20000, cases[5].f.height = 4;
    cases[6].f.extraData = {0, 1, 2, 3};
    cases[7].f.rows = 299;
    cases[8].f.filterOfRow9 = 5;
    cases[9].f.textBeforeEnd = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameAsCairo(makePng(c.f));
    }
    // Damage anywhere: a flipped byte or the file cut short at many points.
    const Bytes png = makePng(plain);
    // Starts past the 8-byte signature, so the first cut leaves the signature alone and each flip
    // hits a chunk's length, type, data or checksum.
    for (size_t at = 8; at < png.size(); at += 97) {
        SCOPED_TRACE("damaged at " + std::to_string(at));
        Bytes flipped = png;
        flipped[at] ^= 0x10;
        expectSameAsCairo(flipped);
        expectSameAsCairo(Bytes(png.begin(), png.begin() + long(at)));
    }
}

TEST(PngBands, APictureLargerThanABandTakesSeveralSteps) {
    // The point of the bands: a 768 x 1024 picture is not decoded in one go.
    std::vector<uint8_t> px(768 * 1024 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 / 5);
    const std::string s = encodePng(768, 1024, 4, px);
    int steps = 0;
    expectSameAsCairo(Bytes(s.begin(), s.end()), &steps);
    // With at most kBandBytes of pixels a step, no fewer steps could do; the division rounds down,
    // so a part-filled last band is not demanded.
    EXPECT_GE(steps, int(768 * 1024 * 4 / PngBandDecoder::kBandBytes));
}

TEST(PngBands, AJobTakenUpByAnotherThreadOrDroppedPartWay) {
    const Fixture plain;
    const Bytes png = makePng(plain);
    std::string why;
    cairo_surface_t* want = decodePngSurface(png, &why);
    ASSERT_TRUE(want);
    // Destroys the surface it is given, so each one taken may be passed only once; null counts as
    // a difference.
    const auto sameAsWant = [want, &plain](cairo_surface_t* s) {
        const bool same = s && std::memcmp(cairo_image_surface_get_data(s), cairo_image_surface_get_data(want),
                                           size_t(cairo_image_surface_get_stride(want)) * plain.height) == 0;
        if (s) cairo_surface_destroy(s);
        return same;
    };
    // A step in one idle time, the rest by whoever needs it on another thread.
    auto job = std::make_shared<PngDecodeJob>(png, "fixture");
    // With a deadline of now the job gets next to no time, so the fixture has to be too big to
    // finish in this one call.
    EXPECT_FALSE(job->runUntil(BackgroundJob::Clock::now()));
    EXPECT_FALSE(job->done());
    cairo_surface_t* got = nullptr;
    // Joined before got is read, since the thread writes it through a reference.
    std::thread([&] { got = job->take(&why); }).join();
    EXPECT_TRUE(sameAsWant(got));
    // Taken up again by later idle times, then done.
    job = std::make_shared<PngDecodeJob>(png, "fixture");
    // Ends only if calls make progress even when their deadline has already come.
    while (!job->runUntil(BackgroundJob::Clock::now())) {
    }
    EXPECT_TRUE(sameAsWant(job->take(&why)));
    // Let go part-way: what it held goes with it (the sanitizer's build sees a leak).
    job = std::make_shared<PngDecodeJob>(png, "fixture");
    job->runUntil(BackgroundJob::Clock::now());
    job.reset();
    cairo_surface_destroy(want);
}

TEST(PngBands, EncodingInBandsGivesTheSameBytesAsAtOnce) {
    const int w = 53, h = 40;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = i % 9 < 4 ? 0 : uint8_t(i * 13 / 7);  // runs and noise
    for (int channels : {3, 4}) {
        const size_t rowBytes = size_t(w) * channels;
        const auto rowAt = [&](int y, uint8_t* out) { std::memcpy(out, &px[rowBytes * size_t(y)], rowBytes); };
        const std::string whole = encodePngRows(w, h, channels, rowAt);
        ASSERT_FALSE(whole.empty());
        // Forty rows in bands of 3 end with a band of one. With h + 5 more rows are asked for than
        // exist, and rowAt must still not be called past row 39, where the RGBA pixels end.
        for (int band : {1, 3, h, h + 5}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(band) + " rows a band");
            PngRowEncoder encoder(w, h, channels);
            EXPECT_EQ(encoder.finish(), "") << "not every row is in";
            PngRowEncoder inBands(w, h, channels);
            while (!inBands.addRows(rowAt, band)) {
            }
            EXPECT_EQ(inBands.finish(), whole);
        }
    }
    PngRowEncoder bad(0, 4, 4);
    // Returning true at once is what lets the usual loop over addRows end for a picture with no
    // width.
    EXPECT_TRUE(bad.addRows([](int, uint8_t*) {}, 1)) << "no rows wanted";
    EXPECT_EQ(bad.finish(), "");
}
