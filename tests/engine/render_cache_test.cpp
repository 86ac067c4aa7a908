#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>

#include "engine/io/file_utils.h"
#include "engine/render/texture_cache.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;

TEST(TextureCache, LoadsOncePerPathAndRereadsAfterBeingEmptied) {
    const auto d = tempDir("cache");
    const std::string path = (d / "snap.png").string();
    writeSolidPng(path, 4, 4, kRed);
    auto& cache = TextureCache::getInstance();
    cache.removeAllTextures();

    const TexturePtr first = cache.addImage(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.addImage(path), first);

    // Rewritten on disk: the cache still hands out the picture it has...
    writeSolidPng(path, 6, 2, kBlue);
    EXPECT_EQ(cache.addImage(path), first);
    // ...until it is emptied; then the new file is decoded, and the old texture lives on for its holder.
    cache.removeAllTextures();
    const TexturePtr second = cache.addImage(path);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->width(), 6);
    EXPECT_EQ(second->pixelAt(1, 1), kBlue);
    EXPECT_EQ(first->width(), 4);
    EXPECT_EQ(first->pixelAt(1, 1), kRed);
    std::filesystem::remove_all(d);
}

// Pictures of scenes already left are kept only up to the budget, the least recently asked
// for going first; a picture still held by a sprite is never dropped, whatever its size.
TEST(TextureCache, KeepsUnusedPicturesOnlyUpToItsBudget) {
    const auto d = tempDir("budget");
    auto& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    constexpr size_t kPicture = 100 * 100 * 4;
    cache.setUnusedBudget(2 * kPicture);
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back((d / (std::to_string(i).insert(0, 1, 'p') + ".png")).string());
        writeSolidPng(paths.back(), 100, 100, kRed);
    }
    TexturePtr shown = cache.addImage(paths[0]);
    for (int i = 1; i < 4; ++i) ASSERT_TRUE(cache.addImage(paths[i]));  // let go at once
    // p1 was asked for longest ago of the unused three, so it went; p0 stays, being shown.
    EXPECT_EQ(cache.unusedBytes(), 2 * kPicture);
    EXPECT_FALSE(cache.getTextureForKey(paths[1]));
    EXPECT_TRUE(cache.getTextureForKey(paths[2]));
    EXPECT_EQ(cache.getTextureForKey(paths[0]), shown);
    // Asking for p2 again makes p3 the oldest unused one.
    ASSERT_TRUE(cache.addImage(paths[2]));
    ASSERT_TRUE(cache.addImage(paths[4]));
    EXPECT_FALSE(cache.getTextureForKey(paths[3]));
    EXPECT_TRUE(cache.getTextureForKey(paths[2]) && cache.getTextureForKey(paths[4]));
    // Once let go, even the shown picture counts against the budget; a budget of nothing keeps
    // only what is held.
    shown.reset();
    TexturePtr held = cache.addImage(paths[4]);
    cache.setUnusedBudget(0);
    EXPECT_EQ(cache.unusedBytes(), 0u);
    EXPECT_EQ(cache.getTextureForKey(paths[4]), held);
    EXPECT_FALSE(cache.getTextureForKey(paths[0]));
    cache.setUnusedBudget(TextureCache::kDefaultUnusedBytes);
    cache.removeAllTextures();
    std::filesystem::remove_all(d);
}

TEST(TextureCache, AfterBeingEmptiedAShownPictureOfAnUnchangedFileIsHandedOutAgain) {
    const auto d = tempDir("again");
    const std::string path = (d / "pic.png").string(), other = (d / "other.png").string();
    writeSolidPng(path, 4, 4, kRed);
    auto& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    const TexturePtr shown = cache.addImage(path);
    ASSERT_TRUE(shown);
    cache.removeAllTextures();
    EXPECT_EQ(cache.addImage(path), shown);  // one copy of its pixels, not two
    // A capture saved over it (a new file renamed into place) is decoded anew.
    writeSolidPng(other, 4, 4, kBlue);
    std::filesystem::rename(other, path);
    cache.removeAllTextures();
    const TexturePtr fresh = cache.addImage(path);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, shown);
    EXPECT_EQ(fresh->pixelAt(1, 1), kBlue);
    cache.removeAllTextures();
    std::filesystem::remove_all(d);
}

