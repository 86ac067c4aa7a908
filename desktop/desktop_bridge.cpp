#include "desktop/desktop_bridge.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "desktop/trace.h"
#include "engine/io/diagnostics.h"
#include "engine/platform/java_bridge.h"
#include "game/app/demo_class.h"

extern char** environ;

namespace cakeparty {
namespace fs = std::filesystem;

std::string picturesFolder() {
    fs::path base;
    if (const char* p = std::getenv("XDG_PICTURES_DIR"); p && *p)
        base = p;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = fs::path(h) / "Pictures";
    else
        return "";
    return (base / "cakeparty").string();
}

std::string copyUnique(const std::string& from, const std::string& folder, const std::string& name) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path n(name);
    fs::path target = fs::path(folder) / n;
    for (int k = 2; fs::exists(target, ec) && k < 100000; ++k)
        target = fs::path(folder) / (n.stem().string() + "-" + std::to_string(k) + n.extension().string());
    if (!fs::copy_file(from, target, fs::copy_options::none, ec)) {
        engine::diag::report(from, "cannot copy to " + target.string() + ": " + ec.message());
        return "";
    }
    return target.string();
}

namespace {

// Opens a file with the desktop's viewer. The path goes in as one argument, never through a shell.
void openWithViewer(const std::string& path) {
    int status = 0;
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }  // viewers started earlier
    const char* argv[] = {"xdg-open", path.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        engine::diag::report("xdg-open", "not available; the picture is in " + path);
        return;
    }
}

bool askQuit() {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, "cakeparty", "Do you want to quit?", 2, buttons,
                                 nullptr};
    int pressed = 0;
    return SDL_ShowMessageBox(&box, &pressed) == 0 && pressed == 1;
}

}  // namespace

void registerDesktopBridge(const BridgeDef& def) {
    using engine::JavaBridge;
    auto on = [def](const char* cls, const char* method, const char* sig, const char* gameCall,
                    std::function<void(const std::vector<std::string>&)> act) {
        JavaBridge::registerStaticMethod(cls, method, sig, [def, gameCall, act](const std::vector<std::string>& a) {
            if (def.trace) def.trace->write("bridge", {{"call", gameCall}, {"arg", a.empty() ? "" : a.front()}});
            if (act && !def.headless) act(a);
        });
    };
    on(kShellActivityClass, "call_multilang", "(Ljava/lang/String;)V", "My_LanguageCodeIs", nullptr);
    on(kShellBridgeClass, "engineResumeCallback", "()V", "engineResumeCallback", nullptr);
    on(kShellBridgeClass, "taskbarRemoveCallback", "()V", "taskbarRemoveCallback", nullptr);
    const std::string dir = def.writableDir;
    on(kShellBridgeClass, "SaveImageAndroidJNI", "(Ljava/lang/String;)V", "Open_Share_Sheet",
       [dir](const std::vector<std::string>& a) {
           // The argument is a file name in the writable directory; never a path of its own.
           const std::string name = fs::path(a.empty() ? "" : a.front()).filename().string();
           if (name.empty()) return;
           const std::string copied = copyUnique((fs::path(dir) / name).string(), picturesFolder(), name);
           if (!copied.empty()) openWithViewer(copied);
       });
    on(kShellBridgeClass, "SaveImageToGallery", "(Ljava/lang/String;)V", "saveToGallry",
       [](const std::vector<std::string>& a) {
           if (a.empty()) return;
           copyUnique(a.front(), picturesFolder(), fs::path(a.front()).filename().string());
       });
    auto quit = def.quit;
    on(kShellActivityClass, "getInstance", "()V", "getInstance", [quit](const std::vector<std::string>&) {
        if (askQuit() && quit) quit();
    });
}

}  // namespace cakeparty
