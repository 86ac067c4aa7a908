// The skeleton node: loading from files, playing in a scene, drawing regions, surviving bad files.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "skeleton_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// body: 20 x 10 red at (2, 2). hand: 8 x 6 as shown (left half green, right half blue),
// packed turned clockwise into a 6 x 8 footprint at (30, 4): its left half is the footprint's top.
const char* kAtlas = "\ngirl.png\nsize: 64,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                     "body\n  rotate: false\n  xy: 2, 2\n  size: 20, 10\n  orig: 20, 10\n  offset: 0, 0\n  index: -1\n"
                     "hand\n  rotate: true\n  xy: 30, 4\n  size: 8, 6\n  orig: 8, 6\n  offset: 0, 0\n  index: -1\n"
                     "hand2\n  rotate: false\n  xy: 40, 4\n  size: 6, 6\n  orig: 6, 6\n  offset: 0, 0\n  index: -1\n";

// Cairo counts y downward from the top of the page, the same way the atlas counts its xy values,
// so the numbers passed here can be taken straight from kAtlas.
void fill(cairo_t* cr, double x, double y, double w, double h, double r, double g, double b) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Writes a small skeleton, its atlas and some damaged variants into a temporary folder, so that
// tests load through real files. girl() loads the good pair, render() turns a node into pixels,
// and the tests compare those pixels, the bones or the bounds with values worked out from the
// fixture's numbers. Rewriting girl.json inside a test affects the next girl() call. The director
// and the texture cache are shared by the whole process, so both are emptied around the tests.
class SkeletonNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test programs running at once out of each other's files. Within
        // one process the name is the same for test after test, which is why TearDown has to
        // remove the folder.
        dir = fs::temp_directory_path() / ("cakeparty_skeleton_node_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        write("girl.json", skeleton_fixture::skeletonJson(skeleton_fixture::Encoding::V4));
        write("girl.atlas", kAtlas);
        // Cut off in the middle of a value, so this is not JSON at all, while notskeleton.json
        // parses well but holds no bones.
        write("bad.json", "{\"bones\": [{\"name\": ");
        write("notskeleton.json", "{\"hello\": [1, 2, 3]}");
        write("bad.atlas", "format: RGBA8888\n");
        write("nopage.atlas", "\nmissing.png\nbody\n  xy: 2, 2\n  size: 20, 10\n");
        // The size must agree with the "size: 64,32" line of kAtlas. A new cairo image starts
        // fully transparent, so whatever is not filled below stays invisible, including the area
        // of hand2 at (40, 4).
        cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32);
        cairo_t* cr = cairo_create(page);
        fill(cr, 2, 2, 20, 10, 1, 0, 0);
        // The turned region is 6 wide and 8 high on the page: green takes rows 4 to 7 and blue
        // rows 8 to 11. If the node drew it without turning it back, the colours would lie one
        // above the other instead of side by side.
        fill(cr, 30, 4, 6, 4, 0, 1, 0);
        fill(cr, 30, 8, 6, 4, 0, 0, 1);
        // Ending the context drops its own hold on the page; the surface lives on until it has
        // been written and destroyed below.
        cairo_destroy(cr);
        cairo_surface_write_to_png(page, path("girl.png").c_str());
        cairo_surface_destroy(page);
        Director::getInstance()->reset();
    }
    void TearDown() override {
        // The director goes first so that its scenes are let go before the textures are dropped.
        // The cache must be emptied because the next test writes its picture under the same path.
        Director::getInstance()->reset();
        TextureCache::getInstance().removeAllTextures();
        fs::remove_all(dir);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next line reads it. An existing file is replaced, and binary mode keeps the
    // line ends as they are.
    void write(const char* name, const std::string& text) const { std::ofstream(dir / name, std::ios::binary) << text; }
    SkeletonNodePtr girl() { return SkeletonNode::createWithFile(path("girl.json"), path("girl.atlas")); }

    fs::path dir;
};

