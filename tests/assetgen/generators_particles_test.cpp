/*
 * Checks generated particle plists from the reader's side. The parameterised test writes each
 * file, collects its values with a regular expression and unpacks the embedded texture from base64
 * and gzip down to the PNG signature. The decoders are written here, so the generator's encoders
 * are tested against separate code. The expected duration and blending of each file come from the
 * table of cases.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <map>
#include <regex>

#include "tests/support/temp_dir.h"
#include "tools/assetgen/generators.h"
#include "tools/assetgen/particles.h"

namespace assetgen {
namespace {

using testsupport::readText;
using testsupport::TempDir;

// Flat key -> value text of a particle plist (every value is a scalar).
std::map<std::string, std::string> plistValues(const std::string& xml) {
    std::map<std::string, std::string> out;
    // The back reference makes the closing tag repeat the type that opened it; group 1 is the key
    // and group 3 the value.
    static const std::regex pair(R"(<key>([^<]*)</key>\s*<(real|integer|string)>([^<]*)</\2>)");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pair); it != std::sregex_iterator(); ++it)
        out[(*it)[1]] = (*it)[3];
    return out;
}

std::string base64Decode(const std::string& in) {
    std::string out;
    // bits is the number of waiting bits minus 8, so a byte is ready once it reaches 0. For "YWI="
    // it goes from -8 to -2, then to 4, which emits 'a' and leaves -4, then to 2, which emits 'b'
    // and leaves -6; the '=' ends the loop.
    int val = 0, bits = -8;
    for (unsigned char c : in) {
        int d;
        if (c >= 'A' && c <= 'Z') d = c - 'A';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
        else if (c >= '0' && c <= '9') d = c - '0' + 52;
        else if (c == '+') d = 62;
        else if (c == '/') d = 63;
        else break;
        val = (val << 6) | d;
        bits += 6;
        if (bits >= 0) out += static_cast<char>((val >> bits) & 0xFF), bits -= 8;
    }
    return out;
}

std::string gunzip(const std::string& in) {
    z_stream zs{};
    // 15 is the largest window size, and adding 16 makes zlib expect a gzip wrapper instead of its
    // own.
    if (inflateInit2(&zs, 15 + 16) != Z_OK) return {};
    // The whole output must fit here, as inflate() is called just once; content over 1 MiB does
    // not reach Z_STREAM_END and comes back as an empty string.
    std::string out(1 << 20, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return r == Z_STREAM_END ? out : std::string();
}

struct Case {
    const char* file;
    double duration;  // -1: endless
    bool additive;
};

class GeneratorsParticles : public ::testing::TestWithParam<Case> {};

TEST_P(GeneratorsParticles, StandardKeysAndAnEmbeddedPng) {
    const Case c = GetParam();
    TempDir dir;
    std::string err;
    ASSERT_TRUE(writeParticles({c.file, "particles", 0, 0, "", "", 1}, dir.path().string(), &err)) << err;
    const std::string xml = readText(dir / c.file);
    ASSERT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
    const auto v = plistValues(xml);
    for (const char* k :
         {"angle", "angleVariance", "blendFuncDestination", "blendFuncSource", "duration", "emitterType",
          "finishColorAlpha", "finishColorRed", "finishColorVarianceAlpha", "finishParticleSize", "gravityx",
          "gravityy", "maxParticles", "maxRadius", "minRadius", "particleLifespan", "particleLifespanVariance",
          "radialAcceleration", "rotatePerSecond", "rotationStart", "rotationEnd", "sourcePositionVariancex",
          "speed", "speedVariance", "startColorAlpha", "startColorBlue", "startColorGreen", "startColorRed",
          "startColorVarianceAlpha", "startParticleSize", "startParticleSizeVariance", "tangentialAcceleration",
          "textureFileName", "textureImageData"})
        EXPECT_TRUE(v.count(k)) << k;
    // The key checks above do not stop the test, so a missing key is named there before at()
    // throws here.
    EXPECT_DOUBLE_EQ(std::stod(v.at("duration")), c.duration);
    EXPECT_GT(std::stod(v.at("maxParticles")), 0);
    EXPECT_GT(std::stod(v.at("particleLifespan")), 0);
    // Only the destination factor is compared; the source factor just has to be present.
    EXPECT_EQ(v.at("blendFuncDestination"), c.additive ? "1" : "771");

    const std::string png = gunzip(base64Decode(v.at("textureImageData")));
    // gunzip() returns an empty string on failure, so a damaged texture stops here.
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

INSTANTIATE_TEST_SUITE_P(Files, GeneratorsParticles,
                         ::testing::Values(Case{"flour.plist", -1, false}, Case{"sugar.plist", -1, true},
                                           Case{"smoke.plist", 2.5, false}, Case{"fire.plist", -1, true},
                                           Case{"firework3.plist", -1, true}, Case{"magic.plist", -1, true},
                                           Case{"biting.plist", 0.3, false}, Case{"dooropen.plist", 1.0, true},
                                           Case{"SkyParticle.plist", -1, true},
                                           Case{"Soundparticle.plist", -1, false},
                                           Case{"ToolCompleteParticle.plist", 0.5, true},
                                           Case{"PhaseCompleteParticle.plist", 2.0, false}));

TEST(GeneratorsParticlesLook, FireworksDifferInColour) {
    std::set<std::string> reds;
    for (int i = 0; i < 5; ++i) {
        const auto v = plistValues(particlePlist({"firework" + std::to_string(i) + ".plist", "particles", 0, 0, "", "", 1}));
        // The three channels are joined into one string, so two fireworks may share a red as long
        // as another channel differs.
        reds.insert(v.at("startColorRed") + "/" + v.at("startColorGreen") + "/" + v.at("startColorBlue"));
    }
    EXPECT_EQ(reds.size(), 5u);
}

TEST(GeneratorsParticlesLook, Base64AndGzipRoundTrip) {
    // Lengths 0 to 3 cover every padding case. The last string begins with a zero byte, so its
    // length is given; otherwise it would be cut to nothing.
    for (const std::string& s : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                std::string("\0\xff\x10 binary", 10)}) {
        EXPECT_EQ(base64Decode(base64Encode(s)), s);
        EXPECT_EQ(gunzip(gzipBytes(s)), s);
    }
    // base64Decode() stops at '=' or at the end of input, so the round trip passes with or without
    // padding; these two lines pin the padding itself.
    EXPECT_EQ(base64Encode("ab"), "YWI=");
    EXPECT_EQ(base64Encode("a"), "YQ==");
}

}  // namespace
}  // namespace assetgen
