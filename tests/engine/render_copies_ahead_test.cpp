// Big pictures' copies made ahead on the background worker: frames drawn the same whatever the
// worker's speed, and a frame shown after one that was not waits for the copy and blits it.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/background.h"
#include "engine/render/png_decoder.h"
#include "engine/render/renderer.h"
#include "engine/render/surface_cache.h"
#include "render_test_util.h"

using namespace engine;
using namespace render_test;

namespace {

// A frame of 64 x 64 points at two pixels a point, most of it under a picture enlarged between
// pixels (a scene's background), one in see-through parts and one opaque.
constexpr int kSide = 64;
const AffineTransform kBig = AffineTransform::translation(1.3f, 2.6f).after(AffineTransform::scaling(1.55f, 1.45f));

struct Picture {
    const char* what;
    TexturePtr tex;
};

std::vector<Picture> pictures() {
    return {{"see-through parts", gradient(40, 40)}, {"opaque", markedTexture(40, 40, {90, 200, 40, 255}, kRed)}};
}

// Frame `k` of a scene: the big picture, and a small one moving over it (the damage).
void drawFrame(Renderer& r, const Texture& big, const Texture& small, int k) {
    r.clear(kBlue);
    r.drawTexture(big, Rect(0, 0, float(big.width()), float(big.height())), kBig);
    r.drawTexture(small, Rect(0, 0, float(small.width()), float(small.height())),
                  AffineTransform::translation(4.f + 3.f * float(k), 9));
}

// The same frame drawn by a renderer that has seen nothing before: no copy at all.
Image firstSight(const Texture& big, const Texture& small, int k) {
    Renderer r(kSide, kSide, 2);
    drawFrame(r, big, small, k);
    return r.readPixels();
}

}  // namespace

TEST(CopiesAhead, FramesAreTheSameWhetherTheWorkerIsQuickOrPaused) {
    const TexturePtr small = markedTexture(6, 5, {250, 250, 20, 255}, kRed);
    constexpr int kFrames = 5;
    // Redrawn where the small one moved (the big one clipped), or whole each frame.
    for (const Picture& p : pictures())
        for (const bool whole : {false, true}) {
            std::vector<Image> frames[2];
            for (const bool paused : {false, true}) {
                pauseBackgroundWorker(paused);
                Renderer r(kSide, kSide, 2);
                for (int k = 0; k < kFrames; ++k) {
                    if (whole) r.invalidate();
                    r.beginFrame();
                    drawFrame(r, *p.tex, *small, k);
                    r.endFrame();
                    frames[paused].push_back(r.readPixels());
                    if (!paused) waitForBackgroundIdle(5);
                }
            }
            pauseBackgroundWorker(false);
            for (int k = 0; k < kFrames; ++k) {
                EXPECT_EQ(maxDifference(frames[0][k], frames[1][k]), 0)
                    << p.what << ", whole " << whole << ", frame " << k;
                // A copy resampled at the wrong place or size shows against drawing it directly.
                EXPECT_LE(maxDifference(frames[0][k], firstSight(*p.tex, *small, k)), 2)
                    << p.what << ", whole " << whole << ", frame " << k;
            }
        }
}

TEST(CopiesAhead, AFrameShownAfterOneThatWasNotWaitsForTheCopyAndBlitsIt) {
    const auto d = tempDir("copies_ahead");
    const std::string path = (d / "small.png").string();
    writeSolidPng(path, 6, 5, {250, 250, 20, 255});
    const std::string bytes = readBytes(path);
    for (const Picture& p : pictures()) {
        for (const bool paused : {false, true}) {
            // Still being decoded: a frame that does not wait for it is not shown.
            auto small = std::make_shared<Texture>(
                6, 5, std::make_shared<PngDecodeJob>(std::vector<uint8_t>(bytes.begin(), bytes.end()), path));
            transformedCache().clear();
            pauseBackgroundWorker(paused);
            Renderer r(kSide, kSide, 2);
            r.setWaitForPictures(false);
            r.beginFrame();
            drawFrame(r, *p.tex, *small, 0);
            r.endFrame();
            ASSERT_TRUE(r.takeMissedPictures()) << p.what;
            EXPECT_TRUE(r.damage().empty());
            firstSight(*p.tex, *small, 0);  // which decodes the small one
            if (!paused) waitForBackgroundIdle(5);

            // With the copy still being made the frame waits for it, as for a picture.
            r.beginFrame();
            drawFrame(r, *p.tex, *small, 0);
            r.endFrame();
            EXPECT_FALSE(r.takeMissedPictures());
            EXPECT_EQ(r.damage().empty(), paused) << p.what;
            if (paused) {
                pauseBackgroundWorker(false);
                waitForBackgroundIdle(5);
                r.beginFrame();
                drawFrame(r, *p.tex, *small, 0);
                r.endFrame();
                EXPECT_FALSE(r.damage().empty()) << p.what;
            }
            // Blitted from the copy, with the pixels drawing it through gives.
            EXPECT_EQ(transformedCache().size(), 1u) << p.what;
            EXPECT_LE(maxDifference(r.readPixels(), firstSight(*p.tex, *small, 0)), 2) << p.what << ", paused " << paused;
        }
        pauseBackgroundWorker(false);
    }
    std::filesystem::remove_all(d);
}
