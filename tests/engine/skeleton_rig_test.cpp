// Rigs as the editor exports them: inherit modes and shear, IK, transform constraints, skins
// with their own bones, physics holding the setup pose. Boxes and places computed by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/skeleton/skeleton.h"
#include "engine/fx/skeleton/skeleton_data.h"
#include "skeleton_rigs.h"

using namespace engine;

namespace {

std::shared_ptr<const SkeletonData> parse(const std::string& json) {
    std::string why;
    auto d = parseSkeletonJson(json, 1, &why);
    EXPECT_TRUE(d) << why;
    return d ? std::make_shared<const SkeletonData>(std::move(*d)) : nullptr;
}

using skeleton_rigs::expectBox;

// The world axes of a bone: x axis (a, b), y axis (c, d).
void expectAxes(const Bone& b, float a, float bb, float c, float d) {
    const AffineTransform& w = b.getWorldTransform();
    EXPECT_NEAR(w.a, a, 1e-4f);
    EXPECT_NEAR(w.b, bb, 1e-4f);
    EXPECT_NEAR(w.c, c, 1e-4f);
    EXPECT_NEAR(w.d, d, 1e-4f);
}

}  // namespace

TEST(SkeletonRig, InheritModesAndShear) {
    // The parent turned 90 degrees and doubled; the child at x 10 on it takes what its mode says.
    struct Case {
        const char* key;  // as 4.2 writes it, then as 3.x and 4.0 do
        float a, b, c, d;
    } cases[] = {
        {"normal", 0, 2, -2, 0},
        {"onlyTranslation", 1, 0, 0, 1},
        {"noRotationOrReflection", 2, 0, 0, 2},
        {"noScale", 0, 1, -1, 0},
        {"noScaleOrReflection", 0, 1, -1, 0},
    };
    for (const Case& k : cases) {
        for (const char* field : {"inherit", "transform"}) {
            SCOPED_TRACE(std::string(field) + " " + k.key);
            auto data = parse(std::string(R"({"bones": [{"name": "root"},
                {"name": "parent", "parent": "root", "rotation": 90, "scaleX": 2, "scaleY": 2},
                {"name": "child", "parent": "parent", "x": 10, ")") + field + R"(": ")" + k.key + R"("}]})");
            ASSERT_TRUE(data);
            Skeleton sk(data);
            const Bone& child = *sk.findBone("child");
            EXPECT_NEAR(child.getWorldPosition().x, 0, 1e-4f);
            EXPECT_NEAR(child.getWorldPosition().y, 20, 1e-4f);
            expectAxes(child, k.a, k.b, k.c, k.d);
        }
    }
    // Shear tilts one axis: x by shearX, y by shearY.
    auto data = parse(R"({"bones": [{"name": "root"}, {"name": "s", "parent": "root", "shearX": 30, "shearY": 30}]})");
    ASSERT_TRUE(data);
    Skeleton sk(data);
    const float c30 = std::cos(30 * 3.14159265f / 180), s30 = 0.5f;
    expectAxes(*sk.findBone("s"), c30, s30, -s30, c30);
}

TEST(SkeletonRig, TwoBoneIkReachesItsTargetEitherWayItBends) {
    // Upper and lower arm of 10 each from the origin; the target at (12, 8); the hand, a 4 x 4
    // white square, sits on the lower arm's tip.
    const std::string json = R"({"skeleton": {"spine": "4.2.11"},
      "bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 10},
                {"name": "lower", "parent": "upper", "x": 10, "length": 10},
                {"name": "goal", "parent": "root", "x": 12, "y": 8}],
      "slots": [{"name": "hand", "bone": "lower", "attachment": "white"}],
      "ik": [{"name": "arm", "bones": ["upper", "lower"], "target": "goal", "bendPositive": BEND}],
      "physics": [{"name": "sway", "bone": "goal", "inertia": 0.5}],
      "skins": [{"name": "default", "attachments": {"hand": {"white": {"x": 10, "width": 4, "height": 4}}}}]})";
    skeleton_rigs::Folder files("ik");
    for (const bool bend : {true, false}) {
        SCOPED_TRACE(bend ? "bends positive" : "bends negative");
        std::string j = json;
        j.replace(j.find("BEND"), 4, bend ? "true" : "false");
        auto node = files.node(j);
        ASSERT_FALSE(node->isEmpty());
        const Bone& lower = *node->findBone("lower");
        const Vec2 tip = lower.getWorldTransform().apply(Vec2{10, 0});
        EXPECT_NEAR(tip.x, 12, 0.01f);
        EXPECT_NEAR(tip.y, 8, 0.01f);
        // The elbow: 10 from both the shoulder and the target, on the side the bend says.
        const Vec2 elbow = lower.getWorldPosition();
        EXPECT_NEAR(elbow.x, bend ? 9.8431f : 2.1569f, 0.01f);
        EXPECT_NEAR(elbow.y, bend ? -1.7646f : 9.7646f, 0.01f);
        // Physics holds the setup pose: the goal stays where it was set.
        EXPECT_FLOAT_EQ(node->findBone("goal")->getWorldPosition().x, 12);
        if (bend) expectBox(node->getPoseBounds(), 9.6157f, 5.6157f, 4.7686f, 4.7686f);
    }
}

