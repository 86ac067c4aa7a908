/*
 * Finds a named file, reads it whole and hands back its text with the path it was found at, from
 * which `directoryOf` can cut the folder.
 */
#include "engine/fx/skeleton/text_file.h"

#include "engine/io/file_utils.h"

namespace engine::skeleton_detail {

std::optional<TextFile> readTextFile(const std::string& name, std::string& error) {
    if (name.empty()) {
        error = "no file name";
        return std::nullopt;
    }
    FileUtils& fu = FileUtils::getInstance();
    const std::string path = fu.locate(name);
    const auto bytes = path.empty() ? std::nullopt : FileUtils::readFileAt(path);
    // A name that was not found and a file that could not be read end in the same message.
    if (!bytes) {
        error = "cannot open file";
        return std::nullopt;
    }
    return TextFile{path, std::string(bytes->begin(), bytes->end())};
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace engine::skeleton_detail
