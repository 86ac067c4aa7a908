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

// Over all of the frame, as a scene's background.
const AffineTransform kCovering = AffineTransform::translation(-1.3f, -2.6f).after(AffineTransform::scaling(1.75f, 1.85f));

// Frame `k` of a scene: the big picture, and a small one moving over it (the damage).
void drawFrame(Renderer& r, const Texture& big, const Texture& small, int k, const AffineTransform& place = kBig) {
    r.clear(kBlue);
    r.drawTexture(big, Rect(0, 0, float(big.width()), float(big.height())), place);
    r.drawTexture(small, Rect(0, 0, float(small.width()), float(small.height())),
                  AffineTransform::translation(4.f + 3.f * float(k), 9));
}

// The same frame drawn by a renderer that has seen nothing before: no copy at all.
Image firstSight(const Texture& big, const Texture& small, int k, const AffineTransform& place = kBig) {
    Renderer r(kSide, kSide, 2);
    drawFrame(r, big, small, k, place);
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

TEST(CopiesAhead, AFrameShownAfterOneThatWasNotWaitsForABackgroundsCopyAndBlitsIt) {
    const auto d = tempDir("copies_ahead");
    const std::string path = (d / "small.png").string();
    writeSolidPng(path, 6, 5, {250, 250, 20, 255});
    const std::string bytes = readBytes(path);
    // An opaque background's copy gives exactly the pixels drawing it through gives, and is
    // taken as soon as it is made; a see-through one's is not made ahead.
    struct Case {
        const char* what;
        TexturePtr big;
        bool ahead;
    };
    const Case cases[] = {{"opaque", gradient(40, 40, 255), true}, {"see-through", gradient(40, 40), false}};
    for (const Case& c : cases) {
        for (const bool paused : {false, true}) {
            // Still being decoded: a frame that does not wait for it is not shown.
            auto small = std::make_shared<Texture>(
                6, 5, std::make_shared<PngDecodeJob>(std::vector<uint8_t>(bytes.begin(), bytes.end()), path));
            transformedCache().clear();
            pauseBackgroundWorker(paused);
            Renderer r(kSide, kSide, 2);
            r.setWaitForPictures(false);
            r.beginFrame();
            drawFrame(r, *c.big, *small, 0, kCovering);
            r.endFrame();
            ASSERT_TRUE(r.takeMissedPictures()) << c.what;
            EXPECT_TRUE(r.damage().empty());
            const Image want = firstSight(*c.big, *small, 0, kCovering);  // which decodes the small one
            if (!paused) waitForBackgroundIdle(5);

            // With the copy still being made the frame waits for it, as for a picture.
            r.beginFrame();
            drawFrame(r, *c.big, *small, 0, kCovering);
            r.endFrame();
            EXPECT_FALSE(r.takeMissedPictures());
            EXPECT_EQ(r.damage().empty(), paused && c.ahead) << c.what;
            if (paused && c.ahead) {
                pauseBackgroundWorker(false);
                waitForBackgroundIdle(5);
                r.beginFrame();
                drawFrame(r, *c.big, *small, 0, kCovering);
                r.endFrame();
                EXPECT_FALSE(r.damage().empty()) << c.what;
            }
            EXPECT_EQ(transformedCache().size(), c.ahead ? 1u : 0u) << c.what << ", paused " << paused;
            EXPECT_EQ(maxDifference(r.readPixels(), want), 0) << c.what << ", paused " << paused;
        }
        pauseBackgroundWorker(false);
    }
    std::filesystem::remove_all(d);
}
