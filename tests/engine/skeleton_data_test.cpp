// Reading skeleton JSON in every editor encoding, and posing it with animations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/fx/skeleton/animation_state.h"
#include "engine/fx/skeleton/skeleton.h"
#include "engine/fx/skeleton/skeleton_data.h"
#include "skeleton_fixture.h"

using namespace engine;
using skeleton_fixture::Encoding;

namespace {

// Returns null after noting the failure, because a gtest ASSERT cannot be used in a function that
// returns a value. Callers must check the result before using it.
std::shared_ptr<const SkeletonData> load(Encoding e) {
    std::string why;
    auto data = parseSkeletonJson(skeleton_fixture::skeletonJson(e), 1, &why);
    EXPECT_TRUE(data) << why;
    return data ? std::make_shared<const SkeletonData>(std::move(*data)) : nullptr;
}

// The arm's local values and the hand slot's colour, copied out because the skeleton they come
// from ends with poseAt().
struct Pose {
    float rotation, x, y;
    SkeletonColor hand;
};

// Starts from a new skeleton and state each time, so a sample depends on `t` alone and not on
// earlier samples. update() moves the time on and apply() writes the pose, so they must run in
// that order. The animation does not loop, so asking for 3 s of a 3 s animation gives its end and
// not its start.
Pose poseAt(const std::shared_ptr<const SkeletonData>& data, const char* anim, float t) {
    Skeleton sk(data);
    AnimationState state(*data);
    state.setAnimation(0, anim, false);
    state.update(t);
    state.apply(sk);
    const Bone& arm = *sk.findBone("arm");
    return {arm.rotation, arm.x, arm.y, sk.findSlot("hand")->getColor()};
}

// Runs each TEST_P below once per encoding, with the same expected numbers for all of them.
class EveryEncoding : public ::testing::TestWithParam<Encoding> {};

}  // namespace

TEST_P(EveryEncoding, SetupPoseBonesSlotsSkins) {
    const auto data = load(GetParam());
    ASSERT_TRUE(data);
    ASSERT_EQ(data->bones.size(), 2u);
    // A parent is an index into the bone list, here the root at 0.
    EXPECT_EQ(data->bones[1].parent, 0);
    EXPECT_FLOAT_EQ(data->bones[1].x, 10);
    EXPECT_FLOAT_EQ(data->bones[1].length, 20);
    ASSERT_EQ(data->slots.size(), 2u);
    EXPECT_EQ(data->slots[1].attachment, "hand");
    // Colour channels are stored from 0 to 1, so a byte of 128 becomes about 0.502.
    EXPECT_FLOAT_EQ(data->slots[1].color.g, 128.f / 255.f);
    EXPECT_FLOAT_EQ(data->slots[1].color.b, 0);

    // Skins as an object (3.7) and as a list (3.8+) give the same attachments.
    const SkinData* skin = data->defaultSkin();
    ASSERT_TRUE(skin);
    // Attachments are found by slot index and name together; 1 is the slot that holds the hand.
    const AttachmentData* hand = skin->find(1, "hand");
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->type, AttachmentType::Region);
    EXPECT_EQ(hand->path, "hand");
    EXPECT_FLOAT_EQ(hand->x, 5);
    EXPECT_FLOAT_EQ(hand->width, 8);
    const AttachmentData* mesh = skin->find(1, "shape");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->type, AttachmentType::Mesh);

    // File order, and durations from the largest key time of any timeline (the event at 0.75).
    ASSERT_EQ(data->animations.size(), 2u);
    EXPECT_EQ(data->animations[0].name, "wave");
    EXPECT_EQ(data->animations[1].name, "jump");
    EXPECT_FLOAT_EQ(data->findAnimation("wave")->duration, 3);
    EXPECT_FLOAT_EQ(data->findAnimation("jump")->duration, 0.75f);
    // Names are matched with their case, and an unknown one gives null.
    EXPECT_EQ(data->findAnimation("Wave"), nullptr);
}

