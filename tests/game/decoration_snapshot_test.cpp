// The cake picture hand-over: what is drawn, what stays transparent, that readers see the
// newest file, and that a failed save leaves the earlier picture whole.
#include <gtest/gtest.h>

#include "engine/core/background.h"
#include "engine/core/director.h"
#include "engine/io/atomic_file.h"
#include "engine/render/save_observer.h"
#include "engine/render/sprite.h"
#include "tests/game/decoration_fixture.h"

namespace decorationtest {
namespace {

using engine::Color4B;

// Captures squares of plain colour from a bare layer, so each test can tell from single pixels
// which node was drawn and which file was read.
class SnapshotTest : public DecorationTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DecorationTest::SetUp());
        runBareLayer();
    }
    void TearDown() override {
        // The crash switch and both observers outlive a test. They are cleared here because a
        // failed ASSERT leaves the test early, and because the observers refer to local variables
        // of the test that are gone by now. This comes before the base tear-down, so nothing it
        // does can reach them.
        engine::simulateCrashBeforeRename(false);
        engine::setPngSaveObserver({});
        engine::setPngSaveFailureObserver({});
        DecorationTest::TearDown();
    }
    /// A square of one colour at (x, y) in the layer.
    engine::Sprite* square(Color4B c, float x, float y, float side = 40) {
        auto s = engine::Sprite::createWithTexture(engine::Texture::solid(int(side), int(side), c));
        // The position is the centre: a side of 40 at x 200 covers 180 to 220. The layer keeps the
        // sprite alive, so the raw pointer stays good for the test.
        s->setPosition(x, y);
        layer->addChild(s);
        return s.get();
    }

};

TEST_F(SnapshotTest, ReaderShowsTheNewestCaptureOfTheSameFile) {
    auto* red = square({255, 0, 0, 255}, 100, 100);
    ASSERT_TRUE(capture({red}, cakeparty::kCakePhotoFile));
    auto first = cakeparty::loadCakePhoto(cakeparty::kCakePhotoFile);
    ASSERT_EQ(first->getContentSize().width, 768);

    // Red stays in the list of the second capture but is hidden, so any red in the result must
    // come from the older picture.
    red->setVisible(false);
    auto* blue = square({0, 0, 255, 255}, 100, 100);
    ASSERT_TRUE(capture({red, blue}, cakeparty::kCakePhotoFile));
    auto second = cakeparty::loadCakePhoto(cakeparty::kCakePhotoFile);
    // Reads the pixels of the texture the sprite shows, not the file, because a stale texture
    // could hide behind a correct file.
    const auto img = engine::Image::fromSurface(second->getTexture()->surface());
    const auto c = pixel(img, 100, 100);
    EXPECT_EQ(c.b, 255) << "a cached older picture was shown";
    EXPECT_EQ(c.r, 0);
}

TEST_F(SnapshotTest, SavesThePixelsOfItsMomentAndTellsTheNextFrameWhateverTheWorkersSpeed) {
    // Runs once with the background worker held and once with it free; the outcome must be the
    // same. The colour differs per round, so a picture left from the first cannot pass the second.
    for (const bool slowWorker : {true, false}) {
        engine::pauseBackgroundWorker(slowWorker);
        const Color4B colour = slowWorker ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255};
        auto* sq = square(colour, 100, 100);
        std::vector<std::string> told;
        engine::setPngSaveObserver([&](const std::string&, int, int, bool) { told.push_back("saved"); });
        cakeparty::Capture_Cake_Photo({sq}, cakeparty::kCakePhotoFile, true, [&](bool ok) {
            told.push_back(ok ? "then saved" : "then failed");
        });
        // The scene goes on at once; the picture keeps the moment of the capture.
        sq->setVisible(false);
        EXPECT_TRUE(told.empty()) << "told before the next frame";
        auto reader = cakeparty::loadCakePhoto(cakeparty::kCakePhotoFile);  // the next scene, same frame
        ASSERT_EQ(reader->getContentSize().width, 768);
        const auto shown = engine::Image::fromSurface(reader->getTexture()->surface());
        // With the worker held, the reader still gets the new picture in the same frame, and it
        // shows the square although the node has been hidden since.
        EXPECT_EQ(pixel(shown, 100, 100), colour) << "slow worker " << slowWorker;
        engine::Director::getInstance()->stepFrame(1.0f / 60);
        // One frame delivers both messages, the observer's first and the caller's after it.
        EXPECT_EQ(told, (std::vector<std::string>{"saved", "then saved"}));
        EXPECT_EQ(pixel(savedPicture(), 100, 100), colour);
        EXPECT_EQ(pixel(savedPicture(), 300, 300).a, 0);
    }
    engine::pauseBackgroundWorker(false);
}

