// --frame-times: one JSON line per frame with what it cost, and the per-scene summary of
// such a file (the frametimes command).
#pragma once

#include <cstdio>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace cakeparty {

class FrameTimes {
public:
    /// Opens `path` for writing ("" writes nothing). False (with `error`) when it cannot.
    bool open(const std::string& path, std::string* error);
    ~FrameTimes();
    bool enabled() const { return out_ != nullptr; }

    /// Starts timing a frame; call before the director steps.
    void beginFrame();
    /// The step is over, drawing starts.
    void stepped();
    /// The frame is drawn (or not drawn at all): writes its line; a window tells whether the
    /// frame was sent to the display (`shown`).
    void endFrame(std::optional<bool> shown = std::nullopt);
    /// Why the file could not be written, "" while all went well; after the last frame,
    /// finish() writes out what is held back and tells.
    const std::string& failure() const { return failure_; }
    const std::string& finish();

private:
    std::FILE* out_ = nullptr;
    std::string path_, failure_;
    double start_ = 0, steppedAt_ = 0;
    void noteFailure();
};

/// The figures of one scene in a frame-times file, milliseconds of build + update + draw.
struct SceneFrameStats {
    std::string name;
    size_t frames = 0;
    double median = 0, p95 = 0, max = 0;
    double maxBuild = 0, maxDraw = 0;
};

/// Per-scene figures, scenes in order of their first frame; lines that do not parse are skipped
/// and counted in `skipped` when given.
std::vector<SceneFrameStats> summarizeFrameTimes(std::istream& in, size_t* skipped = nullptr);

}  // namespace cakeparty
