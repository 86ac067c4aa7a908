// Timelines beyond bones and colours: deform, draw order, events to the node's listener,
// constraint keys and two-colour keys, in 3.x and 4.x spelling.
#include <gtest/gtest.h>

#include "engine/fx/skeleton/skeleton_node.h"
#include "skeleton_rigs.h"

using namespace engine;

namespace {

using skeleton_rigs::expectBox;

// A 10 x 10 square mesh on the root; its right-hand corners move 4 to the right by 1 s.
const char* kDeform4 = R"({"skeleton": {"spine": "4.2.11"}, "bones": [{"name": "root"}],
  "slots": [{"name": "s", "bone": "root", "attachment": "m"}],
  "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "white",
    "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 0, 2, 3], "vertices": [-5, -5, 5, -5, 5, 5, -5, 5]}}}}],
  "animations": {"bend": {"attachments": {"default": {"s": {"m": {"deform": [
    {"time": 0}, {"time": 1, "offset": 2, "vertices": [4, 0, 4, 0]}]}}}}}}})";

// The same in 3.8 spelling, eased: the bezier (0, 1), (0, 1) is past its half at mid-key.
const char* kDeform3 = R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"}],
  "slots": [{"name": "s", "bone": "root", "attachment": "m"}],
  "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "white",
    "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 0, 2, 3], "vertices": [-5, -5, 5, -5, 5, 5, -5, 5]}}}}],
  "animations": {"bend": {"deform": {"default": {"s": {"m": [
    {"time": 0, "curve": 0, "c2": 1, "c3": 0, "c4": 1}, {"time": 1, "offset": 2, "vertices": [4, 0, 4, 0]}]}}}}}})";

}  // namespace

TEST(SkeletonTimeline, DeformMovesMeshVerticesBetweenKeys) {
    skeleton_rigs::Folder files("deform");
    for (const bool v4 : {true, false}) {
        SCOPED_TRACE(v4 ? "4.x" : "3.8");
        auto node = files.node(v4 ? kDeform4 : kDeform3);
        ASSERT_FALSE(node->isEmpty());
        expectBox(node->getPoseBounds(), -5, -5, 10, 10);
        node->setAnimation(0, "bend", false);
        node->update(0.5f);
        const Rect b = node->getPoseBounds();
        if (v4) expectBox(b, -5, -5, 12, 10);  // linear: half of 4
        else EXPECT_GT(b.size.width, 12.5f);    // eased: further
        node->update(1);
        expectBox(node->getPoseBounds(), -5, -5, 14, 10);
        // Another attachment in the slot drops the deform.
        node->clearTracks();
        node->findSlot("s")->setAttachment("");
        node->findSlot("s")->setAttachment("m");
        expectBox(node->getPoseBounds(), -5, -5, 10, 10);
    }
}

TEST(SkeletonTimeline, DrawOrderAndEventsToTheListener) {
    skeleton_rigs::Folder files("events");
    auto node = files.node(R"({"skeleton": {"spine": "4.0.64"}, "bones": [{"name": "root"}],
      "slots": [{"name": "a", "bone": "root", "attachment": "white"}, {"name": "b", "bone": "root", "attachment": "white"},
                {"name": "c", "bone": "root", "attachment": "white"}],
      "skins": [{"name": "default", "attachments": {"a": {"white": {"width": 2, "height": 2}},
        "b": {"white": {"x": 4, "width": 2, "height": 2}}, "c": {"white": {"y": 4, "width": 2, "height": 2}}}}],
      "events": {"step": {"int": 3, "float": 1.5, "string": "left"}, "clap": {}},
      "animations": {"walk": {
        "drawOrder": [{"time": 0.5, "offsets": [{"slot": "a", "offset": 2}]}],
        "events": [{"time": 0.25, "name": "step", "int": 7}, {"name": "clap", "string": "now"},
                   {"time": 1, "name": "step", "float": 2}]}}})");
    ASSERT_FALSE(node->isEmpty());
    expectBox(node->getPoseBounds(), -1, -1, 6, 6);
    node->setAnimation(2, "walk", true);
    node->update(0.3f);  // the keys at 0 and 0.25 pass unheard, and are not told later
    EXPECT_EQ(node->getSkeleton()->getDrawOrder(), (std::vector<int>{0, 1, 2}));
    std::vector<std::string> heard;
    node->setEventListener([&](int track, const SkeletonEvent& e) {
        heard.push_back(std::to_string(track) + " " + e.data->name + " " + std::to_string(e.intValue) + " " +
                        std::to_string(e.floatValue).substr(0, 3) + " " + e.stringValue);
    });
    node->update(0.3f);  // 0.6: "a" has moved to the front
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(node->getSkeleton()->getDrawOrder(), (std::vector<int>{1, 2, 0}));
    node->update(0.7f);  // 1.3: the loop's end, then its start again; a key's own values win
    EXPECT_EQ(heard, (std::vector<std::string>{"2 step 3 2.0 left", "2 clap 0 0.0 now", "2 step 7 1.5 left"}));
    EXPECT_EQ(node->getSkeleton()->getDrawOrder(), (std::vector<int>{0, 1, 2}));
}

