// Finding the game's files (search paths over the asset pack) and the writable directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    /// The one instance.
    static FileUtils& getInstance();

    /// Replaces the folders that relative names are looked up in, tried in order. Empty by default.
    void setSearchPaths(std::vector<std::string> dirs);
    /// Adds one folder, last (or first when `front`).
    void addSearchPath(const std::string& dir, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    /// The full path of an existing file: an absolute name as it is, a relative one in the first
    /// search path holding it; "" when not found or when the name would climb out ("../").
    std::string fullPathForFilename(const std::string& name) const;
    /// A file the game or the command line names, for the loaders of plists, skeletons, atlases
    /// and particle files: an absolute name as it is, a relative one through the search paths and
    /// then the working directory; "" when not found or when the name would climb out ("../").
    std::string locate(const std::string& name) const;
    /// A file named inside another asset file (an atlas page, a particle texture), found in
    /// `folder` (the referring file's folder), then through the search paths. Such a name never
    /// leaves them: absolute names and names with ".." are refused, except that a name carrying
    /// its author's folders falls back to its last part in `folder`. "" when not found.
    std::string resolveReferenced(const std::string& name, const std::string& folder) const;
    /// Whether fullPathForFilename finds the name.
    bool isFileExist(const std::string& name) const;
    /// The contents of a file found as fullPathForFilename does; nullopt when missing or unreadable.
    std::optional<std::vector<uint8_t>> readFile(const std::string& name) const;
    /// readFile as text.
    std::optional<std::string> readText(const std::string& name) const;
    /// The contents of the file at exactly this path (relative to the working directory if relative).
    static std::optional<std::vector<uint8_t>> readFileAt(const std::string& path);

    /// The writable directory, ending in '/', created when missing: the override if one is set,
    /// else $XDG_DATA_HOME/cakeparty/, else ~/.local/share/cakeparty/.
    std::string getWritablePath() const;
    /// Overrides the writable directory (the --data option); "" goes back to the default.
    void setWritablePath(const std::string& dir);

    /// True for a relative name with no ".." part and no NUL: one that stays inside its folder.
    static bool isContainedName(const std::string& name);

private:
    FileUtils() = default;
    std::vector<std::string> searchPaths_;
    std::string writableOverride_;
};

}  // namespace engine