TEST(TextureCache, FindsNamesThroughTheSearchPathsAndForgetsNoFailures) {
    const auto d = tempDir("search");
    FileUtils::getInstance().setSearchPaths({d.string() + "/"});
    auto& cache = TextureCache::getInstance();
    cache.removeAllTextures();

    EXPECT_FALSE(cache.addImage("late.png"));
    EXPECT_FALSE(cache.addImage(""));
    EXPECT_FALSE(cache.addImage("../escape.png"));
    // A picture that appears later (a saved snapshot) loads then.
    writeSolidPng((d / "late.png").string(), 3, 5, kRed);
    const TexturePtr t = cache.addImage("late.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->height(), 5);
    EXPECT_EQ(cache.addImage((d / "late.png").string()), t);  // same full path, same picture
    EXPECT_EQ(cache.getTextureForKey("late.png"), t);
    cache.removeTextureForKey("late.png");
    EXPECT_FALSE(cache.getTextureForKey("late.png"));

    // A corrupt file is refused, not cached as something.
    std::ofstream((d / "bad.png").string()) << "\x89PNG garbage";
    EXPECT_FALSE(cache.addImage("bad.png"));
    FileUtils::getInstance().setSearchPaths({});
    std::filesystem::remove_all(d);
}

TEST(TextureCache, PicturesThePackShouldHaveStandInVisiblyWhenMissingOrBroken) {
    const auto d = tempDir("standin");
    FileUtils::getInstance().setSearchPaths({d.string() + "/"});
    std::ofstream((d / "broken.png").string()) << "\x89PNG\r\n\x1a\n not really";
    auto& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    cache.setStandIns([](const std::string& f) -> std::optional<Size> {
        if (f == "gone.png" || f == "broken.png") return Size{30, 20};
        return std::nullopt;
    });
    testing::internal::CaptureStderr();
    for (const char* name : {"gone.png", "broken.png", "gone.png"}) {
        const TexturePtr t = cache.addImage(name);
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(t->width(), 30);
        EXPECT_EQ(t->height(), 20);
        EXPECT_EQ(t->pixelAt(15, 10).a, 255);  // it can be seen
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("picture gone.png is missing; showing a 30x20 stand-in"), std::string::npos) << said;
    EXPECT_NE(said.find("picture broken.png cannot be decoded"), std::string::npos) << said;
    EXPECT_EQ(said.find("gone.png"), said.rfind("gone.png"));  // told once
    // A picture without a stand-in size (a saved picture not yet written) stays empty.
    EXPECT_FALSE(cache.addImage("unlisted.png"));
    cache.setStandIns({});
    EXPECT_FALSE(cache.addImage("gone.png"));
    FileUtils::getInstance().setSearchPaths({});
    std::filesystem::remove_all(d);
}

namespace {

// A PNG of `w` x `h` RGBA pixels from its filtered rows (`raw`) or its compressed data
// (`deflated`), every chunk with a right checksum unless `badChecksum`.
std::string pngOf(int w, int h, const std::string& raw, std::string deflated = {}, bool badChecksum = false) {
    if (deflated.empty()) {
        uLongf size = compressBound(uLong(raw.size()));
        deflated.resize(size);
        compress(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                 uLong(raw.size()));
        deflated.resize(size);
    }
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const char* type, const std::string& data, bool bad = false) {
        const std::string body = type + data;
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
        return be32(uint32_t(data.size())) + body + be32(bad ? crc ^ 1 : crc);
    };
    const std::string header = be32(uint32_t(w)) + be32(uint32_t(h)) + std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated, badChecksum) +
           chunk("IEND", "");
}

}  // namespace