TEST_P(EveryEncoding, PoseAtTimeFollowsLinearSteppedAndBezierKeys) {
    const auto data = load(GetParam());
    ASSERT_TRUE(data);
    struct Case {
        float t, rotation, x, y;
    };
    // Arm x includes its setup 10. 2.125 s is s = 0.5 on the bezier: value 90 * (1 - 0.5^3).
    const Case cases[] = {
        {0, 0, 10, 0},       {0.5f, 45, 15, -2.5f}, {1, 90, 20, -5}, {1.5f, 90, 25, -7.5f},
        {2, 0, 30, -10},     {2.125f, 78.75f, 30, -10}, {3, 90, 30, -10},
    };
    // The arm moves 10 in x and -5 in y each second until 2 s, so 0.5 s gives 10 + 5 = 15 and
    // -2.5. Its turn rises evenly to 90 at 1 s, holds there on the stepped key, and drops to 0 at
    // 2 s. On the bezier, 2.125 s gives 90 * (1 - 0.125) = 78.75.
    for (const Case& c : cases) {
        const Pose p = poseAt(data, "wave", c.t);
        EXPECT_NEAR(p.rotation, c.rotation, 0.05f) << "t=" << c.t;
        EXPECT_NEAR(p.x, c.x, 1e-3f) << "t=" << c.t;
        EXPECT_NEAR(p.y, c.y, 1e-3f) << "t=" << c.t;
    }
    const Pose half = poseAt(data, "wave", 1);
    EXPECT_NEAR(half.hand.r, 0.5f, 1e-4f);
    EXPECT_NEAR(half.hand.a, 0.5f, 1e-4f);
    // A key without a time is at 0.
    EXPECT_FLOAT_EQ(poseAt(data, "jump", 0).rotation, -30);
}

TEST_P(EveryEncoding, WorldTransformFollowsParentChain) {
    const auto data = load(GetParam());
    ASSERT_TRUE(data);
    Skeleton sk(data);
    AnimationState state(*data);
    state.setAnimation(0, "wave", false);
    state.update(0.5f);  // arm at (15, -2.5), turned 45 degrees counter-clockwise
    state.apply(sk);
    // apply() sets local values only. The world transforms have to be worked out after it, or the
    // tip would not show the new pose.
    sk.updateWorldTransform();
    // The arm's tip, 20 along the bone; the root stretches x by 2.
    const Vec2 tip = sk.findBone("arm")->getWorldTransform().apply(Vec2{20, 0});
    // At 45 degrees a length of 20 has equal x and y parts, about 14.14. The tip is then near (2 *
    // 29.14, 11.64), since the root stretches x alone.
    const float r = 20 * std::sqrt(0.5f);
    EXPECT_NEAR(tip.x, 2 * (15 + r), 1e-3f);
    EXPECT_NEAR(tip.y, -2.5f + r, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Skeleton, EveryEncoding, ::testing::Values(Encoding::V37, Encoding::V38, Encoding::V4));

TEST(SkeletonData, ScaleAppliesToPointsNotAngles) {
    // At half scale the setup x of 10 becomes 5 and the 5 added by 0.5 s becomes 2.5, which makes
    // the 7.5 below. The turn stays at 45.
    auto data = parseSkeletonJson(skeleton_fixture::skeletonJson(Encoding::V4), 0.5f);
    ASSERT_TRUE(data);
    EXPECT_FLOAT_EQ(data->bones[1].x, 5);
    EXPECT_FLOAT_EQ(data->defaultSkin()->find(1, "hand")->width, 4);
    const auto shared = std::make_shared<const SkeletonData>(std::move(*data));
    const Pose p = poseAt(shared, "wave", 0.5f);
    EXPECT_NEAR(p.x, 7.5f, 1e-4f);
    EXPECT_NEAR(p.rotation, 45, 1e-3f);
}

TEST(SkeletonData, RotationKeysIn3xTurnTheShortWay) {
    // The step from 170 to -170 is -340, which wraps to +20, so half of it gives 170 + 10 = 180.
    // The first key leaves out its time and so sits at 0.
    const char* json = R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"}],
      "animations": {"spin": {"bones": {"root": {"rotate": [{"angle": 170}, {"time": 1, "angle": -170}]}}}}})";
    auto data = parseSkeletonJson(json);
    ASSERT_TRUE(data);
    const auto shared = std::make_shared<const SkeletonData>(std::move(*data));
    Skeleton sk(shared);
    AnimationState state(*shared);
    state.setAnimation(0, "spin", false);
    state.update(0.5f);
    state.apply(sk);
    // Half way the short way is 180; the long way round would be 0.
    EXPECT_NEAR(std::cos(sk.getBones()[0].rotation * 3.14159265f / 180), -1, 1e-5f);
}

