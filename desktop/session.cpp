#include "desktop/session.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "desktop/oom_guard.h"
#include "desktop/platform.h"
#include "engine/audio/recording_audio.h"
#include "engine/core/director.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/io/atomic_file.h"
#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"
#include "engine/io/random.h"
#include "engine/io/user_default.h"
#include "engine/platform/message_box.h"
#include "engine/platform/view_fit.h"
#include "engine/render/label.h"
#include "engine/render/texture_cache.h"
#include "game/app/app_delegate.h"
#include "game/app/globals.h"
#include "game/scenes.h"
#include "game/toolkit/sound.h"
#include "tools/assetgen/manifest.h"

#ifndef CAKEPARTY_MANIFEST
#define CAKEPARTY_MANIFEST "assets/manifest"
#endif
#ifndef CAKEPARTY_DEFAULT_ASSETS
// A relative path, so it is looked up from the working directory unless the build defines another.
#define CAKEPARTY_DEFAULT_ASSETS "assets"
#endif

namespace cakeparty {
namespace fs = std::filesystem;

namespace {

// Missing or broken pictures of the pack show as stand-ins of the size its manifest gives. The
// manifest is long: read when a picture first needs a stand-in, not at every start (the page
// would also make fast code of the whole start-up around its reading loop, on the splash's core).
void standInsFromManifest(const std::string& assets) {
    std::string manifest = (fs::path(assets) / "manifest").string();
    std::error_code ec;
    if (!fs::is_regular_file(manifest, ec)) manifest = CAKEPARTY_MANIFEST;
    struct Sizes {
        std::once_flag read;
        std::unordered_map<std::string, engine::Size> of;
    };
    auto sizes = std::make_shared<Sizes>();
    engine::TextureCache::getInstance().setStandIns(
        [manifest, sizes](const std::string& file) -> std::optional<engine::Size> {
            std::call_once(sizes->read, [&] {
                std::string why;
                for (const auto& e : assetgen::readManifest(manifest, &why))
                    if (assetgen::kindHasSize(e.kind) && e.width > 0 && e.height > 0)
                        sizes->of[e.name] = {float(e.width), float(e.height)};
                if (sizes->of.empty()) engine::diag::report(manifest, "no picture sizes for stand-ins: " + why);
            });
            const auto it = sizes->of.find(file);
            if (it == sizes->of.end()) return std::nullopt;
            return it->second;
        });
}

}  // namespace

std::string defaultAssetsDir() {
    if (const char* env = std::getenv("CAKEPARTY_ASSETS"); env && *env) return env;
    std::error_code ec;
    const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (!ec) {
        for (const fs::path& p : {bin / ".." / "share" / "cakeparty", bin / ".." / "assets"})
            if (fs::is_regular_file(p / "MultiLanguage.plist", ec)) return p.lexically_normal().string();
    }
    return CAKEPARTY_DEFAULT_ASSETS;
}

bool Session::start(const Options& o, bool realSound, std::string* error) {
    engine::diag::setVerbose(o.verbose);
    // Words are half the game: without fonts (or the memory to load them) it cannot start.
    if (!canDrawText(error)) return false;
    engine::Label::warmUpFonts();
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
    engine::diag::report(fs::absolute(assets).lexically_normal().string(), "the asset pack");
    standInsFromManifest(assets);
    if (!o.data.empty()) {
        fs::create_directories(o.data, ec);
        files.setWritablePath(fs::absolute(o.data).string());
    }
    writable_ = files.getWritablePath();
    if (writable_.empty()) {
        if (error) *error = "cannot make the writable folder";
        return false;
    }
    // Writes cut short by a kill leave their temporary files; those of a second game on the
    // same folder are still young and stay.
    engine::removeStaleTempFiles(writable_);
    engine::UserDefault::getInstance().setStorePath((fs::path(writable_) / "UserDefault.xml").string());

    std::unique_ptr<engine::AudioEngine> real;
    if (realSound) real = openSoundDevice();
    auto recorder = std::make_unique<engine::RecordingAudio>(std::move(real));
    recorder->setHistoryLimit(0);  // the trace takes each call as it comes; keep none, so long runs stay flat
    engine::setAudioEngine(std::move(recorder));

    auto* director = engine::Director::getInstance();
    director->reset();
    director->setFrameSize(layoutFrameFor(o.frameWidth, o.frameHeight));

    if (!trace_.open(o.trace, error)) return false;
    trace_.attachToEngine();
    Trace* trace = &trace_;
    const bool headless = o.headless;
    engine::setMessageBoxHandler([trace, headless](const std::string& text, const std::string& title) {
        trace->write("messagebox", {{"title", title}, {"text", text}});
        if (!headless) showMessage(title, text);
    });
    if (o.settings.mute) {
        // As if the child had switched both off on the main screen; the buttons switch them back.
        music = 0;
        effects = 0;
        applyMusicVolume();
        applyEffectsVolume();
    }
    gate_ = std::make_unique<QuitGate>(o.settings.quit);
    BridgeDef bridge{o.headless, writable_, &trace_, [this] {
                         if (gate_->allows(QuitRequest::BackKey)) quit_ = true;
                     }};
    bridge.share = o.settings.share;
    bridge.pictures = o.settings.pictures;
    registerBridge(bridge);
    return true;
}

bool Session::launch() {
    app_ = std::make_unique<AppDelegate>();
    if (!app_->applicationDidFinishLaunching()) return false;
    // The launch queued the splash; a --start screen takes its place before the first frame.
    if (!start_.empty()) startAtScene(start_);
    return true;
}

// The trace line is written first, so it stands ahead of the events the game causes in answer.
// Before launch there is no app, and only the line is written.
void Session::pause() {
    trace_.write("pause");
    if (app_) app_->applicationDidEnterBackground();
}

void Session::resume() {
    trace_.write("resume");
    if (app_) app_->applicationWillEnterForeground();
}

engine::Size layoutFrameFor(int w, int h) {
    // The game's portrait canvas: a wider device shows it whole between bars.
    return engine::layoutFrame({float(w), float(h)}, {768, 1024});
}

// Defined here because the header only declares AppDelegate, and its unique_ptr needs the full
// type.
Session::Session() = default;

// This body runs before the members are destroyed, so app_ and trace_ still exist while the
// director resets and the audio engine goes. Afterwards app_ is destroyed before trace_, the
// reverse of their declaration.
Session::~Session() {
    engine::TextureCache::getInstance().setStandIns({});
    engine::Director::getInstance()->reset();
    engine::setAudioEngine(nullptr);
}

}  // namespace cakeparty
