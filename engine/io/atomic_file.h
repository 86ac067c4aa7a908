// Writing a file so that readers see either the old contents or the new, never half of one.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Writes `bytes` to a fresh temporary file beside `path`, syncs it, then renames it over `path`
/// and syncs the directory. False (and a diagnostic) on any failure; `path` is then untouched.
bool writeFileAtomic(const std::string& path, std::string_view bytes);

/// Removes the temporary files that writes into `dir` left when the program died between
/// making and renaming them ("<name>.tmp-" and six letters or digits, as writeFileAtomic names
/// them: the store's and the saved pictures' alike). Call at start-up, before anything writes.
/// Returns how many were removed.
int removeStaleTempFiles(const std::string& dir);

/// For tests: while on, atomic writes stop just before the rename, as if the program died there,
/// leaving the synced temporary file behind and the old file in place. Off by default.
void simulateCrashBeforeRename(bool on);

}  // namespace engine
