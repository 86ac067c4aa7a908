// A throw-away folder for one test, and whole-file reads and writes inside it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

/// A fresh folder under the system temp dir, removed with all it holds when the object goes.
class TempDir {
public:
    /// Makes `<temp dir>/<prefix>-XXXXXX`; path() stays empty if that fails.
    explicit TempDir(const std::string& prefix = "cakeparty") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder; empty if it could not be made.
    const std::filesystem::path& path() const { return path_; }
    /// `name` inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

/// Writes `text` as the whole file, making missing parent folders; false if it cannot be written.
inline bool writeText(const std::filesystem::path& p, const std::string& text) {
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out << text;
    return bool(out);
}

/// The whole file as bytes; empty if it cannot be read.
inline std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
