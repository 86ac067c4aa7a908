// The page's answers to what the session asks of its platform: Web Audio for sound, a message
// shown in the page, and the shell's calls (a picture downloaded, or shared where the browser can).
#include <emscripten.h>

#include <filesystem>

#include "desktop/platform.h"
#include "desktop/shell_calls.h"
#include "game/app/demo_class.h"
#include "engine/platform/web/web_audio.h"
#include "engine/io/file_utils.h"

namespace cakeparty {

namespace {

// clang-format off
EM_JS(void, cakeShowMessage, (const char* title, const char* text), {
    const box = document.getElementById('message');
    if (!box) return;
    box.querySelector('h2').textContent = UTF8ToString(title);
    box.querySelector('p').textContent = UTF8ToString(text);
    box.hidden = false;
});

// The picture at `path` (the page's file system) handed to the person: shared through the
// Web Share API where the browser shares files, else downloaded, named when it was taken.
EM_JS(void, cakeHandOver, (const char* path, int share), {
    const bytes = FS.readFile(UTF8ToString(path));
    const d = new Date(), two = (n) => String(n).padStart(2, '0');
    const name = 'cakeparty-' + d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + '-' +
                 two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds()) + '.png';
    const blob = new Blob([bytes], {type: 'image/png'});
    const download = () => {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    };
    const file = typeof File === 'function' ? new File([blob], name, {type: 'image/png'}) : null;
    if (share && file && navigator.canShare && navigator.canShare({files: [file]}))
        navigator.share({files: [file]}).catch((e) => { if (e.name !== 'AbortError') download(); });
    else
        download();
});
// clang-format on

// Only the file name of the game's argument counts: a picture of the writable folder.
std::string pictureIn(const std::string& dir, const std::vector<std::string>& a) {
    const std::string name = std::filesystem::path(a.empty() ? "" : a.front()).filename().string();
    return name.empty() ? "" : (std::filesystem::path(dir) / name).string();
}

}  // namespace

std::unique_ptr<engine::AudioEngine> openSoundDevice() {
    return std::make_unique<engine::WebAudio>(
        [](const std::string& n) { return engine::FileUtils::getInstance().fullPathForFilename(n); });
}

void showMessage(const std::string& title, const std::string& text) { cakeShowMessage(title.c_str(), text.c_str()); }

void registerBridge(const BridgeDef& def) {
    registerTracedOnlyCalls(def);
    const std::string dir = def.writableDir;
    const auto handOver = [dir](bool share) {
        return [dir, share](const std::vector<std::string>& a) {
            const std::string path = pictureIn(dir, a);
            std::error_code ec;
            if (!path.empty() && std::filesystem::is_regular_file(path, ec)) cakeHandOver(path.c_str(), share);
        };
    };
    onShellCall(def, kShellBridgeClass, "SaveImageAndroidJNI", "(Ljava/lang/String;)V", "Open_Share_Sheet",
                handOver(true));
    onShellCall(def, kShellBridgeClass, "SaveImageToGallery", "(Ljava/lang/String;)V", "saveToGallry", handOver(false));
    // A page is closed by the person, not by itself: the quit question has nothing to do.
    onShellCall(def, kShellActivityClass, "getInstance", "()V", "getInstance", nullptr);
}

}  // namespace cakeparty
