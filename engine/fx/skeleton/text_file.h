// Reading a whole skeleton or atlas file as text, in one place so path
// resolution stays the same for both.
#pragma once

#include <optional>
#include <string>

namespace engine::skeleton_detail {

struct TextFile {
    std::string path;  ///< where it was found
    std::string text;
};

/// The file FileUtils::locate finds;
/// nullopt with the reason in `error`.
std::optional<TextFile> readTextFile(const std::string& name, std::string& error);

/// The folder part of a path including the trailing slash, or "" when there is none.
std::string directoryOf(const std::string& path);

}  // namespace engine::skeleton_detail
