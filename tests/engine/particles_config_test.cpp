// Reading particle plists: number types, blend keys and the embedded picture (PNG and TIFF,
// gzip'd or plain), and files that are not usable.
#include <gtest/gtest.h>

#include <cairo.h>
#include <tiffio.h>
#include <zlib.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/fx/particles/particle_config.h"
#include "engine/io/base64.h"
#include "engine/io/plist.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// Paints a surface in solid opaque red and has cairo encode it straight into memory. Red is what
// the decoding test expects back for a PNG, while tiffBytes uses green, so the two formats can be
// told apart by colour.
Bytes pngBytes(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    Bytes out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int len) {
            // The lambda captures nothing, because cairo takes a plain function pointer, so the
            // output buffer travels through closure. Cairo may hand over the encoded file in
            // several pieces, which is why each one is appended.
            auto* o = static_cast<Bytes*>(closure);
            o->insert(o->end(), data, data + len);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

// An RGBA TIFF written by libtiff straight into memory.
struct MemFile {
    // The pair acts as a file: data is its contents and pos the cursor shared by the write and
    // seek callbacks. The cursor may stand before the end, where a write replaces bytes, or past
    // it, where the next write fills the gap with zeros.
    Bytes data;
    size_t pos = 0;
};
// Gives libtiff a set of callbacks over a MemFile instead of a real file. The read callback yields
// no bytes and the map callback returns 0, meaning no memory mapping, so writing, seeking and
// asking for the size do the work.
Bytes tiffBytes(int w, int h) {
    MemFile f;
    TIFF* tif = TIFFClientOpen(
        "mem", "w", &f,
        [](thandle_t, void*, tmsize_t) -> tmsize_t { return 0; },
        [](thandle_t hd, void* buf, tmsize_t n) -> tmsize_t {
            auto* m = static_cast<MemFile*>(hd);
            // Grow only when the write passes the end. With 36 bytes held, writing 4 at position 4
            // ends at 8 and leaves the size alone, so libtiff can go back and patch its header
            // without losing what follows.
            if (m->data.size() < m->pos + size_t(n)) m->data.resize(m->pos + size_t(n));
            std::memcpy(m->data.data() + m->pos, buf, size_t(n));
            m->pos += size_t(n);
            return n;
        },
        [](thandle_t hd, toff_t off, int whence) -> toff_t {
            auto* m = static_cast<MemFile*>(hd);
            // Anything other than SEEK_SET or SEEK_CUR counts from the end. The offset type is
            // unsigned, so a backward seek arrives as a wrapped value and the addition wraps it
            // back to the right place.
            m->pos = size_t(whence == SEEK_SET ? off : whence == SEEK_CUR ? m->pos + off : m->data.size() + off);
            return m->pos;
        },
        [](thandle_t) { return 0; }, [](thandle_t hd) -> toff_t { return static_cast<MemFile*>(hd)->data.size(); },
        [](thandle_t, void**, toff_t*) { return 0; }, [](thandle_t, void*, toff_t) {});
    EXPECT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The fourth sample has to be declared as alpha, since RGB photometric accounts for only
    // three. Associated means premultiplied, which for full alpha leaves the colour bytes as they
    // are.
    const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    // A strip as tall as the picture puts all rows into a single strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int x = 0; x < w; ++x) {
        row[size_t(x) * 4 + 1] = 255;  // opaque green
        row[size_t(x) * 4 + 3] = 255;
    }
    for (int y = 0; y < h; ++y) TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    // Closing writes out what libtiff still holds, including the directory, through the callbacks
    // above. The bytes are complete only after this, and f must still be alive while it happens.
    TIFFClose(tif);
    return f.data;
}

