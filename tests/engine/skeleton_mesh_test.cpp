// Meshes and how attachments draw: weighted vertices following their bones, a mesh drawing
// the picture its region would, two-colour tint, the four blends, clipping polygons.
#include <gtest/gtest.h>

#include "engine/fx/skeleton/skeleton_node.h"
#include "render_test_util.h"
#include "skeleton_rigs.h"

using namespace engine;
using render_test::isColor;

namespace {

using skeleton_rigs::expectBox;

// A slot on the root showing `attachment` (an object's text), with `slotExtra` keys.
std::string oneSlot(const std::string& attachment, const std::string& slotExtra = "") {
    return R"({"skeleton": {"spine": "4.2.11"}, "bones": [{"name": "root"}],
      "slots": [{"name": "s", "bone": "root", "attachment": "a")" + slotExtra + R"(}],
      "skins": [{"name": "default", "attachments": {"s": {"a": )" + attachment + "}}}]}";
}

}  // namespace

TEST(SkeletonMesh, WeightedVerticesFollowTheirBones) {
    // Four corners: two on b1 at the origin, one on b2 at (20, 0), one shared half and half.
    skeleton_rigs::Folder files("weighted");
    auto node = files.node(R"({"bones": [{"name": "root"}, {"name": "b1", "parent": "root"},
        {"name": "b2", "parent": "root", "x": 20}],
      "slots": [{"name": "skin", "bone": "root", "attachment": "m"}],
      "skins": [{"name": "default", "attachments": {"skin": {"m": {"type": "mesh", "path": "white",
        "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 0, 2, 3], "hull": 4,
        "vertices": [1, 1, -10, -5, 1,  2, 1, 10, -5, 0.5, 2, -10, -5, 0.5,  1, 2, 10, 5, 1,  1, 1, -10, 5, 1]}}}}]})");
    ASSERT_FALSE(node->isEmpty());
    expectBox(node->getPoseBounds(), -10, -5, 40, 10);

    node->findBone("b2")->y = 10;
    node->getSkeleton()->updateWorldTransform();
    std::vector<float> v;
    node->getSkeleton()->computeWorldVertices(0, *node->getSkeleton()->getAttachment(0), v);
    const std::vector<float> want = {-10, -5, 10, 0, 30, 15, -10, 5};
    ASSERT_EQ(v.size(), want.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], want[i], 1e-4f) << i;
    expectBox(node->getPoseBounds(), -10, -5, 40, 20);
}

TEST(SkeletonMesh, MeshOverATurnedRegionDrawsWhatTheRegionDraws) {
    // The 8 x 6 "pair" (packed turned) as a region and as a four-corner mesh over it, scaled 4.
    skeleton_rigs::Folder files("meshregion");
    auto region = files.node(oneSlot(R"({"path": "pair", "width": 8, "height": 6})"));
    const Image a = [&] {
        region->setPosition(32, 32);
        region->setScale(4);
        return skeleton_rigs::render(*region, 64, 64);
    }();
    auto mesh = files.node(oneSlot(R"({"type": "mesh", "path": "pair", "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
        "triangles": [0, 1, 2, 0, 2, 3], "vertices": [-4, -3, 4, -3, 4, 3, -4, 3], "hull": 4})"));
    expectBox(mesh->getPoseBounds(), -4, -3, 8, 6);
    mesh->setPosition(32, 32);
    mesh->setScale(4);
    const Image b = skeleton_rigs::render(*mesh, 64, 64);
    // Left half green, right half blue; away from the edge the two agree.
    EXPECT_TRUE(isColor(b.at(20, 32), {0, 255, 0, 255})) << int(b.at(20, 32).g);
    EXPECT_TRUE(isColor(b.at(44, 32), {0, 0, 255, 255}));
    EXPECT_EQ(b.at(10, 32).a, 0);
    for (int y = 22; y < 42; ++y)
        for (int x = 18; x < 46; ++x) ASSERT_TRUE(isColor(a.at(x, y), b.at(x, y), 4)) << x << "," << y;
}

