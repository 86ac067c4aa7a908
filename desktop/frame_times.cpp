/*
 * Measures how long a frame spends building scenes, updating and drawing, and writes one JSON line
 * per frame; summarizeFrameTimes later turns such lines into statistics per scene. A frame runs
 * through beginFrame, stepped and endFrame in that order, since the durations are differences
 * between the times these take. With no file open endFrame does nothing. The first write failure
 * is kept, stops further lines and is handed out by finish.
 */
#include "desktop/frame_times.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "desktop/trace.h"
#include "engine/core/build_timer.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"

namespace cakeparty {

namespace {

// A steady clock keeps differences right when the system time is changed; the value itself has no
// meaning as a date.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Rounds to whole microseconds: 0.0166667 s becomes 16.667 ms.
double ms(double seconds) { return std::round(seconds * 1e6) / 1e3; }

// During a transition the frame belongs to the scene being brought in.
std::string runningName() {
    engine::Scene* s = engine::Director::getInstance()->getRunningScene();
    if (auto* t = dynamic_cast<engine::TransitionScene*>(s)) return sceneName(t->getInScene());
    return sceneName(s);
}

// Nearest-rank percentile of sorted values.
double percentile(const std::vector<double>& sorted, double p) {
    // For ten values, p 0.5 gives rank 5 and p 0.95 gives ceil(9.5) = 10, the largest. The clamp
    // lifts rank 0 to the first value.
    if (sorted.empty()) return 0;
    const size_t rank = size_t(std::ceil(p * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// The resident high-water mark since the last call, in KB, or -1 where the system cannot tell;
// resetting it each frame makes it the frame's own peak, so a run's peaks can be told apart by
// game time (a growth over many games, not one process's maximum against another's).
long framePeakKilobytes() {
    long kb = -1;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) {
            kb = std::atol(line.c_str() + 6);
            break;
        }
    // Writing 5 resets the high-water mark, so it has to follow the reading. The temporary stream
    // closes at the end of the statement, which sends the write out.
    std::ofstream("/proc/self/clear_refs") << "5";
    return kb;
}

}  // namespace

bool FrameTimes::open(const std::string& path, std::string* error) {
    // An empty path means no recording and counts as success.
    if (path.empty()) return true;
    path_ = path;
    out_ = std::fopen(path.c_str(), "we");  // close-on-exec, as every file of ours
    if (!out_ && error) *error = "cannot write the frame times to " + path + ": " + std::strerror(errno);
    return out_ != nullptr;
}

void FrameTimes::noteFailure() {
    // Keeps the first cause only. EIO stands in when the failed call left errno at 0, which is why
    // callers clear errno beforehand.
    if (failure_.empty()) failure_ = "cannot write the frame times to " + path_ + ": " + std::strerror(errno ? errno : EIO);
}

// Flushes so that errors still hidden in the buffer show up. The file stays open until the
// destructor, which reports nothing, so call this first.
const std::string& FrameTimes::finish() {
    errno = 0;
    if (out_ && failure_.empty() && (std::fflush(out_) != 0 || std::ferror(out_))) noteFailure();
    return failure_;
}

FrameTimes::~FrameTimes() {
    if (out_) std::fclose(out_);
}

void FrameTimes::beginFrame() {
    engine::SceneBuildTimer::takeSeconds();  // what was built between frames is not this frame's
    start_ = now();
}

void FrameTimes::stepped() { steppedAt_ = now(); }

void FrameTimes::endFrame(std::optional<bool> shown) {
    if (!out_ || !failure_.empty()) return;
    // Taken before the bookkeeping below, so that its cost is not counted as drawing.
    const double end = now();
    const double build = engine::SceneBuildTimer::takeSeconds();
    // With 10 ms up to stepped(), 3 ms of it building, and 4 ms after, the line says build 3,
    // update 7, draw 4. The max keeps update from going negative when build exceeds the step.
    nlohmann::ordered_json line = {{"t", std::round(engine::Director::getInstance()->getTotalTime() * 1e6) / 1e6},
                                 {"name", runningName()},
                                 {"build", ms(build)},
                                 {"update", ms(std::max(0.0, steppedAt_ - start_ - build))},
                                 {"draw", ms(end - steppedAt_)},
                                 {"peak_kb", framePeakKilobytes()}};
    if (shown) line["shown"] = *shown;
    // Invalid UTF-8 in a scene name is replaced; the default handler would throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    errno = 0;
    if (std::fputs(text.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF) noteFailure();
}

std::vector<SceneFrameStats> summarizeFrameTimes(std::istream& in, size_t* skipped) {
    struct Samples {
        size_t order;
        std::vector<double> total;
        double maxBuild = 0, maxDraw = 0;
    };
    std::map<std::string, Samples> byName;
    size_t bad = 0;
    for (std::string text; std::getline(in, text);) {
        if (text.empty()) continue;
        const auto j = nlohmann::json::parse(text, nullptr, false);
        // Broken JSON parses to a discarded value, which is not an object, so it is counted here
        // instead of throwing.
        if (!j.is_object() || !j.value("name", nlohmann::json()).is_string()) {
            ++bad;
            continue;
        }
        auto num = [&](const char* k) {
            const auto it = j.find(k);
            return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
        };
        // The map's size before insertion is the scene's place by first appearance. A known name
        // keeps its existing samples.
        auto [it, fresh] = byName.try_emplace(j["name"].get<std::string>(), Samples{byName.size(), {}});
        Samples& s = it->second;
        s.total.push_back(num("build") + num("update") + num("draw"));
        s.maxBuild = std::max(s.maxBuild, num("build"));
        s.maxDraw = std::max(s.maxDraw, num("draw"));
    }
    if (skipped) *skipped = bad;
    std::vector<SceneFrameStats> out(byName.size());
    for (auto& [name, s] : byName) {
        // Both percentile and back() need sorted totals. No list is empty, since an entry gets a
        // sample as soon as it is made.
        std::sort(s.total.begin(), s.total.end());
        out[s.order] = {name, s.total.size(), percentile(s.total, 0.5), percentile(s.total, 0.95), s.total.back(),
                        s.maxBuild, s.maxDraw};
    }
    return out;
}

}  // namespace cakeparty
