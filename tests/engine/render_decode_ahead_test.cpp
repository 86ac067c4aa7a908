// Pictures decoded ahead on the worker: the same pixels as decoding at once, damage found at
// once, and a frame that does not wait for them.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

#include "engine/render/png_decoder.h"
#include "engine/render/renderer.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;

namespace {

std::vector<uint8_t> bytesOf(const std::string& path) {
    const std::string s = readBytes(path);
    return {s.begin(), s.end()};
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Where the first IDAT chunk's data starts, and its length.
std::pair<size_t, uint32_t> firstData(const std::vector<uint8_t>& b) {
    // The scan starts at 8, just past the PNG signature. A chunk is 4 length bytes, 4 type bytes,
    // the data and a 4-byte checksum, so 12 + len leads to the next one: a 13-byte IHDR at 8 puts
    // the second chunk at 33.
    for (size_t at = 8; at + 12 <= b.size();) {
        const uint32_t len = uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
        if (std::memcmp(&b[at + 4], "IDAT", 4) == 0) return {at + 8, len};
        at += 12 + len;
    }
    // A zero length means no IDAT was found, so callers must check it before using the offset.
    return {0, 0};
}

}  // namespace

TEST(DecodeAhead, SamePicturesAsDecodingAtOnceAndDamageIsRefusedAtOnce) {
    const auto d = tempDir("ahead");
    const std::string good = (d / "good.png").string();
    cairo_surface_write_to_png(markedTexture(7, 5, {10, 200, 30, 255}, {250, 0, 0, 128})->surface(), good.c_str());
    const auto bytes = bytesOf(good);
    const auto [data, len] = firstData(bytes);
    ASSERT_GT(len, 0u);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    // Cutting 20 bytes takes off the 12-byte IEND chunk and 8 bytes of what stands before it.
    std::vector<uint8_t> flipped = bytes, truncated(bytes.begin(), bytes.end() - 20);
    flipped[data + 2] ^= 0x40;  // the checksum no longer holds
    const Case cases[] = {
        {"whole", bytes, true},
        {"a flipped byte", flipped, false},
        {"cut short", truncated, false},
        {"not a picture", {'h', 'i'}, false},
    };
    for (const Case& c : cases) {
        const std::string path = (d / "case.png").string();
        writeBytes(path, c.bytes);
        const TexturePtr ahead = Texture::loadPngAhead(path);
        const TexturePtr now = Texture::loadPng(path);
        ASSERT_EQ(bool(ahead), c.loads) << c.what;
        ASSERT_EQ(bool(now), c.loads) << c.what;
        if (!c.loads) continue;
        EXPECT_EQ(ahead->width(), 7);
        EXPECT_EQ(ahead->height(), 5);
        EXPECT_EQ(ahead->argb32Pixels(), now->argb32Pixels()) << c.what;
        // Asked only after the pixels were read, which needs the finished job; any earlier, the
        // answer would depend on how far the worker had got.
        EXPECT_TRUE(ahead->ready());
    }

    // Checksums right but the compressed data inside wrong: a clear picture of the promised size.
    std::vector<uint8_t> garbled = bytes;
    // The first byte becomes 5, whose low four bits are not 8, the deflate method, so inflating
    // fails at the zlib header.
    for (size_t i = 0; i < len; ++i) garbled[data + i] = uint8_t(i * 37 + 5);
    // A chunk's checksum covers its type and data but not its length, hence the start 4 bytes
    // before the data and the count of len + 4.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), &garbled[data - 4], uInt(len + 4));
    // PNG stores the checksum with its high byte first: k = 0 shifts by 24, k = 3 by 0.
    for (int k = 0; k < 4; ++k) garbled[data + len + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
    const std::string path = (d / "garbled.png").string();
    writeBytes(path, garbled);
    EXPECT_FALSE(Texture::loadPng(path));
    const TexturePtr late = Texture::loadPngAhead(path);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->width(), 7);
    EXPECT_EQ(late->pixelAt(3, 3), kClear);
    std::filesystem::remove_all(d);
}

TEST(DecodeAhead, AFrameThatDoesNotWaitLeavesPendingPicturesOutAndSaysSo) {
    const auto d = tempDir("pending");
    const std::string path = (d / "p.png").string();
    writeSolidPng(path, 4, 4, kRed);
    // A job never handed to the worker stays pending until someone needs the pixels.
    auto pending = std::make_shared<Texture>(4, 4, std::make_shared<PngDecodeJob>(bytesOf(path), path));
    EXPECT_FALSE(pending->ready());

    Renderer r(8, 8);
    r.setWaitForPictures(false);
    r.drawTexture(*pending, Rect(0, 0, 4, 4), AffineTransform::translation(2, 2));
    EXPECT_TRUE(r.takeMissedPictures());
    // Taking the answer also resets it, so a second call reports only what was missed since.
    EXPECT_FALSE(r.takeMissedPictures());
    EXPECT_EQ(r.readPixels().at(4, 4), kClear);
    // The skipped draw must not have decoded the picture on the side.
    EXPECT_FALSE(pending->ready());

    r.setWaitForPictures(true);
    // Nothing else will run this job, so the draw itself has to get it done.
    r.drawTexture(*pending, Rect(0, 0, 4, 4), AffineTransform::translation(2, 2));
    EXPECT_FALSE(r.takeMissedPictures());
    EXPECT_TRUE(pending->ready());
    EXPECT_EQ(r.readPixels().at(4, 4), kRed);
    std::filesystem::remove_all(d);
}