TEST(SkeletonMesh, TwoColourTintAndTheFourBlends) {
    // A 4 x 4 square at (8, 8) over a grey frame.
    struct Case {
        const char* region;
        const char* slot;
        Color4B want;
    } cases[] = {
        {"black", R"(, "color": "ffffffff", "dark": "ff0000")", {255, 0, 0, 255}},  // dark parts take the dark colour
        {"white", R"(, "dark": "ff0000")", {255, 255, 255, 255}},                  // light parts keep the light one
        {"white", R"(, "color": "00ff00ff", "dark": "0000ff")", {0, 255, 0, 255}},
        {"black", R"(, "blend": "normal")", {0, 0, 0, 255}},
        {"black", R"(, "blend": "additive")", {200, 200, 200, 255}},
        {"white", R"(, "blend": "multiply")", {200, 200, 200, 255}},
        {"black", R"(, "blend": "multiply")", {0, 0, 0, 255}},
        {"white", R"(, "blend": "screen")", {255, 255, 255, 255}},
        {"black", R"(, "blend": "screen")", {200, 200, 200, 255}},
    };
    skeleton_rigs::Folder files("tint");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.region) + c.slot);
        auto node = files.node(oneSlot(std::string(R"({"path": ")") + c.region + R"(", "width": 4, "height": 4})", c.slot));
        node->setPosition(8, 8);
        const Image img = skeleton_rigs::render(*node, 16, 16, {200, 200, 200, 255});
        EXPECT_TRUE(isColor(img.at(8, 8), c.want, 2)) << int(img.at(8, 8).r) << " " << int(img.at(8, 8).g) << " "
                                                      << int(img.at(8, 8).b);
        EXPECT_TRUE(isColor(img.at(2, 2), {200, 200, 200, 255}, 0));
        expectBox(node->getPoseBounds(), -2, -2, 4, 4);
    }
}

TEST(SkeletonMesh, APictureSequenceShowsItsSetupFrameAndFollowsItsKeys) {
    // "step01" is white, "step02" black; the setup frame is the second, then keys loop through them.
    skeleton_rigs::Folder files("sequence");
    auto node = files.node(R"({"skeleton": {"spine": "4.2.11"}, "bones": [{"name": "root"}],
      "slots": [{"name": "s", "bone": "root", "attachment": "a"}],
      "skins": [{"name": "default", "attachments": {"s": {"a": {"path": "step", "width": 4, "height": 4,
        "sequence": {"count": 2, "start": 1, "digits": 2, "setup": 1}}}}}],
      "animations": {"blink": {"attachments": {"default": {"s": {"a": {"sequence": [
        {"mode": "loop", "index": 0, "delay": 0.5}, {"time": 1, "mode": "hold", "index": 1}]}}}}}}})");
    node->setPosition(8, 8);
    auto shown = [&] { return skeleton_rigs::render(*node, 16, 16).at(8, 8); };
    EXPECT_EQ(shown(), (Color4B{0, 0, 0, 255}));
    expectBox(node->getPoseBounds(), -2, -2, 4, 4);
    node->setAnimation(0, "blink", true);
    node->update(0.25f);
    EXPECT_EQ(shown(), (Color4B{255, 255, 255, 255}));  // frame 0
    node->update(0.5f);
    EXPECT_EQ(shown(), (Color4B{0, 0, 0, 255}));  // frame 1
    node->update(0.5f);
    EXPECT_EQ(shown(), (Color4B{255, 255, 255, 255}));  // 1.25 s: the loop of 1 s, round again
}

TEST(SkeletonMesh, ClippingPolygonCutsTheSlotsUpToItsEnd) {
    // A 20 x 20 white square cut to an L (the top-right quarter left out); a later slot drawn
    // inside that quarter is past the clip's end and shows whole.
    skeleton_rigs::Folder files("clip");
    auto node = files.node(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "clip", "bone": "root", "attachment": "l"},
                {"name": "body", "bone": "root", "attachment": "white"},
                {"name": "after", "bone": "root", "attachment": "black"}],
      "skins": {"default": {
        "clip": {"l": {"type": "clipping", "end": "body", "vertexCount": 6,
                       "vertices": [-10, -10, 10, -10, 10, 0, 0, 0, 0, 10, -10, 10]}},
        "body": {"white": {"width": 20, "height": 20}},
        "after": {"black": {"x": 6, "y": 6, "width": 4, "height": 4}}}}})");
    ASSERT_FALSE(node->isEmpty());
    expectBox(node->getPoseBounds(), -10, -10, 20, 20);
    node->setPosition(20, 20);
    const Image img = skeleton_rigs::render(*node, 40, 40);
    auto px = [&](int x, int y) { return img.at(x, 40 - 1 - y); };  // y up from the bottom
    EXPECT_TRUE(isColor(px(15, 15), {255, 255, 255, 255}, 0));
    EXPECT_TRUE(isColor(px(25, 15), {255, 255, 255, 255}, 0));
    EXPECT_TRUE(isColor(px(15, 25), {255, 255, 255, 255}, 0));
    EXPECT_EQ(px(22, 22).a, 0);  // cut away: untouched
    EXPECT_EQ(px(29, 23).a, 0);
    EXPECT_TRUE(isColor(px(26, 26), {0, 0, 0, 255}, 0));  // the later slot
    EXPECT_EQ(px(35, 35).a, 0);
}

