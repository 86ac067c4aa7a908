/*
 * Turns names into paths of existing regular files, reads those files whole, and picks the folder
 * the game may write to. Lookups differ by who supplied the name: names from the game or command
 * line may be absolute, while names found inside asset files are held to the referring folder and
 * the search paths. Lookups report failure as an empty string and reads as nullopt, so callers
 * need no exception handling for a missing file. The search paths and the writable override are
 * the only state, kept in one shared instance without a lock.
 */
#include "engine/io/file_utils.h"

#include "engine/io/diagnostics.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fs = std::filesystem;

namespace engine {
namespace {

bool isRegularFile(const fs::path& p) {
    // The error_code form turns a missing or unreachable path into false instead of an exception.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string defaultWritableDir() {
    // XDG says a relative $XDG_DATA_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withSlash(xdg) + "cakeparty/";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        // Without a usable $HOME the user database is asked. The C library owns the string behind
        // pw_dir and may reuse it, so withSlash copies it below before any further lookup.
        const passwd* pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : nullptr;
    }
    if (home) return withSlash(home) + ".local/share/cakeparty/";
    return withSlash(fs::temp_directory_path().string()) + "cakeparty/";
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setSearchPaths(std::vector<std::string> dirs) { searchPaths_ = std::move(dirs); }

void FileUtils::addSearchPath(const std::string& dir, bool front) {
    if (front)
        searchPaths_.insert(searchPaths_.begin(), dir);
    else
        searchPaths_.push_back(dir);
}

bool FileUtils::isContainedName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
    // Whole parts are compared, so "a..b/c" passes, while "a/../b" is refused even though it would
    // normalise to "b".
    for (const auto& part : fs::path(name))
        if (part == "..") return false;
    return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name.front() == '/') return isRegularFile(name) ? fs::path(name).lexically_normal().string() : "";
    if (!isContainedName(name)) {
        diag::report(name, "refused: the name climbs out of its folder");
        return "";
    }
    // The first folder holding the file wins, so the order of the search paths decides which of
    // two files with the same name is used. An empty entry stands for the working directory.
    for (const auto& dir : searchPaths_) {
        fs::path p = fs::path(dir.empty() ? "." : dir) / name;
        if (isRegularFile(p)) return p.lexically_normal().string();
    }
    return "";
}

std::string FileUtils::locate(const std::string& name) const {
    if (name.empty() || name.find('\0') != std::string::npos) return "";
    if (name.front() == '/') return fullPathForFilename(name);
    if (const std::string found = fullPathForFilename(name); !found.empty()) return found;
    if (!isContainedName(name)) return "";  // fullPathForFilename has said why
    // The last resort is the working directory; the result is made absolute so that it stays valid
    // if that directory changes later.
    return isRegularFile(name) ? fs::absolute(name).lexically_normal().string() : "";
}

std::string FileUtils::resolveReferenced(const std::string& name, const std::string& folder) const {
    if (name.empty() || name.find('\0') != std::string::npos) return "";
    const fs::path p(name);
    for (const auto& part : p)
        if (part == "..") {
            diag::report(name, "refused: a name inside an asset file climbs out of its folder");
            return "";
        }
    if (!p.is_absolute()) {
        if (!folder.empty())
            if (const fs::path beside = fs::path(folder) / p; isRegularFile(beside)) return beside.lexically_normal().string();
        for (const auto& dir : searchPaths_)
            if (const fs::path in = fs::path(dir.empty() ? "." : dir) / p; isRegularFile(in)) return in.lexically_normal().string();
    }
    // Designer tools sometimes keep the author's own folders; the file ships beside the one naming it.
    const fs::path leaf = p.filename();
    // Tries the bare last part: "art/src/cake.png" named from folder "fx/" becomes "fx/cake.png".
    // A name that is already a bare leaf was tried above, and one ending in a slash has an empty
    // leaf, so both are left out.
    if (!folder.empty() && !leaf.empty() && leaf != p && leaf != "." )
        if (const fs::path beside = fs::path(folder) / leaf; isRegularFile(beside)) return beside.lexically_normal().string();
    // Reported only now, because an absolute name whose last part lies in the folder has already
    // been accepted.
    if (p.is_absolute()) diag::report(name, "refused: an absolute name inside an asset file");
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::optional<std::vector<uint8_t>> FileUtils::readFileAt(const std::string& path) {
    if (path.empty() || !isRegularFile(path)) return std::nullopt;
    // Close-on-exec: the worker reads while the game may start a viewer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    struct stat st {};
    // The size only reserves memory. The loop reads until end of file, so a file that grows or
    // shrinks meanwhile still gives exactly the bytes read.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(size_t(st.st_size));
    uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

std::optional<std::vector<uint8_t>> FileUtils::readFile(const std::string& name) const {
    auto full = fullPathForFilename(name);
    if (full.empty()) {
        diag::report(name, "file not found");
        return std::nullopt;
    }
    auto bytes = readFileAt(full);
    if (!bytes) diag::report(full, "cannot read the file");
    return bytes;
}

std::optional<std::string> FileUtils::readText(const std::string& name) const {
    auto bytes = readFile(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Worked out afresh on each call, so a changed override takes effect at once. The path is returned
// even when the folder could not be created; a later write there then fails by itself.
std::string FileUtils::getWritablePath() const {
    std::string dir = writableOverride_.empty() ? defaultWritableDir() : withSlash(writableOverride_);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) diag::report(dir, "cannot create the writable directory: " + ec.message());
    }
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) { writableOverride_ = dir; }

}  // namespace engine