// Compresses in a single deflate call. That works because the output buffer is sized from
// deflateBound before the call, so Z_FINISH never runs out of room, and the buffer is then cut to
// the bytes really produced.
Bytes gzip(const Bytes& in) {
    z_stream zs{};
    // 15 is the largest window, and adding 16 asks zlib for a gzip header and trailer instead of
    // its own zlib wrapper.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&zs, uLong(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The body goes in unescaped, so callers pass complete key and value elements.
std::string plistXml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// An empty result can mean two things: the XML did not parse, or it parsed but was refused as a
// particle configuration.
std::optional<ParticleConfig> parse(const std::string& body) {
    std::optional<PlistValue> root = parsePlist(plistXml(body));
    if (!root) return std::nullopt;
    return particleConfigFromPlist(*root);
}

// Enough keys for a file to be accepted. Tests append their own to it, and 10 particles over a 1 s
// life also serve as the values that must survive a bad picture.
const std::string kBasics =
    "<key>maxParticles</key><integer>10</integer><key>particleLifespan</key><real>1</real>";

TEST(ParticlesConfig, NumbersParseWhicheverTypeTheFileUses) {
    std::optional<ParticleConfig> c = parse(
        "<key>maxParticles</key><real>50.0</real>"
        "<key>particleLifespan</key><integer>2</integer>"
        "<key>emitterType</key><real>1</real>"
        "<key>duration</key><integer>-1</integer>"
        "<key>maxRadius</key><string>12.5</string>"
        "<key>blendFuncSource</key><real>770</real>"
        "<key>blendFuncDestination</key><real>1</real>"
        "<key>finishParticleSize</key><real>-1</real>");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->maxParticles, 50);
    EXPECT_FLOAT_EQ(c->life, 2);
    // 50 particles over a life of 2 s make 25 per second.
    EXPECT_FLOAT_EQ(c->emissionRate(), 25);
    EXPECT_EQ(c->mode, EmitterMode::Radius);
    EXPECT_FLOAT_EQ(c->duration, -1);
    EXPECT_FLOAT_EQ(c->maxRadius, 12.5f);
    EXPECT_EQ(c->blend, BlendFunc::additive());
    EXPECT_FLOAT_EQ(c->finishSize, -1);

    // No emitterType is given here, so this also shows that gravity is the default mode.
    std::optional<ParticleConfig> normal =
        parse(kBasics + "<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</key><integer>771</integer>");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->blend, BlendFunc::normal());
    EXPECT_EQ(normal->mode, EmitterMode::Gravity);
}

// The number 1e300 fits a double but not a float, so a bare conversion would give infinity. The
// count of -5 becomes 0, and with it the rate must be exactly 0 rather than NaN.
TEST(ParticlesConfig, AbsurdValuesFallBackToSafeOnes) {
    std::optional<ParticleConfig> c = parse(
        "<key>maxParticles</key><integer>-5</integer><key>particleLifespan</key><string>nan</string>"
        "<key>speed</key><real>1e300</real>");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->maxParticles, 0);
    EXPECT_EQ(c->emissionRate(), 0.f);
    EXPECT_TRUE(std::isfinite(c->speed));
}

TEST(ParticlesConfig, ValuesBeyondTheEngineLimitsAreClampedAndNamed) {
    const std::string body =
        "<key>maxParticles</key><real>2e9</real><key>particleLifespan</key><real>1e7</real>"
        "<key>startParticleSize</key><real>1e6</real><key>duration</key><string>often</string>"
        "<key>finishParticleSize</key><real>-1</real>";
    std::optional<ParticleConfig> c = parse(body);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->maxParticles, 2000);
    EXPECT_FLOAT_EQ(c->life, 60);
    EXPECT_FLOAT_EQ(c->startSize, 1024);
    EXPECT_FLOAT_EQ(c->finishSize, -1);  // "keep the start size" is inside the limits
    // The faults are looked for in the raw plist, because in the configuration the values have
    // already been clamped and nothing would be left to report.
    const auto root = parsePlist("<plist><dict>" + body + "</dict></plist>");
    ASSERT_TRUE(root);
    const std::vector<std::string> faults = particleValuesOutOfRange(*root);
    // Four of the five keys are at fault, as the finish size of -1 is allowed. Duration stands
    // fourth in the body but is expected at index 2, so the list does not follow the order of the
    // body.
    ASSERT_EQ(faults.size(), 4u);
    EXPECT_EQ(faults[0], "maxParticles is 2e+09, outside 0 to 2000");
    EXPECT_NE(faults[2].find("duration is not a number"), std::string::npos) << faults[2];
    EXPECT_TRUE(particleValuesOutOfRange(*parsePlist("<plist><dict>" + kBasics + "</dict></plist>")).empty());
}

TEST(ParticlesConfig, EmbeddedPicturesOverThePixelCapAreRefused) {
    // 1100 by 1000 is 1,100,000 pixels. A single flat colour gzips to very little, so it is the
    // decoded size that gets these refused, and both picture formats have to apply the cap.
    for (const Bytes& big : {gzip(pngBytes(1100, 1000)), gzip(tiffBytes(1100, 1000))}) {
        std::optional<ParticleConfig> c =
            parse(kBasics + "<key>textureImageData</key><string>" + base64Encode(big) + "</string>");
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->embeddedTexture);
    }
    // 1024 by 1024 is 1,048,576 pixels and still accepted, which pins the cap between this and
    // 1,100,000.
    EXPECT_TRUE(parse(kBasics + "<key>textureImageData</key><string>" + base64Encode(gzip(pngBytes(1024, 1024))) +
                      "</string>")
                    ->embeddedTexture);
}