TEST(SkeletonMesh, BoundingBoxesAndPointsAnswerQueriesAndDrawNothing) {
    // On a bone turned 90 degrees at (10, 0): a 4 x 2 box along the bone, a point at its tip.
    skeleton_rigs::Folder files("queries");
    auto node = files.node(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": 10, "rotation": 90}],
      "slots": [{"name": "hit", "bone": "b", "attachment": "box"}, {"name": "tip", "bone": "b", "attachment": "p"}],
      "skins": [{"name": "default", "attachments": {
        "hit": {"box": {"type": "boundingbox", "vertexCount": 4, "vertices": [0, -1, 4, -1, 4, 1, 0, 1]}},
        "tip": {"p": {"type": "point", "x": 4, "rotation": 45}}}}]})");
    ASSERT_FALSE(node->isEmpty());
    expectBox(node->getPoseBounds(), 0, 0, 0, 0);  // neither is drawn
    const auto boxes = node->getBoundingBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const std::vector<float> want = {11, 0, 11, 4, 9, 4, 9, 0};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(boxes[0].polygon[i], want[i], 1e-4f) << i;
    EXPECT_EQ(node->hitBoundingBox({10, 2}), "hit");
    EXPECT_EQ(node->hitBoundingBox({12, 2}), "");
    Vec2 at;
    float rotation = 0;
    ASSERT_TRUE(node->getPoint("tip", at, rotation));
    EXPECT_NEAR(at.x, 10, 1e-4f);
    EXPECT_NEAR(at.y, 4, 1e-4f);
    EXPECT_NEAR(rotation, 135, 1e-3f);
    EXPECT_FALSE(node->getPoint("hit", at, rotation));
}

TEST(SkeletonMesh, AMeshRedrawnOnlyWhereTheFrameChangedKeepsTheWholeRedrawsPixels) {
    // The turned mesh, scaled and tilted, under a square that moves across it frame by frame.
    skeleton_rigs::Folder files("damage");
    auto mesh = files.node(oneSlot(R"({"type": "mesh", "path": "pair", "uvs": [0, 1, 1, 1, 0.5, 0.5, 1, 0, 0, 0],
        "triangles": [0, 1, 2, 1, 3, 2, 3, 4, 2, 4, 0, 2], "vertices": [-4, -3, 4, -3, 0, 0, 4, 3, -4, 3], "hull": 4})"));
    mesh->setPosition(40, 36);
    mesh->setScale(7);
    mesh->setRotation(17);
    auto scene = [&](Renderer& r, int n) {
        mesh->visit(r, AffineTransform::identity());
        r.fillRect(Rect(float(6 + 9 * n), 30, 10, 10), AffineTransform::identity(), {250, 40, 200, 255});
    };
    Renderer framed(80, 72);
    for (int n = 0; n < 6; ++n) {
        framed.beginFrame();
        framed.clear({0, 0, 0, 255});
        scene(framed, n);
        framed.endFrame();
        Renderer whole(80, 72);
        whole.clear({0, 0, 0, 255});
        scene(whole, n);
        const Image a = framed.readPixels(), b = whole.readPixels();
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) ASSERT_EQ(a.at(x, y), b.at(x, y)) << "frame " << n << " at " << x << "," << y;
    }
}

TEST(SkeletonMesh, APagePackedPremultipliedIsNotMultipliedTwice) {
    // The page's picture holds half-clear red as the packer writes it premultiplied: 128, 0, 0
    // at alpha 128. Over black it must come out red 128, not 64.
    skeleton_rigs::Folder files("pma");
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(page));
    for (int i = 0; i < 16 * 16; ++i) px[i] = 0x80400000;  // premultiplied (128 alpha, 64 red): the file says 128 red
    cairo_surface_mark_dirty(page);
    cairo_surface_write_to_png(page, files.path("pma.png").c_str());
    cairo_surface_destroy(page);
    files.write("pma.atlas", "\npma.png\nsize: 16,16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\npma: true\n"
                             "half\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n");
    files.write("pma.json", oneSlot(R"({"path": "half", "width": 8, "height": 8})"));
    auto node = SkeletonNode::createWithFile(files.path("pma.json"), files.path("pma.atlas"));
    ASSERT_FALSE(node->isEmpty());
    node->setPosition(8, 8);
    const Color4B c = skeleton_rigs::render(*node, 16, 16, {0, 0, 0, 255}).at(8, 8);
    EXPECT_TRUE(isColor(c, {128, 0, 0, 255}, 2)) << int(c.r);
}
