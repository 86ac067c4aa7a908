/*
 * Turns engine activity into JSON lines on a file or standard output. The output is opened first,
 * then attachToEngine installs observers that hold a pointer to the Trace, and each event they
 * receive goes through write. Without an open output both attaching and writing do nothing, and
 * the first failed write is kept as text and stops the rest.
 */
#include "desktop/trace.h"

#include <cerrno>
#include <cstring>

#include "engine/audio/recording_audio.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/io/user_default.h"
#include "engine/platform/message_box.h"
#include "engine/render/save_observer.h"

namespace cakeparty {

// During a transition the scene coming in is named, not the transition itself. A null scene gives
// "", and one with no children gives "Scene".
std::string sceneName(const engine::Scene* scene) {
    if (!scene) return "";
    if (auto* t = dynamic_cast<const engine::TransitionScene*>(scene)) scene = t->getInScene();
    if (!scene) return "";
    const auto& kids = scene->getChildren();
    return kids.empty() ? "Scene" : kids.front()->typeName();
}

bool Trace::open(const std::string& path, std::string* error) {
    // No path is a success that leaves out_ null, which later turns write and attachToEngine into
    // no-ops.
    if (path.empty()) return true;
    if (path == "-") {
        out_ = stdout;
        return true;
    }
    path_ = path;
    // Close-on-exec: a viewer started for a shared picture must not hold the trace open.
    out_ = std::fopen(path.c_str(), "we");
    if (!out_) {
        if (error) *error = "cannot write the trace to " + path + ": " + std::strerror(errno);
        return false;
    }
    // Set only for a file opened here, so the destructor does not close standard output.
    ownsFile_ = true;
    return true;
}

Trace::~Trace() {
    // The observers write through this object; never leave them behind it.
    engine::setPngSaveObserver({});
    engine::setPngSaveFailureObserver({});
    if (ownsFile_ && out_) std::fclose(out_);
}

void Trace::write(const char* ev, nlohmann::json fields) {
    if (!out_ || !failure_.empty()) return;
    nlohmann::json line = nlohmann::json::object();
    // Rounded to the frame's microsecond so traces compare equal across runs and machines.
    line["t"] = std::round(engine::Director::getInstance()->getTotalTime() * 1e6) / 1e6;
    line["ev"] = ev;
    // Copied after t and ev, so a field with either of those names would replace it.
    for (auto& [k, v] : fields.items()) line[k] = v;
    // Invalid UTF-8 in a value is replaced; the default handler would throw out of an engine
    // callback.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Cleared so that an older error is not reported for this write; if the failing call sets
    // none, EIO stands in. Flushing each line brings a full disk to light at once and keeps the
    // lines so far if the program dies.
    errno = 0;
    if (std::fputs(text.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF || std::fflush(out_) != 0)
        failure_ = "cannot write the trace to " + (path_.empty() ? std::string("standard output") : path_) + ": " +
                   std::strerror(errno ? errno : EIO);
}

namespace {

// Gives a setting its JSON type, so an int "12" is written as 12 without quotes. Text that does
// not parse, or an unlisted type, stays a string.
nlohmann::json typedValue(const engine::SettingEvent& e) {
    try {
        if (e.type == "int") return std::stoll(e.value);
        if (e.type == "float") return std::stod(e.value);
        if (e.type == "bool") return e.value == "true";
    } catch (...) {
    }
    return e.value;
}

}  // namespace

void Trace::attachToEngine() {
    if (!out_) return;
    auto* director = engine::Director::getInstance();
    director->setSceneObserver([this](const engine::SceneChange& c) {
        write("scene", {{"op", engine::SceneChange::opName(c.op)},
                        {"name", sceneName(c.scene)},
                        {"transition", c.transition},
                        {"duration", c.duration}});
    });
    director->setRunningObserver([this](engine::Scene* s) { write("running", {{"name", sceneName(s)}}); });
    engine::UserDefault::getInstance().setObserver([this](const engine::SettingEvent& e) {
        if (e.kind == engine::SettingEvent::Kind::Flush)
            write("flush");
        else
            write("setting", {{"key", e.key}, {"type", e.type}, {"value", typedValue(e)}});
    });
    // Audio events are traced only if the current engine is a RecordingAudio at this moment.
    if (auto* rec = dynamic_cast<engine::RecordingAudio*>(&engine::audio())) {
        rec->setObserver([this](const engine::AudioCall& c) {
            using K = engine::AudioCall::Kind;
            const std::string ev(engine::traceEventName(c.kind));
            switch (c.kind) {
                case K::Effect: write(ev.c_str(), {{"id", c.id}, {"file", c.file}, {"loop", c.loop}}); break;
                case K::EffectStop: write(ev.c_str(), {{"id", c.id}}); break;
                case K::Music: write(ev.c_str(), {{"file", c.file}, {"loop", c.loop}}); break;
                case K::MusicVolume:
                case K::EffectsVolume:
                    write(ev.c_str(), {{"channel", std::string(engine::traceVolumeChannel(c.kind))},
                                       {"value", std::round(double(c.value) * 1e4) / 1e4}});
                    break;
                default: write(ev.c_str()); break;
            }
        });
    }
    engine::setPngSaveObserver([this](const std::string& path, int w, int h, bool alpha) {
        // Only the file name is written, so the trace does not depend on the folder.
        const auto slash = path.find_last_of('/');
        write("saved", {{"file", slash == std::string::npos ? path : path.substr(slash + 1)},
                        {"w", w}, {"h", h}, {"alpha", alpha}});
    });
    engine::setPngSaveFailureObserver([this](const std::string& path) {
        const auto slash = path.find_last_of('/');
        write("save_failed", {{"file", slash == std::string::npos ? path : path.substr(slash + 1)}});
    });
}

}  // namespace cakeparty
