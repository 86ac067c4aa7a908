// The machine-readable trace: one JSON object a line, each with the game time and the event.
#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace engine { class Scene; }

namespace cakeparty {

class Trace {
public:
    /// Opens `path` ("-" for standard output, "" for no trace). False when it cannot be written.
    bool open(const std::string& path, std::string* error);
    ~Trace();
    bool enabled() const { return out_ != nullptr; }
    /// Why a line could not be written (a full disk, a closed pipe), "" while all went well.
    /// The trace writes nothing more after the first failure.
    const std::string& failure() const { return failure_; }
    /// Writes {"t": game time, "ev": ev, ...fields}.
    void write(const char* ev, nlohmann::json fields = nlohmann::json::object());
    /// Hooks the director, the settings store, the audio recorder, saved pictures and
    /// message boxes to this trace. The recorder must be the current audio engine.
    void attachToEngine();

private:
    std::FILE* out_ = nullptr;
    bool ownsFile_ = false;
    std::string path_;
    std::string failure_;
};

/// The class name of a scene's main layer (its first child), for the trace and dumps.
std::string sceneName(const engine::Scene* scene);

}  // namespace cakeparty