TEST(ParticlesConfig, EmbeddedPicturesDecodeToTheirSize) {
    struct Case {
        const char* name;
        Bytes bytes;
        int w, h;
    };
    // Width and height differ in each case, so a decoder that swaps them is caught.
    const Case cases[] = {
        {"gzip png", gzip(pngBytes(6, 4)), 6, 4},
        {"plain png", pngBytes(3, 5), 3, 5},
        {"gzip tiff", gzip(tiffBytes(7, 2)), 7, 2},
        {"plain tiff", tiffBytes(2, 9), 2, 9},
    };
    for (const Case& k : cases) {
        std::optional<ParticleConfig> c =
            parse(kBasics + "<key>textureImageData</key><string>" + base64Encode(k.bytes) + "</string>");
        ASSERT_TRUE(c) << k.name;
        ASSERT_TRUE(c->embeddedTexture) << k.name;
        EXPECT_EQ(c->embeddedTexture->width, k.w) << k.name;
        EXPECT_EQ(c->embeddedTexture->height, k.h) << k.name;
        // A fatal check, since pixels[0] is read next. The 7 by 2 TIFF, for one, must give 14
        // pixels with no padding between rows.
        ASSERT_EQ(c->embeddedTexture->pixels.size(), size_t(k.w * k.h)) << k.name;
        // Opaque everywhere: alpha byte of premultiplied ARGB.
        EXPECT_EQ(c->embeddedTexture->pixels[0] >> 24, 0xffu) << k.name;
    }
    // The colour survives: red PNG, green TIFF.
    EXPECT_EQ(parse(kBasics + "<key>textureImageData</key><string>" + base64Encode(pngBytes(1, 1)) + "</string>")
                  ->embeddedTexture->pixels[0],
              0xffff0000u);
    EXPECT_EQ(parse(kBasics + "<key>textureImageData</key><string>" + base64Encode(tiffBytes(1, 1)) + "</string>")
                  ->embeddedTexture->pixels[0],
              0xff00ff00u);
}

TEST(ParticlesConfig, CorruptEmbeddedPictureGivesNoTexture) {
    Bytes png = pngBytes(8, 8);
    Bytes truncatedGzip = gzip(png);
    truncatedGzip.resize(truncatedGzip.size() / 2);
    Bytes halfPng(png.begin(), png.begin() + long(png.size() / 2));
    Bytes tiff = tiffBytes(4, 4);
    Bytes badTiff(tiff.begin(), tiff.begin() + 8);  // header only, offset points nowhere
    // The cases break at different stages: text that is not base64, bytes of no known format, a
    // gzip stream cut short, half a PNG inside a sound gzip wrapper and then bare, a TIFF without
    // its directory, and good gzip around something that is no picture.
    const std::string cases[] = {
        "!!not base64!!",
        base64Encode(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}),
        base64Encode(truncatedGzip),
        base64Encode(gzip(halfPng)),
        base64Encode(halfPng),
        base64Encode(badTiff),
        base64Encode(gzip(Bytes{'n', 'o', 'p', 'e'})),
    };
    for (const std::string& data : cases) {
        std::optional<ParticleConfig> c = parse(kBasics + "<key>textureImageData</key><string>" + data + "</string>");
        ASSERT_TRUE(c) << data;
        EXPECT_FALSE(c->embeddedTexture) << data;
        EXPECT_EQ(c->maxParticles, 10) << "the rest of the file still counts";
    }
}

TEST(ParticlesConfig, AFileIsReadAgainOnlyWhenItsTextChanges) {
    // The process id keeps test runs going on at the same time from writing to each other's file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("cakeparty_particles_" + std::to_string(::getpid()) + ".plist")).string();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next load reads it.
    auto write = [&](int maxParticles) {
        std::ofstream(path) << plistXml("<key>maxParticles</key><integer>" + std::to_string(maxParticles) +
                                        "</integer><key>particleLifespan</key><real>1</real>");
    };
    write(10);
    EXPECT_EQ(loadParticleConfig(path)->maxParticles, 10);
    EXPECT_EQ(loadParticleConfig(path)->maxParticles, 10);
    // 10 and 20 have the same number of digits, so the file keeps its length, and the rewrite may
    // follow within the same clock tick. Size alone would not reveal the change.
    write(20);
    EXPECT_EQ(loadParticleConfig(path)->maxParticles, 20);
    // Once the text is broken, the good configuration read before must not be returned, and the
    // same holds below when the file is gone.
    std::ofstream(path) << "<plist>cut sh";
    EXPECT_FALSE(loadParticleConfig(path)) << "an older reading was kept";
    std::filesystem::remove(path);
    EXPECT_FALSE(loadParticleConfig(path));
}

// Three ways to have no configuration: a root that is not a dictionary, a dictionary with none of
// the particle keys, and a path that cannot be read.
TEST(ParticlesConfig, PlistsWithoutParticleKeysAreRejected) {
    EXPECT_FALSE(particleConfigFromPlist(PlistValue(PlistArray{})));
    EXPECT_FALSE(parse("<key>Name</key><string>just a dictionary</string>"));
    EXPECT_FALSE(loadParticleConfig("/nonexistent/particles.plist"));
}

}  // namespace
}  // namespace engine
