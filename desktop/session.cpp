#include "desktop/session.h"

#include <SDL.h>

#include <filesystem>

#include "desktop/desktop_bridge.h"
#include "engine/audio/recording_audio.h"
#include "engine/audio/sdl_mixer_audio.h"
#include "engine/core/director.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/io/atomic_file.h"
#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"
#include "engine/io/random.h"
#include "engine/io/user_default.h"
#include "engine/platform/message_box.h"
#include "engine/render/texture_cache.h"
#include "game/app/app_delegate.h"
#include "game/app/globals.h"
#include "game/scenes.h"

#ifndef CAKEPARTY_DEFAULT_ASSETS
#define CAKEPARTY_DEFAULT_ASSETS "assets"
#endif

namespace cakeparty {
namespace fs = std::filesystem;

std::string defaultAssetsDir() {
    if (const char* env = std::getenv("CAKEPARTY_ASSETS"); env && *env) return env;
    return CAKEPARTY_DEFAULT_ASSETS;
}

bool Session::start(const Options& o, bool realSound, std::string* error) {
    engine::diag::setVerbose(o.verbose);
    start_ = o.start;
    if (o.seed) {
        engine::seedRandom(*o.seed);
        engine::ParticleSystem::seedAll(*o.seed);
    }

    const std::string assets = o.assets.empty() ? defaultAssetsDir() : o.assets;
    std::error_code ec;
    if (!fs::is_directory(assets, ec)) {
        if (error) *error = "the asset pack " + assets + " is not a folder (build it, or give --assets)";
        return false;
    }
    auto& files = engine::FileUtils::getInstance();
    files.setSearchPaths({fs::absolute(assets).string()});
    if (!o.data.empty()) {
        fs::create_directories(o.data, ec);
        files.setWritablePath(fs::absolute(o.data).string());
    }
    writable_ = files.getWritablePath();
    if (writable_.empty()) {
        if (error) *error = "cannot make the writable folder";
        return false;
    }
    // Writes cut short by a kill leave their temporary files; nothing else writes here yet.
    engine::removeStaleTempFiles(writable_);
    engine::UserDefault::getInstance().setStorePath((fs::path(writable_) / "UserDefault.xml").string());

    std::unique_ptr<engine::AudioEngine> real;
    if (realSound) {
        engine::SdlMixerAudioDef def;
        def.resolve = [](const std::string& n) { return engine::FileUtils::getInstance().fullPathForFilename(n); };
        real = std::make_unique<engine::SdlMixerAudio>(def);
    }
    auto recorder = std::make_unique<engine::RecordingAudio>(std::move(real));
    recorder->setHistoryLimit(0);  // the trace takes each call as it comes; keep none, so long runs stay flat
    engine::setAudioEngine(std::move(recorder));

    auto* director = engine::Director::getInstance();
    director->reset();
    director->setFrameSize({float(o.frameWidth), float(o.frameHeight)});

    if (!trace_.open(o.trace, error)) return false;
    trace_.attachToEngine();
    Trace* trace = &trace_;
    const bool headless = o.headless;
    engine::setMessageBoxHandler([trace, headless](const std::string& text, const std::string& title) {
        trace->write("messagebox", {{"title", title}, {"text", text}});
        if (!headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
    });
    registerDesktopBridge({o.headless, writable_, &trace_, [this] { quit_ = true; }});
    return true;
}

bool Session::launch() {
    app_ = std::make_unique<AppDelegate>();
    if (!app_->applicationDidFinishLaunching()) return false;
    // The launch queued the splash; a --start screen takes its place before the first frame.
    if (!start_.empty()) engine::Director::getInstance()->replaceScene(createSceneNamed(start_));
    return true;
}

void Session::pause() {
    trace_.write("pause");
    if (app_) app_->applicationDidEnterBackground();
}

void Session::resume() {
    trace_.write("resume");
    if (app_) app_->applicationWillEnterForeground();
}

Session::Session() = default;

Session::~Session() {
    engine::Director::getInstance()->reset();
    engine::setAudioEngine(nullptr);
}

}  // namespace cakeparty