TEST(SkeletonRig, TransformConstraintMixedHalfWay) {
    // A 10 x 2 bar on bone "a" at the origin; the target turned 90 at (20, 10). At mix 0.5 the
    // bar turns 45 degrees and moves to (10, 5), in world or local space, as 4.x or 3.x writes it.
    const char* mixes[] = {
        R"("mixRotate": 0.5, "mixX": 0.5, "mixScaleX": 0, "mixShearY": 0)",
        R"("rotateMix": 0.5, "translateMix": 0.5, "scaleMix": 0, "shearMix": 0)",
        R"("local": true, "mixRotate": 0.5, "mixX": 0.5, "mixY": 0.5, "mixScaleX": 0, "mixScaleY": 0, "mixShearY": 0)",
        // Relative: the target's turn and place are added, which from the origin is the same.
        R"("relative": true, "mixRotate": 0.5, "mixX": 0.5, "mixScaleX": 0, "mixShearY": 0)",
        R"("local": true, "relative": true, "mixRotate": 0.5, "mixX": 0.5, "mixScaleX": 0, "mixShearY": 0)",
    };
    skeleton_rigs::Folder files("transform");
    for (const char* mix : mixes) {
        SCOPED_TRACE(mix);
        auto node = files.node(std::string(R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root"},
            {"name": "t", "parent": "root", "x": 20, "y": 10, "rotation": 90, "scaleX": 3}],
          "slots": [{"name": "bar", "bone": "a", "attachment": "white"}],
          "transform": [{"name": "follow", "bones": ["a"], "target": "t", )") + mix + R"(}],
          "skins": [{"name": "default", "attachments": {"bar": {"white": {"x": 5, "width": 10, "height": 2}}}}]})");
        ASSERT_FALSE(node->isEmpty());
        const Bone& a = *node->findBone("a");
        EXPECT_NEAR(a.getWorldPosition().x, 10, 1e-3f);
        EXPECT_NEAR(a.getWorldPosition().y, 5, 1e-3f);
        const float h = std::sqrt(0.5f);
        expectAxes(a, h, h, -h, h);  // turned 45, the target's scale left out
        // Centre (10 + 5 h, 5 + 5 h); half extents 5 h + 1 h each way.
        expectBox(node->getPoseBounds(), 10 + 5 * h - 6 * h, 5 + 5 * h - 6 * h, 12 * h, 12 * h);
    }
}

TEST(SkeletonRig, SkinsSetByNameCombinedAndBringingTheirBones) {
    // The default skin is empty, so the first named one shows at first; "small" and "wide" give
    // the body; "hat" brings its own bone, without which the hat "small" also lists stays hidden.
    skeleton_rigs::Folder files("skins");
    auto node = files.node(R"({"skeleton": {"spine": "4.1.20"},
      "bones": [{"name": "root"}, {"name": "head", "parent": "root", "y": 20, "skin": true}],
      "slots": [{"name": "body", "bone": "root", "attachment": "body"},
                {"name": "hat", "bone": "head", "attachment": "hat"}],
      "skins": [{"name": "default"},
        {"name": "small", "attachments": {"body": {"body": {"path": "white", "width": 10, "height": 20}},
                                          "hat": {"hat": {"path": "black", "width": 6, "height": 4}}}},
        {"name": "wide", "attachments": {"body": {"body": {"path": "white", "width": 30, "height": 10}}}},
        {"name": "hat", "bones": ["head"]}]})");
    ASSERT_FALSE(node->isEmpty());
    expectBox(node->getPoseBounds(), -5, -10, 10, 20);  // "small", the first named skin
    ASSERT_TRUE(node->setSkin("wide"));
    expectBox(node->getPoseBounds(), -15, -5, 30, 10);
    ASSERT_TRUE(node->setSkin("default"));
    expectBox(node->getPoseBounds(), 0, 0, 0, 0);  // nothing there
    ASSERT_TRUE(node->setSkins({"small", "wide"}));  // the later skin wins the body
    expectBox(node->getPoseBounds(), -15, -5, 30, 10);
    ASSERT_TRUE(node->setSkins({"small", "hat"}));   // the head bone is in: the hat shows
    expectBox(node->getPoseBounds(), -5, -10, 10, 32);
    EXPECT_FALSE(node->setSkins({"small", "nope"}));  // unknown: nothing changes
    expectBox(node->getPoseBounds(), -5, -10, 10, 32);
}

