/*
 * Replaces a file's contents in one step: the new bytes go to a temporary sibling, are synced
 * there, and only then take the target's name through rename. The sibling sits in the same folder
 * because rename cannot cross file systems. Its name has a fixed shape, shared by the code that
 * makes it and the start-up sweep that recognises and deletes old ones, so the two must change
 * together. Two process-wide hooks let tests act in, or stop at, the gap before the rename.
 */
#include "engine/io/atomic_file.h"

#include "engine/io/diagnostics.h"

#include <cctype>
#include <random>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

bool crashBeforeRename = false;
std::function<void()> beforeRename;

std::string parentDir(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A single write may take fewer bytes than asked, so the view shrinks by what was taken until it
// is empty. A call interrupted by a signal before writing anything is simply repeated.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempSuffix = 6;  // letters or digits

bool isTempName(std::string_view name) {
    // Strictly longer, so something must stand before the mark: "a.tmp-Xy12Z9" passes with 12
    // characters against 11, a bare ".tmp-Xy12Z9" does not.
    if (name.size() <= kTempMark.size() + kTempSuffix) return false;
    const size_t mark = name.size() - kTempSuffix - kTempMark.size();
    if (name.substr(mark, kTempMark.size()) != kTempMark) return false;
    for (char c : name.substr(name.size() - kTempSuffix))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

int createTempBeside(const std::string& path, std::string& tmp) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 pick(std::random_device{}() ^ uint64_t(::getpid()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = path + std::string(kTempMark);
        for (size_t i = 0; i < kTempSuffix; ++i) tmp += kLetters[pick() % (sizeof kLetters - 1)];
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; any other error returns -1 at once, with
        // errno still as open set it for the caller's message.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

int removeStaleTempFiles(const std::string& dir, std::chrono::seconds olderThan) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // An error in ec ends the whole sweep, while fileEc covers one entry, so a file that vanishes
    // midway is skipped and the rest are still visited.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!isTempName(it->path().filename().string()) || !it->is_regular_file(fileEc)) continue;
        // Another program on the same folder may be writing this one right now.
        const auto written = fs::last_write_time(it->path(), fileEc);
        if (fileEc || now - written < olderThan) continue;
        if (fs::remove(it->path(), fileEc)) ++removed;
    }
    if (removed) diag::report(dir, "removed " + std::to_string(removed) + " temporary file(s) left by an earlier run");
    return removed;
}

void simulateCrashBeforeRename(bool on) { crashBeforeRename = on; }
void runBeforeRename(std::function<void()> act) { beforeRename = std::move(act); }

bool writeFileAtomic(const std::string& path, std::string_view bytes) {
    if (path.empty()) {
        diag::report("write", "empty file name");
        return false;
    }
    // A unique name, so a temp file left by a crash (or by another writer) never collides.
    std::string tmp;
    int fd = createTempBeside(path, tmp);
    if (fd < 0) {
        diag::report(path, std::string("cannot create a temporary file: ") + std::strerror(errno));
        return false;
    }
    // A file replaced keeps the mode it had; a new one has what the umask leaves of 0666.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Taken before close and unlink, either of which can change errno.
    int err = errno;
    // close is the left operand so that it runs even after a failed write; the other way round,
    // the descriptor would leak.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        diag::report(path, std::string("cannot write the temporary file: ") + std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    if (beforeRename) beforeRename();
    if (crashBeforeRename) {
        diag::report(path, "simulated crash before rename");
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        diag::report(path, std::string("cannot replace the file: ") + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is only durable once the directory entry is on disk.
    int dfd = ::open(parentDir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new contents are already in place here, so a directory that cannot be opened does not
    // turn the result into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace engine