TEST_F(SnapshotTest, DrawsListedNodesInOrderAndLeavesTheRestTransparent) {
    scene->setScaleY(0.8f);  // a squeezed screen must not squeeze the picture
    auto* under = square({255, 0, 0, 255}, 200, 300);
    auto* over = square({0, 255, 0, 255}, 210, 300);
    auto* hidden = square({0, 0, 255, 255}, 500, 500);
    hidden->setVisible(false);
    auto* unlisted = square({255, 255, 0, 255}, 600, 700);
    (void)unlisted;
    std::vector<std::tuple<std::string, int, int, bool>> saved;
    engine::setPngSaveObserver([&](const std::string& p, int w, int h, bool a) { saved.emplace_back(p, w, h, a); });

    ASSERT_TRUE(capture({under, over, hidden}, cakeparty::kCakePhotoFile));
    // The picture comes out at full size in spite of the squeeze, and the capture must leave the
    // scene's own scale as it found it.
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.8f);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(std::get<0>(saved[0]), cakeparty::cakePhotoPath(cakeparty::kCakePhotoFile));
    EXPECT_EQ(std::get<1>(saved[0]), 768);
    EXPECT_EQ(std::get<2>(saved[0]), 1024);
    EXPECT_TRUE(std::get<3>(saved[0]));

    const auto img = savedPicture();
    ASSERT_EQ(img.width, 768);
    ASSERT_EQ(img.height, 1024);
    // Red covers x 180 to 220 and green 190 to 230. At 185 there is just red; at 215 both lie
    // there and the later one in the list wins.
    EXPECT_EQ(pixel(img, 185, 300).r, 255);  // only the first square there
    EXPECT_EQ(pixel(img, 215, 300).g, 255);  // the later one covers the earlier
    EXPECT_EQ(pixel(img, 215, 300).r, 0);
    EXPECT_EQ(pixel(img, 500, 500).a, 0);  // hidden
    EXPECT_EQ(pixel(img, 600, 700).a, 0);  // not listed
    EXPECT_EQ(pixel(img, 5, 5).a, 0);
}

TEST_F(SnapshotTest, FailedSaveKeepsTheEarlierPictureWholeAndIsReported) {
    auto* red = square({255, 0, 0, 255}, 100, 100);
    ASSERT_TRUE(capture({red}, cakeparty::kCakePhotoFile));
    std::vector<std::string> failed;
    engine::setPngSaveFailureObserver([&](const std::string& p) { failed.push_back(p); });

    // The save now stops before the new file takes the place of the old one, so the capture
    // reports failure.
    engine::simulateCrashBeforeRename(true);
    auto* blue = square({0, 0, 255, 255}, 100, 100);
    EXPECT_FALSE(capture({blue}, cakeparty::kCakePhotoFile));
    engine::simulateCrashBeforeRename(false);

    // One failed save gives exactly one report, with the full path and not the bare file name.
    EXPECT_EQ(failed, std::vector<std::string>{cakeparty::cakePhotoPath(cakeparty::kCakePhotoFile)});
    const auto img = savedPicture();
    ASSERT_FALSE(img.empty()) << "the earlier picture no longer decodes";
    EXPECT_EQ(pixel(img, 100, 100).r, 255);
}

TEST_F(SnapshotTest, MissingOrBrokenPictureIsAnEmptySprite) {
    // The file exists and starts like a PNG but breaks off, so loading fails at decoding, while
    // the other name fails at opening.
    testsupport::writeText(dir_ / cakeparty::kCakePhotoFile, "\x89PNG\r\n\x1a\n cut short");
    for (const char* file : {"no_such_picture.png", cakeparty::kCakePhotoFile}) {
        auto s = cakeparty::loadCakePhoto(file);
        // The result is a real sprite of size 0 and not null, so a scene can add it without a
        // check.
        ASSERT_TRUE(s) << file;
        EXPECT_EQ(s->getContentSize().width, 0) << file;
        EXPECT_EQ(s->getBoundingBox().size.width, 0) << file;
    }
}

}  // namespace
}  // namespace decorationtest
