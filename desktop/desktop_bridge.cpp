#include "desktop/desktop_bridge.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "desktop/shell_calls.h"
#include "engine/io/atomic_file.h"
#include "engine/io/diagnostics.h"
#include "engine/platform/native_callbacks.h"
#include "game/app/demo_class.h"

extern char** environ;

namespace cakeparty {
namespace fs = std::filesystem;

std::string picturesDirFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_PICTURES_DIR=";
        const auto at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string v = line.substr(at + key.size());
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.pop_back();
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (v.empty()) return "";
        fs::path p(v);
        if (p.is_relative()) p = fs::path(home) / p;
        // The tool that writes the file uses $HOME itself to mean "no such folder".
        if ((p / "").lexically_normal() == (fs::path(home) / "").lexically_normal()) return "";
        return p.string();
    }
    return "";
}

std::string picturesFolder() {
    // Only absolute folders count from the environment, as the base-directory rules say: a
    // relative one would land under wherever the game was started, and a name such as "-rf"
    // would reach the viewer as an option.
    auto absoluteEnv = [](const char* name) -> fs::path {
        const char* v = std::getenv(name);
        return v && v[0] == '/' ? fs::path(v) : fs::path();
    };
    const fs::path home = absoluteEnv("HOME");
    fs::path base = absoluteEnv("XDG_PICTURES_DIR");
    if (base.empty()) {
        if (home.empty()) return "";
        const fs::path configHome = absoluteEnv("XDG_CONFIG_HOME");
        const fs::path config = configHome.empty() ? home / ".config" : configHome;
        std::ifstream in(config / "user-dirs.dirs");
        std::stringstream text;
        text << in.rdbuf();
        const std::string named = picturesDirFromUserDirs(text.str(), home.string());
        base = named.empty() ? home / "Pictures" : fs::path(named);
    }
    return (base / "cakeparty").lexically_normal().string();
}

namespace {

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Gives `tmp` the name `target` unless that name is taken; errno says why not.
bool claimName(const fs::path& tmp, const fs::path& target) {
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // Folders that cannot refuse a rename: a hard link fails on a taken name just the same.
    if (::link(tmp.c_str(), target.c_str()) != 0) return false;
    ::unlink(tmp.c_str());
    return true;
}

// Viewers started earlier, reaped when the next one starts (only our own children).
std::vector<pid_t>& startedViewers() {
    static std::vector<pid_t> pids;
    return pids;
}

}  // namespace

std::string copyUnique(const std::string& from, const std::string& folder, const std::string& name) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        engine::diag::report(from, "cannot read the picture to copy");
        return "";
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        // The real reason (a read-only or full disk, a file in the way), not the later "no such file".
        engine::diag::report(folder, "cannot make the folder: " + ec.message());
        return "";
    }
    const fs::path n(name);
    // Same temporary naming as every other save of the game, so leftovers are recognised.
    std::string tmp;
    const int fd = engine::createTempBeside((fs::path(folder) / name).string(), tmp);
    if (fd < 0) {
        engine::diag::report(folder, std::string("cannot create a file: ") + std::strerror(errno));
        return "";
    }
    int why = 0;
    if (!writeAll(fd, bytes.str()) || ::fsync(fd) != 0) why = errno;
    if (::close(fd) != 0 && !why) why = errno;
    if (why) {
        engine::diag::report(tmp, std::string("cannot write the copy: ") + std::strerror(why));
        ::unlink(tmp.c_str());
        return "";
    }
    for (int k = 1; k < 100000; ++k) {
        const fs::path target =
            fs::path(folder) / (k == 1 ? name : n.stem().string() + "-" + std::to_string(k) + n.extension().string());
        if (claimName(tmp, target)) {
            if (const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
                ::fsync(dfd);
                ::close(dfd);
            }
            return target.string();
        }
        if (errno != EEXIST) {
            engine::diag::report(target.string(), std::string("cannot name the copy: ") + std::strerror(errno));
            break;
        }
    }
    ::unlink(tmp.c_str());
    return "";
}