TEST(SkeletonTimeline, ConstraintAndTwoColourKeys) {
    // An IK mix keyed from 0 to 1 turns a one-bone arm toward the target above it; a rgba2 key
    // turns the slot's dark colour red.
    skeleton_rigs::Folder files("ikkeys");
    auto node = files.node(R"({"skeleton": {"spine": "4.2.11"},
      "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 10}, {"name": "goal", "parent": "root", "y": 10}],
      "slots": [{"name": "s", "bone": "arm", "attachment": "white", "dark": "000000"}],
      "ik": [{"name": "reach", "bones": ["arm"], "target": "goal", "mix": 0}],
      "skins": [{"name": "default", "attachments": {"s": {"white": {"x": 5, "width": 10, "height": 2}}}}],
      "animations": {"lift": {"ik": {"reach": [{"mix": 0}, {"time": 1, "mix": 1}]},
        "slots": {"s": {"rgba2": [{"light": "ffffffff", "dark": "000000"}, {"time": 1, "light": "ffffffff", "dark": "ff0000"}]}}}}})");
    ASSERT_FALSE(node->isEmpty());
    expectBox(node->getPoseBounds(), 0, -1, 10, 2);
    node->setAnimation(0, "lift", false);
    node->update(0.5f);  // half-way: turned 45 degrees
    const AffineTransform& w = node->findBone("arm")->getWorldTransform();
    EXPECT_NEAR(w.a, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(w.b, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(node->findSlot("s")->getDarkColor().r, 0.5f, 0.01f);
    node->update(1);
    expectBox(node->getPoseBounds(), -1, 0, 2, 10);
    EXPECT_FLOAT_EQ(node->findSlot("s")->getDarkColor().r, 1);
}

TEST(SkeletonTimeline, LinkedMeshesShareTheShapeAndItsDeformKeysWhenTheyInheritThem) {
    for (const bool inherit : {true, false}) {
        SCOPED_TRACE(inherit ? "inherits" : "keeps its own");
        std::string json = kDeform4;
        // A black copy of the mesh in a skin of its own, linked to the white one.
        const std::string skin = R"(}}}}, {"name": "alt", "attachments": {"s": {"lm": {"type": "linkedmesh", "path": "black",
            "parent": "m", "skin": "default", "timelines": )" + std::string(inherit ? "true" : "false") + "}}}}],";
        json.replace(json.find("}}}}],"), 6, skin);
        skeleton_rigs::Folder files(inherit ? "linked1" : "linked0");
        auto node = files.node(json);
        ASSERT_FALSE(node->isEmpty());
        ASSERT_TRUE(node->setSkin("alt"));
        node->findSlot("s")->setAttachment("lm");
        expectBox(node->getPoseBounds(), -5, -5, 10, 10);
        node->setAnimation(0, "bend", false);
        node->update(1);
        expectBox(node->getPoseBounds(), -5, -5, inherit ? 14 : 10, 10);
        node->setPosition(8, 8);
        const Image img = skeleton_rigs::render(*node, 16, 16, {200, 200, 200, 255});
        EXPECT_EQ(img.at(8, 8), (Color4B{0, 0, 0, 255}));  // its own picture
    }
}

TEST(SkeletonTimeline, TransformMixKeyedFromNothingToAll) {
    // The constraint's own mixes are 0; the animation raises the turn's mix to 1 over a second.
    skeleton_rigs::Folder files("transformkeys");
    for (const char* key : {R"({"mixRotate": 0}, {"time": 1, "mixRotate": 1})", R"({"rotateMix": 0}, {"time": 1, "rotateMix": 1})"}) {
        SCOPED_TRACE(key);
        auto node = files.node(std::string(R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root"},
            {"name": "t", "parent": "root", "rotation": 90}],
          "slots": [{"name": "bar", "bone": "a", "attachment": "white"}],
          "transform": [{"name": "follow", "bones": ["a"], "target": "t", "mixRotate": 0, "rotateMix": 0, "mixX": 0,
                         "translateMix": 0, "mixScaleX": 0, "scaleMix": 0, "mixShearY": 0, "shearMix": 0}],
          "skins": [{"name": "default", "attachments": {"bar": {"white": {"x": 5, "width": 10, "height": 2}}}}],
          "animations": {"turn": {"transform": {"follow": [)") + key + "]}}}}");
        ASSERT_FALSE(node->isEmpty());
        expectBox(node->getPoseBounds(), 0, -1, 10, 2);
        node->setAnimation(0, "turn", false);
        node->update(0.5f);
        EXPECT_NEAR(node->findBone("a")->getWorldTransform().b, std::sqrt(0.5f), 1e-3f);  // turned 45
        node->update(1);
        expectBox(node->getPoseBounds(), -1, 0, 2, 10);
    }
}

TEST(SkeletonTimeline, InheritKeysChangeWhatABoneTakesFromItsParent) {
    // 4.2: under a parent turned 90, the child stops turning with it from 0.5 s on.
    skeleton_rigs::Folder files("inheritkeys");
    auto node = files.node(R"({"skeleton": {"spine": "4.2.11"},
      "bones": [{"name": "root"}, {"name": "p", "parent": "root", "rotation": 90}, {"name": "c", "parent": "p", "x": 10}],
      "slots": [{"name": "s", "bone": "c", "attachment": "white"}],
      "skins": [{"name": "default", "attachments": {"s": {"white": {"x": 5, "width": 10, "height": 2}}}}],
      "animations": {"let go": {"bones": {"c": {"inherit": [{"time": 0.5, "inherit": "onlyTranslation"}]}}}}})");
    ASSERT_FALSE(node->isEmpty());
    expectBox(node->getPoseBounds(), -1, 10, 2, 10);  // along the parent, up from (0, 10)
    node->setAnimation(0, "let go", false);
    node->update(0.25f);
    expectBox(node->getPoseBounds(), -1, 10, 2, 10);
    node->update(0.5f);
    expectBox(node->getPoseBounds(), 0, 9, 10, 2);  // upright now, still at (0, 10)
    node->clearTracks();
    node->setToSetupPose();  // the bone's own mode again
    expectBox(node->getPoseBounds(), -1, 10, 2, 10);
}