TEST(TextureCache, PicturesWhoseDataIsBrokenStandInAndTheFaultIsNamed) {
    const auto d = tempDir("broken-data");
    FileUtils::getInstance().setSearchPaths({d.string() + "/"});
    constexpr int kW = 40, kH = 30;
    std::string rows;
    for (int y = 0; y < kH; ++y) rows += '\0' + std::string(kW * 4, '\x7f');
    std::string packed = pngOf(kW, kH, rows).substr(8 + 25 + 8);  // past the header chunk to IDAT's data
    packed.resize(packed.size() - 4 - 12);                         // its checksum and the end chunk
    std::string badFilter = rows;
    badFilter[size_t(kW * 4 + 1) * 5] = 9;
    struct Case {
        const char* what;
        std::string png;
        const char* fault;
    };
    const Case cases[] = {
        {"deflate stream cut short", pngOf(kW, kH, rows, packed.substr(0, packed.size() / 2)), "ends after row"},
        {"deflate data garbled", pngOf(kW, kH, rows, std::string("\x78\x9c") + std::string(60, '\xee')),
         "cannot be inflated"},
        {"a bad filter byte", pngOf(kW, kH, badFilter), "row 6 has filter type 9"},
        {"rows short", pngOf(kW, kH, rows.substr(0, rows.size() / 2)), "ends after row 15 of 30"},
        {"a bad checksum", pngOf(kW, kH, rows, {}, true), "bad checksum in chunk IDAT"},
    };
    auto& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    cache.setStandIns([](const std::string&) -> std::optional<Size> { return Size{kW, kH}; });
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "broken" + std::to_string(++n) + ".png";
        std::ofstream((d / name).string(), std::ios::binary) << c.png;
        testing::internal::CaptureStderr();
        const TexturePtr t = cache.addImage(name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), kW);
        EXPECT_EQ(t->height(), kH);
        EXPECT_EQ(t->pixelAt(kW / 2, 4).a, 255);  // seen, not clear
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("picture " + name + " cannot be decoded"), std::string::npos) << said;
        EXPECT_NE(said.find(c.fault), std::string::npos) << said;
        EXPECT_EQ(said.find("out of memory"), std::string::npos) << said;
    }
    // The same rows whole decode to their own pixels.
    std::ofstream((d / "whole.png").string(), std::ios::binary) << pngOf(kW, kH, rows);
    const TexturePtr whole = cache.addImage("whole.png");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixelAt(kW / 2, 4).a, 0x7f);
    cache.setStandIns({});
    cache.removeAllTextures();
    FileUtils::getInstance().setSearchPaths({});
    std::filesystem::remove_all(d);
}

TEST(TextureCache, StandInsOfOneSizeAreOnePictureAndTheirPixelsAreBounded) {
    auto& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    // A manifest that gives every picture the largest size a picture may have.
    cache.setStandIns([](const std::string& f) -> std::optional<Size> {
        if (f.starts_with("huger")) return Size{8192, 2049};
        if (f.starts_with("huge")) return Size{8192, 2048};
        return Size{30, 20};
    });
    testing::internal::CaptureStderr();
    std::vector<TexturePtr> shown;
    for (int i = 0; i < 20; ++i) shown.push_back(cache.addImage("huge" + std::to_string(i) + ".png"));
    ASSERT_TRUE(shown[0]);
    for (const TexturePtr& t : shown) EXPECT_EQ(t, shown[0]);
    // While that one is shown there is no room for another size; once it goes, there is.
    EXPECT_FALSE(cache.addImage("small.png"));
    EXPECT_FALSE(cache.addImage("huger.png"));
    shown.clear();
    const TexturePtr small = cache.addImage("small.png");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 30);
    EXPECT_EQ(cache.addImage("other.png"), small);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no room for a 30x20 stand-in"), std::string::npos) << said;
    cache.setStandIns({});
}