namespace {

// The names the pictures get here and the temporary names their copies are written under.
constexpr std::string_view kStampPrefix = "cakeparty-";
constexpr std::string_view kStampDigits = "dddd-dd-dd-dddddd";
constexpr std::string_view kStampEnd = ".png";
constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempSuffix = 6;  // what mkstemp fills in
// A copy is written in well under a second; one this old was cut short.
constexpr auto kLeftoverAge = std::chrono::minutes(1);

bool isLeftoverCopyName(std::string_view n) {
    const size_t size =
        kStampPrefix.size() + kStampDigits.size() + kStampEnd.size() + kTempMark.size() + kTempSuffix;
    if (n.size() != size || n.substr(0, kStampPrefix.size()) != kStampPrefix) return false;
    n.remove_prefix(kStampPrefix.size());
    for (size_t i = 0; i < kStampDigits.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(n[i])) != 0;
        if (kStampDigits[i] == 'd' ? !digit : n[i] != kStampDigits[i]) return false;
    }
    n.remove_prefix(kStampDigits.size());
    if (n.substr(0, kStampEnd.size()) != kStampEnd) return false;
    n.remove_prefix(kStampEnd.size());
    if (n.substr(0, kTempMark.size()) != kTempMark) return false;
    n.remove_prefix(kTempMark.size());
    return std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

int removeLeftoverCopies(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        // Not through links: only a file of this folder itself is ever removed.
        if (!isLeftoverCopyName(it->path().filename().string()) || !it->is_regular_file(fileEc) ||
            it->is_symlink(fileEc))
            continue;
        const auto written = fs::last_write_time(it->path(), fileEc);
        if (fileEc || now - written < kLeftoverAge) continue;
        if (fs::remove(it->path(), fileEc)) ++removed;
    }
    if (removed) engine::diag::report(folder, "removed " + std::to_string(removed) + " unfinished copy(ies)");
    return removed;
}

bool spawnDetached(const std::string& program, const std::vector<std::string>& args) {
    auto& pids = startedViewers();
    std::erase_if(pids, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Only standard input, output and error reach the viewer: files the libraries opened
    // without close-on-exec (a music stream, a file being read by the worker) stay ours.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int failed = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;
    pids.push_back(pid);
    return true;
}

namespace {

// The name a picture gets in the pictures folder: when it was taken, to the second.
std::string stampedName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "cakeparty-%Y-%m-%d-%H%M%S.png", &local);
    return buf;
}

// The game hands over pictures of its writable folder; only the file name of the argument
// counts, so a path can never make the desktop read elsewhere.
std::string pictureInDataFolder(const std::string& dir, const std::vector<std::string>& a) {
    const std::string name = fs::path(a.empty() ? "" : a.front()).filename().string();
    return name.empty() ? "" : (fs::path(dir) / name).string();
}

// Copies a picture of the game's folder into the pictures folder under a new name; copies
// cut short earlier (a crash, a full disk) are cleared first.
std::string copyToPictures(const std::string& from, const std::string& chosen) {
    const std::string folder = chosen.empty() ? picturesFolder() : chosen;
    if (folder.empty()) {
        engine::diag::report(from, "no pictures folder to copy into");
        return "";
    }
    removeLeftoverCopies(folder);
    return copyUnique(from, folder, stampedName());
}

}  // namespace

void registerDesktopBridge(const BridgeDef& def) {
    registerTracedOnlyCalls(def);
    const std::string dir = def.writableDir;
    const std::string opener = def.opener;
    const std::string pictures = def.pictures;
    // Share: a copy of its own (the game overwrites its file on the next share), shown by the
    // desktop's viewer, from where the person passes it on.
    onShellCall(def, kShellBridgeClass, "SaveImageAndroidJNI", "(Ljava/lang/String;)V", "Open_Share_Sheet",
                [dir, opener, pictures](const std::vector<std::string>& a) {
                    const std::string from = pictureInDataFolder(dir, a);
                    if (from.empty()) return;
                    const std::string copied = copyToPictures(from, pictures);
                    if (copied.empty()) return;
                    if (!spawnDetached(opener, {copied}))
                        engine::diag::report(opener, "not available; the picture is in " + copied);
                });
    onShellCall(def, kShellBridgeClass, "SaveImageToGallery", "(Ljava/lang/String;)V", "saveToGallry",
                [dir, pictures](const std::vector<std::string>& a) {
                    const std::string from = pictureInDataFolder(dir, a);
                    if (from.empty() || copyToPictures(from, pictures).empty())
                        engine::NativeCallbacks::invoke("SaveImageToGalleryFailed");
                });
    // With sharing off, share is the photo button's copy and nothing more; the trace says so.
    // (Its failure is not the photo popup's to tell.)
    if (!def.share)
        onShellCall(def, kShellBridgeClass, "SaveImageAndroidJNI", "(Ljava/lang/String;)V", "saveToGallry",
                    [dir, pictures](const std::vector<std::string>& a) {
                        const std::string from = pictureInDataFolder(dir, a);
                        if (!from.empty()) copyToPictures(from, pictures);
                    });
    auto quit = def.quit;
    onShellCall(def, kShellActivityClass, "getInstance", "()V", "getInstance",
                [quit](const std::vector<std::string>&) {
                    if (quit) quit();
                });
}

}  // namespace cakeparty