/// Draws the node alone into a 128 x 64 frame and reads it back.
Image render(Node& n) {
    Renderer r(128, 64);
    // With the identity transform and no parent, the node's own position is its place in the
    // frame, counted from the bottom left.
    n.visit(r, AffineTransform::identity());
    r.flush();
    return r.readPixels();
}

}  // namespace

TEST_F(SkeletonNodeTest, LoadsAnimationsInFileOrderWithDurations) {
    auto node = girl();
    ASSERT_FALSE(node->isEmpty());
    EXPECT_STREQ(node->typeName(), "SkeletonNode");
    // The vectors are compared in order. Sorting by name would give "jump" first and fail here.
    EXPECT_EQ(node->getAnimationNames(), (std::vector<std::string>{"wave", "jump"}));
    ASSERT_TRUE(node->findAnimation("jump"));
    // The length comes from the event key at 0.75 s; the last bone key of "jump" is already at 0.5
    // s.
    EXPECT_FLOAT_EQ(node->findAnimation("jump")->duration, 0.75f);
    EXPECT_EQ(node->findAnimation("Idle"), nullptr);
    EXPECT_TRUE(node->findSlot("hand"));
    EXPECT_EQ(node->setAnimation(0, "Idle", false), nullptr);
}

TEST_F(SkeletonNodeTest, DrawsRegionsPlacedByBonesAndUnturnsRotatedOnes) {
    auto node = girl();
    // Puts the root in the middle of the frame's height, with room on both sides for the stretched
    // parts.
    node->setPosition(40, 32);
    node->findSlot("hand")->setColor(1, 1, 1, 1);  // its setup colour ff8000 would tint the check colours
    // Root stretches x by 2: body covers x 20..60; the hand (8 x 8 on the arm at 30) covers x 62..78.
    Image img = render(*node);
    // Image rows run down from the top while world y runs up, hence 64 - worldY.
    auto px = [&](int x, int worldY) { return img.at(x, 64 - worldY); };
    EXPECT_EQ(px(40, 32), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(px(15, 32).a, 0);
    // The arm sits at 10 and the hand 5 further along it, so its centre is at 15 * 2 = 30 from the
    // root, or x 70. Its width of 8 becomes 16, giving 62..78: 65 lies in the green half and 75 in
    // the blue one.
    EXPECT_EQ(px(65, 32), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(px(75, 32), (Color4B{0, 0, 255, 255}));
    EXPECT_EQ(px(84, 32).a, 0);

    // Slot colour: alpha 0 hides the body; a colour tints the hand.
    node->findSlot("body")->setColor(1, 1, 1, 0);
    // The tint multiplies channel by channel: green (0, 1, 0) times (1, 0, 1) is black but still
    // opaque, and blue (0, 0, 1) comes through unchanged.
    node->findSlot("hand")->setColor(1, 0, 1, 1);
    img = render(*node);
    EXPECT_EQ(px(40, 32).a, 0);
    EXPECT_EQ(px(65, 32), (Color4B{0, 0, 0, 255}));
    EXPECT_EQ(px(75, 32), (Color4B{0, 0, 255, 255}));

    // Mesh and missing attachments are skipped.
    node->findSlot("hand")->setAttachment("shape");
    img = render(*node);
    // This pixel was opaque a moment ago, so alpha 0 means that the slot drew nothing for the
    // mesh, not even its former region.
    EXPECT_EQ(px(65, 32).a, 0);
}

TEST_F(SkeletonNodeTest, PlaysOnlyWhileItsSceneRuns) {
    Director& d = *Director::getInstance();
    auto scene = Scene::create();
    auto node = girl();
    scene->addChild(node);
    d.runWithScene(scene);
    // A frame of zero length gets the scene going without spending animation time.
    d.stepFrame(0);
    node->setAnimation(0, "jump", false);
    for (int i = 0; i < 18; ++i) d.stepFrame(1.f / 60);  // 0.3 s
    // The root rises 50 in 0.5 s, so 18 frames or 0.3 s bring it to 30. One frame is worth about
    // 1.7, so the tolerance of 1 would notice a frame too many or too few.
    EXPECT_NEAR(node->findBone("root")->y, 30, 1.f);
    EXPECT_EQ(node->findSlot("hand")->getAttachment(), "hand2");

    d.pushScene(Scene::create());
    d.stepFrame(1.f / 60);
    // Read after one frame under the new scene, so that the frame of the change itself is not part
    // of the comparison. Ten more frames would lift the root by about 16 if the covered scene
    // still played.
    const float paused = node->findBone("root")->y;
    for (int i = 0; i < 10; ++i) d.stepFrame(1.f / 60);
    EXPECT_FLOAT_EQ(node->findBone("root")->y, paused);
}

TEST_F(SkeletonNodeTest, BadFilesGiveAnEmptyHarmlessNode) {
    const std::pair<const char*, const char*> cases[] = {
        {"missing.json", "girl.atlas"}, {"bad.json", "girl.atlas"},  {"notskeleton.json", "girl.atlas"},
        {"girl.json", "missing.atlas"}, {"girl.json", "bad.atlas"},  {"girl.png", "girl.png"},
    };
    // The pairs cover a file that is absent, broken or of the wrong kind on either side, and
    // finally a picture given for both, which is binary data to either parser.
    for (const auto& [json, atlas] : cases) {
        auto node = SkeletonNode::createWithFile(path(json), path(atlas));
        // A failed load still gives a node, an empty one, so the calls below must work with no
        // skeleton behind them.
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->isEmpty()) << json << " " << atlas;
        EXPECT_EQ(node->setAnimation(0, "wave", true), nullptr);
        EXPECT_EQ(node->addAnimation(1, "wave", false, 0), nullptr);
        EXPECT_EQ(node->findSlot("hand"), nullptr);
        EXPECT_EQ(node->findAnimation("wave"), nullptr);
        EXPECT_TRUE(node->getAnimationNames().empty());
        // These calls have no result to compare; the test asks that they return without skeleton
        // data to work on.
        node->clearTracks();
        node->setToSetupPose();
        node->update(1.f / 60);
        node->setPosition(40, 32);
        // The body would cover this point if something had been loaded.
        EXPECT_EQ(render(*node).at(40, 32).a, 0);
    }
}

TEST_F(SkeletonNodeTest, FilesAreReadOnceAheadOrNotAndReadAgainWhenTheyChange) {
    // Reads the files ahead of the nodes, so the two nodes below should find the data ready and
    // share it.
    preloadSkeletonFiles(path("girl.json"), path("girl.atlas"), 1);
    auto first = girl(), second = girl();
    ASSERT_FALSE(first->isEmpty());
    EXPECT_EQ(first->getSkeletonData(), second->getSkeletonData()) << "read twice";
    EXPECT_EQ(render(*first).rgba, render(*second).rgba);

    std::string broken = skeleton_fixture::skeletonJson(skeleton_fixture::Encoding::V4);
    // Half of the text is no longer valid JSON, and the file's length changes along with its
    // content.
    broken.resize(broken.size() / 2);
    write("girl.json", broken);
    // The broken file must win over the good data read before, even though first and second still
    // use that data.
    EXPECT_TRUE(girl()->isEmpty()) << "the old file was kept";
    write("girl.json", skeleton_fixture::skeletonJson(skeleton_fixture::Encoding::V37));
    auto third = girl();
    ASSERT_FALSE(third->isEmpty());
    // The older encoding describes the same animations, so the names alone could not tell whether
    // the file was read again. first is still alive and holds the old data for this comparison.
    EXPECT_NE(third->getSkeletonData(), first->getSkeletonData());
    EXPECT_EQ(third->getAnimationNames(), (std::vector<std::string>{"wave", "jump"}));
}

TEST_F(SkeletonNodeTest, MissingPagePictureDrawsNothingButKeepsTiming) {
    auto node = SkeletonNode::createWithFile(path("girl.json"), path("nopage.atlas"));
    // Bones and animations come from the JSON, so the node is not empty although its page picture
    // cannot be found. Code that waits for an animation to end keeps its timing.
    ASSERT_FALSE(node->isEmpty());
    ASSERT_TRUE(node->findAnimation("wave"));
    EXPECT_FLOAT_EQ(node->findAnimation("wave")->duration, 3);
    ASSERT_TRUE(node->setAnimation(0, "wave", true));
    // Called directly because the node is in no scene that would advance it.
    node->update(0.5f);
    node->setPosition(40, 32);
    EXPECT_EQ(render(*node).at(40, 32).a, 0);
}

TEST_F(SkeletonNodeTest, PagesNamedOutsideTheAtlasFolderAreNotOpened) {
    // The picture is there, one folder up; the page names climb to it or name it absolutely.
    const fs::path inner = dir / "inner";
    fs::create_directories(inner);
    fs::copy_file(dir / "girl.json", inner / "girl.json");
    // Joining paths with std::filesystem drops the left side when the right side is absolute, so
    // the second name reaches the picture without climbing.
    for (const std::string& page : {std::string("../girl.png"), (dir / "girl.png").string()}) {
        std::string atlas = kAtlas;
        // The 8 is the length of "girl.png", whose first occurrence is the page line; the regions
        // after it keep their places.
        atlas.replace(atlas.find("girl.png"), 8, page);
        std::ofstream(inner / "girl.atlas", std::ios::binary) << atlas;
        auto node = SkeletonNode::createWithFile((inner / "girl.json").string(), (inner / "girl.atlas").string());
        ASSERT_FALSE(node->isEmpty()) << page;
        node->setToSetupPose();
        node->update(1.f / 60);
        node->setPosition(40, 32);
        const Image shown = render(*node);
        int opaque = 0;
        // Counts over the whole frame, since a region drawn at an unexpected place would be missed
        // by looking at one pixel.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) opaque += shown.at(x, y).a > 0;
        EXPECT_EQ(opaque, 0) << page;
        // Catches a picture that was opened but not drawn, which the pixel count cannot show.
        EXPECT_FALSE(TextureCache::getInstance().getTextureForKey((dir / "girl.png").string())) << page;
    }
}

TEST_F(SkeletonNodeTest, PoseBoundsFollowThePoseAndLeaveOutHiddenSlots) {
    auto node = girl();
    // Setup pose: the body spans x -20..20, y -5..5; the hand 22..38 beside it.
    EXPECT_EQ(node->getPoseBounds(), Rect(-20, -5, 58, 10));

    // Half way through "jump" the root has risen 25 (the body's top to 30) and the arm,
    // turned -30 degrees, dips the smaller hand below the body.
    node->setAnimation(0, "jump", false);
    // This is exactly the time of the attachment key, so the hand already shows hand2, 6 x 6
    // instead of 8 x 8.
    node->update(0.25f);
    const Rect raised = node->getPoseBounds();
    EXPECT_NEAR(raised.getMaxY(), 30, 1e-3);
    // The lowest corner of hand2 is at (8, -3) along the turned arm: 5 + 3 outward and 3 down.
    // Turned by -30 degrees it lies 8 * 0.5 + 3 * 0.866 = 6.6 below the arm's origin, so at about
    // 18.4.
    EXPECT_NEAR(raised.getMinY(), 25 - 0.5 * 8 - 0.866 * 3, 1e-2);

    node->findSlot("body")->setColor(1, 1, 1, 0);
    node->findSlot("hand")->setColor(1, 1, 1, 0);
    // With nothing visible the result is the empty rectangle, not a point at the root, and a node
    // that failed to load answers in the same way.
    EXPECT_EQ(node->getPoseBounds(), Rect());
    EXPECT_EQ(SkeletonNode::createWithFile(path("bad.json"), path("girl.atlas"))->getPoseBounds(), Rect());
}
