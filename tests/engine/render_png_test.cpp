/*
 * Checks PNG reading and writing from both ends. For reading, the test suite's files and
 * deliberately damaged bytes go through the Texture loaders, from disk and from memory, and have
 * to give the right pixels or nothing, with a reason for the refusal. For writing, generated
 * pictures and decoded suite files go through the encoder and mostly come back through cairo, so
 * that a mistake shared by the engine's own writer and reader can't hide. Tests that write files
 * do so in a temporary folder they remove at the end, and those that need the suite are skipped
 * when its folder is absent.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "engine/io/diagnostics.h"
#include "engine/render/image.h"
#include "engine/render/png_decoder.h"
#include "engine/render/png_writer.h"
#include "engine/render/texture.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> asBytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(PngDecoding, TestSuiteValidFilesDecodeToTheirSizeAndCorruptOnesToNothing) {
    const fs::path dir = fs::path(CAKEPARTY_TESTDATA_DIR) / "pngsuite";
    // The suite lives in the shared folder beside the checkout, as CI lays it out.
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no PNG test suite at " << dir;
    // Files starting with "x" are corrupt; every other one states its size in its header.
    auto be32 = [](const std::string& b, size_t at) {
        // Each char goes through uint8_t first, because a negative char would spread its sign over
        // the higher bytes: 00 00 13 88 has to read as 5000.
        return int(uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
                   uint32_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]));
    };
    int valid = 0, corrupt = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".png") continue;
        SCOPED_TRACE(name);
        const TexturePtr t = Texture::loadPng(e.path().string());
        // Decoding the same bytes from memory must agree with the file, pixel for pixel.
        const std::string bytes = readBytes(e.path().string());
        const TexturePtr fromMemory = Texture::loadPngData(asBytes(bytes), name);
        if (name[0] == 'x') {
            EXPECT_FALSE(t);
            EXPECT_FALSE(fromMemory);
            EXPECT_NE(pngFault(asBytes(bytes)), "") << "the fault is named";
            ++corrupt;
            continue;
        }
        ASSERT_TRUE(t);
        ASSERT_TRUE(fromMemory);
        EXPECT_EQ(pngFault(asBytes(bytes)), "");
        const std::vector<uint32_t> pixels = t->argb32Pixels();
        EXPECT_EQ(fromMemory->argb32Pixels(), pixels);
        // And the pixels make the same picture again.
        const TexturePtr copy = Texture::fromArgb32(t->width(), t->height(), pixels);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->argb32Pixels(), pixels);
        // One column more without more pixels: the count no longer fits the size, so it is
        // refused.
        EXPECT_FALSE(Texture::fromArgb32(t->width() + 1, t->height(), pixels));
        const std::string head = bytes.substr(0, 24);
        ASSERT_EQ(head.substr(12, 4), "IHDR");
        EXPECT_EQ(t->width(), be32(head, 16));
        EXPECT_EQ(t->height(), be32(head, 20));
        // The size series also says it in the name: s07n3p02 is 7 x 7.
        if (name[0] == 's' && std::isdigit(static_cast<unsigned char>(name[1]))) {
            EXPECT_EQ(t->width(), std::stoi(name.substr(1, 2)));
        }
        ++valid;
    }
    // An empty folder would get through the loop without a single check; these two make that a
    // failure.
    EXPECT_GT(valid, 0);
    EXPECT_GT(corrupt, 0);
}

TEST(PngDecoding, MissingTruncatedAndGarbageFilesGiveNothing) {
    const fs::path d = tempDir("decode");
    writeSolidPng((d / "whole.png").string(), 16, 16, kRed);
    const std::string bytes = readBytes((d / "whole.png").string());
    ASSERT_TRUE(Texture::loadPng((d / "whole.png").string()));
    // The closing IEND chunk is 12 bytes, so losing 13 also takes the last byte of the chunk
    // before it. Thirty bytes end inside the header chunk's checksum, 8 leave the signature alone,
    // and 0 is an empty file.
    for (size_t keep : {bytes.size() - 13, bytes.size() / 2, size_t(30), size_t(8), size_t(0)}) {
        // The stream is a temporary, so it is closed and written out by the end of this statement,
        // before the load on the next line.
        std::ofstream((d / "cut.png").string(), std::ios::binary).write(bytes.data(), std::streamsize(keep));
        EXPECT_FALSE(Texture::loadPng((d / "cut.png").string())) << keep;
        EXPECT_FALSE(Texture::loadPngData(asBytes(bytes.substr(0, keep)), "cut")) << keep;
    }
    std::ofstream((d / "text.png").string()) << "not a picture at all";
    EXPECT_FALSE(Texture::loadPng((d / "text.png").string()));
    EXPECT_FALSE(Texture::loadPngData(asBytes("not a picture at all"), "text"));
    EXPECT_FALSE(Texture::loadPng((d / "absent.png").string()));
    EXPECT_FALSE(Texture::loadPng(d.string()));  // a folder
    fs::remove_all(d);
}

TEST(PngDecoding, TheHeaderIsCheckedFirstAndTheReasonIsTold) {
    const fs::path d = tempDir("reasons");
    writeSolidPng((d / "whole.png").string(), 16, 16, kRed);
    const std::string bytes = readBytes((d / "whole.png").string());
    // The same file claiming 5000 x 5000: refused from its header, nothing allocated.
    std::string huge = bytes;
    // The width is at 16 and the height at 20; each becomes 0x00001388, which is 5000. The
    // header's checksum is left as it was, so the size has to be judged before it for the expected
    // reason to come out.
    for (size_t at : {size_t(16), size_t(20)}) {
        huge[at] = 0; huge[at + 1] = 0; huge[at + 2] = char(0x13); huge[at + 3] = char(0x88);
    }
    std::string zeroWide = bytes;
    zeroWide[16] = zeroWide[17] = zeroWide[18] = zeroWide[19] = 0;
    struct Case {
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {huge, "picture too large (5000x5000"},
        {bytes.substr(0, bytes.size() / 2), "corrupt PNG: chunk "},  // "... cut short"
        {bytes.substr(0, 20), "corrupt PNG: no header"},
        {zeroWide, "corrupt PNG: bad size"},
        {"GIF89a and so on", "not a PNG picture"},
    };
    // The reasons are looked for on standard error, so verbose diagnostics stay on for the loop
    // and are turned off after it.
    diag::setVerbose(true);
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Texture::loadPngData(asBytes(c.bytes), "pic"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(said.find("out of memory"), std::string::npos) << said;
    }
    diag::setVerbose(false);
    const auto header = Texture::readPngHeader(asBytes(bytes));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 16);
    // 16 x 16 is 256 pixels, one more than this cap.
    EXPECT_FALSE(Texture::loadPngData(asBytes(bytes), "small cap", 255));
    fs::remove_all(d);
}

namespace {

// A picture with flat runs, gradients, noise and an odd width, to exercise every filter and match.
Image testPicture(int w, int h) {
    Image img{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            // Unsigned arithmetic wraps and the seed is fixed, so the noise is the same on every
            // run.
            seed = seed * 1103515245u + 12345u;
            // The thirds round down: 19 rows give 6 flat, 6 gradient and 7 noisy ones, while a
            // picture one row high is all noise.
            if (y < h / 3) {
                p[0] = 10; p[1] = 200; p[2] = 30; p[3] = x < w / 2 ? 0 : 255;
            } else if (y < 2 * h / 3) {
                p[0] = uint8_t(x * 3); p[1] = uint8_t(y * 5); p[2] = uint8_t(x + y); p[3] = uint8_t(128 + x % 64);
            } else {
                p[0] = uint8_t(seed >> 24); p[1] = uint8_t(seed >> 16); p[2] = uint8_t(seed >> 8); p[3] = 255;
            }
            // Premultiplied storage can't keep the colour of a clear pixel, so it is made black
            // here for the comparisons to hold.
            if (p[3] == 0) p[0] = p[1] = p[2] = 0;
        }
    return img;
}

// Reads the colour type from its fixed place in the header: 8 bytes of signature, 8 of length and
// type, 8 of size and 1 of bit depth come before it. A file too short to hold it gives -1, which
// is no colour type.
int colourType(const std::string& path) {
    const std::string b = readBytes(path);
    return b.size() > 25 ? static_cast<unsigned char>(b[25]) : -1;
}

}  // namespace

TEST(PngEncoding, RoundTripsExactlyThroughAnIndependentDecoder) {
    const fs::path d = tempDir("encode");
    for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 23}, std::pair{300, 200}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Image img = testPicture(w, h);
        const std::string path = (d / "rt.png").string();
        ASSERT_TRUE(img.saveToFile(path, true));
        EXPECT_EQ(colourType(path), 6);
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        const Image back = Image::fromSurface(s);
        cairo_surface_destroy(s);
        ASSERT_EQ(back.width, w);
        ASSERT_EQ(back.height, h);
        // cairo premultiplies on the way in, so partly transparent colours come back rounded.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color4B a = img.at(x, y), b = back.at(x, y);
                ASSERT_EQ(a.a, b.a) << x << "," << y;
                // Opaque pixels must match exactly. At alpha 128 a value of 101 is stored as 51
                // and comes back as about 102, hence the tolerance for the others.
                ASSERT_TRUE(isColor(a, b, a.a == 255 ? 0 : 2)) << x << "," << y;
            }
    }
    fs::remove_all(d);
}

namespace {

// `png` decoded by libpng (through cairo): the reader every other program uses.
Image decodeElsewhere(const std::string& png) {
    struct Reader {
        const std::string& bytes;
        size_t at = 0;
    } reader{png};
    auto read = [](void* closure, unsigned char* out, unsigned int n) {
        auto* r = static_cast<Reader*>(closure);
        // The position never passes the size, so the subtraction can't wrap, and a read past the
        // end is an error, not a short copy.
        if (r->bytes.size() - r->at < n) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r->bytes.data() + r->at, n);
        r->at += n;
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(read, &reader);
    Image img = Image::fromSurface(s);
    cairo_surface_destroy(s);
    return img;
}

// The RGB bytes of `img`, or its RGBA bytes with every translucent pixel made opaque (cairo
// premultiplies on the way in, so only those come back exactly).
std::vector<uint8_t> pixelBytes(const Image& img, int channels) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        // Any alpha above 0 becomes 255, so {255, 0, 0, 128} gives 255 0 0 255, and a clear pixel
        // gives zeros. With three channels a clear pixel is black, which is also how it reads back
        // from a picture without alpha.
        const uint8_t a = img.rgba[i + 3] == 0 ? 0 : 255;
        out.insert(out.end(), {uint8_t(a ? img.rgba[i] : 0), uint8_t(a ? img.rgba[i + 1] : 0), uint8_t(a ? img.rgba[i + 2] : 0)});
        if (channels == 4) out.push_back(a);
    }
    return out;
}

// Encodes the levelled bytes, not the picture's own, and levels what cairo gives back in the same
// way, so the two can be compared byte for byte.
void expectSameAfterEncoding(const Image& img, int channels) {
    const std::vector<uint8_t> px = pixelBytes(img, channels);
    const std::string png = encodePng(img.width, img.height, channels, px);
    ASSERT_FALSE(png.empty());
    const Image back = decodeElsewhere(png);
    ASSERT_EQ(back.width, img.width);
    ASSERT_EQ(back.height, img.height);
    EXPECT_EQ(pixelBytes(back, channels), px);
}

}  // namespace

// Every width up to a few vector lengths and back (the filter works in 16-byte steps), with
// flat margins, repeated rows, gradients and noise, with and without alpha.
TEST(PngEncoding, EveryWidthAndChannelCountDecodesExactlyElsewhere) {
    for (int channels : {3, 4})
        for (int w = 1; w <= 41; ++w) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(channels) + " channels");
            // Rows run from 3 to 164 bytes, so there are some shorter than a 16-byte step, exact
            // multiples and leftovers: 16 RGB pixels fill three steps, 17 leave 3 bytes over.
            expectSameAfterEncoding(testPicture(w, 19), channels);
        }
    for (int channels : {3, 4}) expectSameAfterEncoding(testPicture(768, 64), channels);
}

TEST(PngEncoding, TestSuitePicturesEncodeAgainToTheSamePixels) {
    const fs::path dir = fs::path(CAKEPARTY_TESTDATA_DIR) / "pngsuite";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no PNG test suite at " << dir;
    int tried = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".png" || name[0] == 'x') continue;
        SCOPED_TRACE(name);
        const TexturePtr t = Texture::loadPng(e.path().string());
        ASSERT_TRUE(t);
        const Image img = Image::fromSurface(t->surface());
        for (int channels : {3, 4}) expectSameAfterEncoding(img, channels);
        ++tried;
    }
    // A suite only partly there would otherwise pass on the few files it has.
    EXPECT_GT(tried, 100);
}

TEST(PngEncoding, WithAlphaIsColourType6EvenWhenOpaqueAndWithoutIsType2) {
    const fs::path d = tempDir("types");
    Image opaque{4, 4, std::vector<uint8_t>(64, 255)};
    Image half{2, 1, {255, 0, 0, 128, 0, 0, 255, 0}};
    const std::string a = (d / "a.png").string(), b = (d / "b.png").string(), c = (d / "c.png").string();
    ASSERT_TRUE(opaque.saveToFile(a, true));
    ASSERT_TRUE(half.saveToFile(b, true));
    ASSERT_TRUE(half.saveToFile(c, false));
    EXPECT_EQ(colourType(a), 6);
    EXPECT_EQ(colourType(b), 6);
    EXPECT_EQ(colourType(c), 2);
    const TexturePtr kept = Texture::loadPng(b), flat = Texture::loadPng(c);
    ASSERT_TRUE(kept && flat);
    EXPECT_TRUE(isColor(kept->pixelAt(0, 0), {255, 0, 0, 128}, 2));
    // Only the alpha is asked for: the blue under it is lost when the pixel is premultiplied.
    EXPECT_EQ(kept->pixelAt(1, 0).a, 0);
    // Without alpha the colour is laid on black.
    EXPECT_TRUE(isColor(flat->pixelAt(0, 0), {128, 0, 0, 255}, 1));
    EXPECT_EQ(flat->pixelAt(1, 0), (Color4B{0, 0, 0, 255}));
    fs::remove_all(d);
}

TEST(PngEncoding, SaveReplacesTheOldFileAndFailsCleanly) {
    const fs::path d = tempDir("replace");
    const std::string path = (d / "pic.png").string();
    // Another size and colour than the picture saved over it, so a file left unreplaced would
    // show.
    writeSolidPng(path, 3, 3, kBlue);
    Image red{2, 2, {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}};
    ASSERT_TRUE(red.saveToFile(path));
    const TexturePtr t = Texture::loadPng(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->pixelAt(1, 1), kRed);
    // Nothing may be left beside the picture, such as a part-written file under another name.
    for (const auto& e : fs::directory_iterator(d)) EXPECT_EQ(e.path().filename(), "pic.png");

    EXPECT_FALSE(red.saveToFile((d / "no" / "such" / "dir.png").string()));
    EXPECT_FALSE(Image{}.saveToFile((d / "empty.png").string()));
    EXPECT_FALSE(fs::exists(d / "empty.png"));
    // 2 x 2 with 4 channels needs 16 bytes; given 3, the encoder answers with an empty string.
    EXPECT_TRUE(encodePng(2, 2, 4, std::vector<uint8_t>(3)).empty());
    fs::remove_all(d);
}
