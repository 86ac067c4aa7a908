/*
 * Replaces a file in one step by writing a temporary file beside it, forcing that to disk and
 * renaming it over the target. Both files share a directory, so the rename stays within one file
 * system and is atomic. A temporary file left by a death in between is recognised later by its
 * name, so the naming in `writeFileAtomic` and the test in `isTempName` must change together.
 */
#include "engine/io/atomic_file.h"

#include "engine/io/diagnostics.h"

#include <cctype>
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

// A bare name gives "." and "/a" gives "/", so the result can be opened as a directory in each
// case.
std::string parentDir(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// `write` may take only part of the bytes, so the rest is offered again until none is left; a call
// interrupted by a signal is simply repeated.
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
constexpr size_t kTempSuffix = 6;  // the XXXXXX mkstemp fills in

bool isTempName(std::string_view name) {
    // At least one character must stand before the mark: "a.tmp-Ab12Cd" has 12 characters and
    // passes, while the bare 11-character suffix does not.
    if (name.size() <= kTempMark.size() + kTempSuffix) return false;
    const size_t mark = name.size() - kTempSuffix - kTempMark.size();
    if (name.substr(mark, kTempMark.size()) != kTempMark) return false;
    for (char c : name.substr(name.size() - kTempSuffix))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

int removeStaleTempFiles(const std::string& dir) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isTempName(it->path().filename().string()) || !it->is_regular_file(ec)) continue;
        if (fs::remove(it->path(), ec)) ++removed;
    }
    if (removed) diag::report(dir, "removed " + std::to_string(removed) + " temporary file(s) left by an earlier run");
    return removed;
}

void simulateCrashBeforeRename(bool on) { crashBeforeRename = on; }

bool writeFileAtomic(const std::string& path, std::string_view bytes) {
    if (path.empty()) {
        diag::report("write", "empty file name");
        return false;
    }
    // A unique name, so a temp file left by a crash (or by another writer) never collides.
    std::string tmp = path + std::string(kTempMark) + std::string(kTempSuffix, 'X');
    // `mkstemp` overwrites the X's in `tmp` itself, so `tmp` holds the real name from here on.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        diag::report(path, std::string("cannot create a temporary file: ") + std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; keep the mode the old file had (or the usual one).
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    // The contents must be on disk before the rename, or a power cut could leave the new name on
    // an incomplete file.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    // `close` stands first so that it runs even after a failed write, and its own failure counts
    // as well.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        diag::report(path, std::string("cannot write the temporary file: ") + std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    // The temporary file is deliberately not unlinked here, unlike on the real failures around it.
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
    int dfd = ::open(parentDir(path).c_str(), O_RDONLY | O_DIRECTORY);
    // The new contents are already in place, so the answer is true whether or not the directory
    // can be opened.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace engine
