// Cost of one frame of a 30-bone skeleton: advance the tracks, pose, world transforms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/fx/skeleton/animation_state.h"
#include "engine/fx/skeleton/skeleton.h"

namespace {

// Built by appending: GCC 12 warns wrongly about "x" + std::to_string(i) at -O3.
std::string numbered(const char* prefix, int i) {
    std::string s = prefix;
    s += std::to_string(i);
    return s;
}

// Serialises a skeleton whose bones each carry a slot and three timelines, rotate, translate and
// scale, all under one animation named "idle". No skins are written, so the attachment "a" that
// the slots name has no definition in this text.
std::string thirtyBones() {
    nlohmann::ordered_json j;
    j["skeleton"] = {{"spine", "3.8.99"}};
    nlohmann::ordered_json bones = nlohmann::ordered_json::array(), slots = nlohmann::ordered_json::array();
    nlohmann::ordered_json timelines = nlohmann::ordered_json::object();
    for (int i = 0; i < 30; ++i) {
        const std::string name = numbered("b", i);
        nlohmann::ordered_json b = {{"name", name}, {"length", 10}, {"x", 8}, {"rotation", i * 3}};
        // Parents have lower indices than their children and so are listed first; bone 29 hangs on
        // 14, then 6, 2 and 0.
        if (i > 0) b["parent"] = numbered("b", (i - 1) / 2);  // a binary tree, 5 deep
        bones.push_back(b);
        slots.push_back({{"name", numbered("s", i)}, {"bone", name}, {"attachment", "a"}});
        nlohmann::ordered_json rotate = nlohmann::ordered_json::array();
        // Nine keys span 0 to 2 s. Even keys hold -20 + i and odd ones 20 + i, so the first and
        // last angles match and the rotation loops without a jump.
        for (int k = 0; k <= 8; ++k)
            rotate.push_back({{"time", k * 0.25}, {"angle", (k % 2 ? 20 : -20) + i}, {"curve", {0.25, 0, 0.75, 1}}});
        timelines[name] = {{"rotate", rotate},
                           {"translate", {{{"x", 0}, {"y", 0}}, {{"time", 2}, {"x", 5}, {"y", 3}}}},
                           {"scale", {{{"x", 1}, {"y", 1}, {"curve", "stepped"}}, {{"time", 1}, {"x", 1.1}, {"y", 0.9}}}}};
    }
    j["bones"] = bones;
    j["slots"] = slots;
    j["animations"] = {{"idle", {{"bones", timelines}}}};
    return j.dump();
}

void BM_SkeletonFrame(benchmark::State& st) {
    auto parsed = engine::parseSkeletonJson(thirtyBones());
    if (!parsed) {
        st.SkipWithError("fixture did not parse");
        return;
    }
    // Declared before the skeleton and the state so that it is destroyed after both, whatever they
    // keep of it.
    const auto data = std::make_shared<const engine::SkeletonData>(std::move(*parsed));
    engine::Skeleton sk(data);
    engine::AnimationState state(*data);
    state.setAnimation(0, "idle", true);
    for (auto _ : st) {
        // The order matters: the clock moves, the pose for that time goes into the bones, and the
        // world transforms are then worked out from that pose.
        state.update(1.f / 60);
        state.apply(sk);
        sk.updateWorldTransform();
        benchmark::DoNotOptimize(sk.getBones().back().getWorldTransform());
    }
}
BENCHMARK(BM_SkeletonFrame)->Unit(benchmark::kNanosecond);

void BM_SkeletonParse(benchmark::State& st) {
    const std::string text = thirtyBones();
    for (auto _ : st) benchmark::DoNotOptimize(engine::parseSkeletonJson(text));
}
BENCHMARK(BM_SkeletonParse)->Unit(benchmark::kMicrosecond);

// An export with 100k animations (about 1.4 MB): reading it must stay linear in its keys.
void BM_SkeletonParseManyKeys(benchmark::State& st) {
    // Left open inside the "animations" object; the loop adds the members and the two braces after
    // it close that object and the root.
    std::string text = R"({"skeleton":{"spine":"4.2.11"},"bones":[{"name":"root"}],"animations":{)";
    for (int i = 0; i < 100000; ++i) {
        if (i) text += ',';
        text += "\"anim" + std::to_string(i) + "\":{}";
    }
    text += "}}";
    for (auto _ : st) {
        const auto data = engine::parseSkeletonJson(text);
        // The count catches dropped keys, and the last name catches a reordering that the count
        // alone would miss.
        if (!data || data->animations.size() != 100000 || data->animations[99999].name != "anim99999")
            st.SkipWithError("animations lost or out of order");
        benchmark::DoNotOptimize(data);
    }
    st.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_SkeletonParseManyKeys)->Unit(benchmark::kMillisecond);

}  // namespace