TEST(SkeletonRig, PathConstraintLaysAChainAlongItsPath) {
    // Three bones of 10 lying along x are laid on a straight path 30 long up the y axis; past
    // its end the path goes on straight.
    struct Case {
        const char* keys;
        float y1, y2, y3;
    } cases[] = {
        {"", 0, 10, 20},
        {R"(, "position": 0.5)", 15, 25, 35},
        {R"(, "spacingMode": "fixed", "spacing": 5)", 0, 5, 10},
        {R"(, "spacingMode": "percent", "spacing": 0.25)", 0, 7.5f, 15},
        {R"(, "spacingMode": "proportional")", 0, 10, 20},
        {R"(, "positionMode": "fixed", "position": 4, "rotateMode": "chain")", 4, 14, 24},
    };
    skeleton_rigs::Folder files("path");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto node = files.node(std::string(R"({"skeleton": {"spine": "4.2.11"},
          "bones": [{"name": "root"}, {"name": "b1", "parent": "root", "length": 10},
                    {"name": "b2", "parent": "b1", "x": 10, "length": 10}, {"name": "b3", "parent": "b2", "x": 10, "length": 10}],
          "slots": [{"name": "line", "bone": "root", "attachment": "up"}, {"name": "tip", "bone": "b3", "attachment": "white"}],
          "path": [{"name": "lay", "bones": ["b1", "b2", "b3"], "target": "line")") + c.keys + R"(}],
          "skins": [{"name": "default", "attachments": {
            "line": {"up": {"type": "path", "lengths": [30], "vertexCount": 6,
                            "vertices": [0, -10, 0, 0, 0, 10, 0, 20, 0, 30, 0, 40]}},
            "tip": {"white": {"x": 5, "width": 2, "height": 2}}}}]})");
        ASSERT_FALSE(node->isEmpty());
        for (const auto& [name, y] : {std::pair{"b1", c.y1}, {"b2", c.y2}, {"b3", c.y3}}) {
            const Bone& b = *node->findBone(name);
            EXPECT_NEAR(b.getWorldPosition().x, 0, 0.05f) << name;
            EXPECT_NEAR(b.getWorldPosition().y, y, 0.05f) << name;
            expectAxes(b, 0, 1, -1, 0);
        }
        // The tip's 2 x 2 square, 5 up the last bone.
        expectBox(node->getPoseBounds(), -1, c.y3 + 4, 2, 2, 0.05f);
    }
}

TEST(SkeletonRig, IkStretchCompressAndSoftness) {
    // Bones of 10 along x from the origin; where the tip of the last ends up, and the first's x scale.
    struct Case {
        const char* ik;
        bool two;
        float targetX, tipX, tipY, scaleX, scaleY;
    } cases[] = {
        {R"("stretch": true)", false, 20, 20, 0, 2, 1},
        {R"("stretch": true, "uniform": true)", false, 20, 20, 0, 2, 2},
        {R"("compress": true)", false, 5, 5, 0, 0.5f, 1},
        {R"("compress": false)", false, 5, 10, 0, 1, 1},
        {R"("mix": 0.5, "stretch": true)", false, 20, 15, 0, 1.5f, 1},
        {R"("stretch": true)", true, 30, 30, 0, 1.5f, 1},
        {R"("softness": 5)", true, 20, 18.75f, 0, 1, 1},  // slows short of full reach
    };
    skeleton_rigs::Folder files("ikoptions");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ik) + (c.two ? " two bones" : " one bone"));
        const std::string bones = c.two ? R"("upper", "lower")" : R"("upper")";
        auto data = parse(std::string(R"({"bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 10},
            {"name": "lower", "parent": "upper", "x": 10, "length": 10},
            {"name": "goal", "parent": "root", "x": )") + std::to_string(c.targetX) + R"(}],
          "ik": [{"name": "k", "bones": [)" + bones + "], \"target\": \"goal\", " + c.ik + "}]}");
        ASSERT_TRUE(data);
        Skeleton sk(data);
        const Bone& last = *sk.findBone(c.two ? "lower" : "upper");
        const Vec2 tip = last.getWorldTransform().apply(Vec2{10, 0});
        EXPECT_NEAR(tip.x, c.tipX, 0.01f);
        EXPECT_NEAR(tip.y, c.tipY, 0.01f);
        EXPECT_NEAR(sk.findBone("upper")->ascaleX, c.scaleX, 1e-4f);
        EXPECT_NEAR(sk.findBone("upper")->ascaleY, c.scaleY, 1e-4f);
    }
}

TEST(SkeletonRig, OneBoneIkPointsAtItsTargetWhateverItInherits) {
    // The parent turned 90 and doubled at (5, 5); the arm of 10 on it aims at (20, 5).
    for (const char* mode : {"normal", "onlyTranslation", "noRotationOrReflection", "noScale", "noScaleOrReflection"}) {
        SCOPED_TRACE(mode);
        auto data = parse(std::string(R"({"bones": [{"name": "root"},
            {"name": "p", "parent": "root", "x": 5, "y": 5, "rotation": 90, "scaleX": 2, "scaleY": 2},
            {"name": "arm", "parent": "p", "length": 10, "rotation": 30, "inherit": ")") + mode + R"("},
            {"name": "goal", "parent": "root", "x": 20, "y": 5}],
          "ik": [{"name": "aim", "bones": ["arm"], "target": "goal"}]})");
        ASSERT_TRUE(data);
        Skeleton sk(data);
        const AffineTransform& w = sk.findBone("arm")->getWorldTransform();
        EXPECT_NEAR(std::atan2(w.b, w.a), 0, 1e-3f);  // its x axis points along +x, at the goal
        EXPECT_NEAR(w.tx, 5, 1e-4f);
    }
}