TEST(SkeletonData, BadInputGivesAReasonNotAnException) {
    // These fail at different stages: text that is not JSON, a top level that is not an object,
    // bones absent or of the wrong type, names that lead to no bone, slots or skins in an unusable
    // shape, and a bone without a name.
    const char* cases[] = {
        "",
        "{",
        "[1, 2, 3]",
        R"({"skeleton": {"spine": "3.8"}})",
        R"({"bones": 5})",
        R"({"bones": [{"name": "a"}, {"name": "b", "parent": "nobody"}]})",
        R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "missing"}]})",
        R"({"bones": [{"name": "a"}], "slots": {"s": 1}})",
        R"({"bones": [{"name": "a"}], "skins": 7})",
        R"({"bones": [{}]})",
    };
    for (const char* text : cases) {
        std::string why;
        EXPECT_FALSE(parseSkeletonJson(text, 1, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST(SkeletonData, DeepNestingIsRefusedBeforeAnyWalk) {
    const std::string bones = R"("bones": [{"name": "root"}])";
    // Gives `depth` opening characters followed by as many closing ones: a depth of 3 makes
    // [[[]]].
    auto nested = [](int depth, char open, char close) {
        return std::string(size_t(depth), open) + std::string(size_t(depth), close);
    };
    // A deep key in an animation once overflowed the stack of the walk for the largest key time.
    const std::string deep = "{" + bones + R"(, "animations": {"a": {"x": )" + nested(70000, '[', ']') + "}}}";
    std::string why;
    EXPECT_FALSE(parseSkeletonJson(deep, 1, &why));
    // Checks the wording as well, so that a refusal for some other reason does not pass.
    EXPECT_NE(why.find("nested deeper"), std::string::npos) << why;
    // Brackets inside strings are text, and a file at the limit still loads.
    const std::string inString = "{" + bones + R"(, "animations": {")" + nested(500, '[', ']') + R"(": {}}})";
    EXPECT_TRUE(parseSkeletonJson(inString, 1, &why)) << why;
    std::string atLimit = "{" + bones + R"(, "animations": {"a": {"x": )";
    // Three objects already enclose the brackets: the file, "animations" and "a". Taking 3 off
    // brings the total to exactly kSkeletonMaxDepth.
    atLimit += nested(kSkeletonMaxDepth - 3, '[', ']') + "}}}";
    EXPECT_TRUE(parseSkeletonJson(atLimit, 1, &why)) << why;
}

TEST(SkeletonData, ManyBonesAndSlotsResolveTheirParentsByName) {
    std::string j = R"({"bones": [{"name": "b0"})";
    constexpr int kBones = 20000;
    // Bone i hangs from bone i / 2, so each parent comes earlier in the list and the chains stay
    // short, about 15 links at the deepest. The load falls on finding 20000 names, not on depth.
    for (int i = 1; i < kBones; ++i)
        j += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i / 2) + "\"}";
    j += R"(], "slots": [{"name": "s", "bone": "b19999"}, {"name": "s", "bone": "b1"}]})";
    std::string why;
    const auto data = parseSkeletonJson(j, 1, &why);
    ASSERT_TRUE(data) << why;
    // 19999 / 2 rounds down to 9999.
    EXPECT_EQ(data->bones[kBones - 1].parent, (kBones - 1) / 2);
    EXPECT_EQ(data->slots[0].bone, kBones - 1);
    EXPECT_EQ(data->findSlot("s"), 0);  // the first of a repeated name
}

TEST(SkeletonData, WrongTypedValuesFallBackToDefaults) {
    // Values of the wrong type are replaced or skipped here, and so are a skin entry for an
    // unknown slot and a timeline for an unknown bone. That differs from a slot or parent that
    // names an unknown bone, which makes the whole file fail.
    const char* json = R"({"bones": [{"name": "a", "x": "left", "scaleX": null}],
      "slots": [{"name": "s", "bone": "a", "color": "zz", "attachment": 3}],
      "skins": [{"name": "default", "attachments": {"s": {"r": {"width": "wide"}}, "nope": {}}}],
      "animations": {"odd": {"bones": {"a": {"rotate": [{"time": "x", "angle": [1]}, 5, {"time": 1, "curve": {}}]},
                                       "ghost": {"rotate": []}},
                             "slots": {"s": {"attachment": [{"name": 4}], "color": [{"color": 12}]}}},
                     "empty": 3}})";
    std::string why;
    auto data = parseSkeletonJson(json, 1, &why);
    ASSERT_TRUE(data) << why;
    EXPECT_FLOAT_EQ(data->bones[0].x, 0);
    EXPECT_FLOAT_EQ(data->bones[0].scaleX, 1);
    EXPECT_EQ(data->slots[0].color, SkeletonColor{});
    const auto shared = std::make_shared<const SkeletonData>(std::move(*data));
    Skeleton sk(shared);
    AnimationState state(*shared);
    for (const char* name : {"odd", "empty"}) {
        // Both animations loop, and "empty" has a duration of 0, so this also covers looping when
        // there is no length to wrap the time by.
        state.setAnimation(0, name, true);
        state.update(0.3f);
        state.apply(sk);
    }
    // The unreadable time does not count and the bare 5 is no key, which leaves the key at 1 as
    // the largest time.
    EXPECT_FLOAT_EQ(shared->findAnimation("odd")->duration, 1);
    // The value of "empty" is a number, not an object, yet the animation is still listed and can
    // be played.
    EXPECT_FLOAT_EQ(shared->findAnimation("empty")->duration, 0);
}
