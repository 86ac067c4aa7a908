// Writing a file so that readers see either the old contents or the new, never half of one.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Writes `bytes` to a fresh temporary file beside `path`, syncs it, then renames it over `path`
/// and syncs the directory. False (and a diagnostic) on any failure; `path` is then untouched.
/// A new file gets mode 0666 less the umask; a replaced one keeps the mode it had.
bool writeFileAtomic(const std::string& path, std::string_view bytes);

/// Creates a fresh file named `path` + ".tmp-" + six letters or digits, mode 0666 less the
/// umask, close-on-exec, open for writing; its name goes to `tmp`. -1 (errno set) when none
/// can be made.
int createTempBeside(const std::string& path, std::string& tmp);

/// A write takes well under a second; a temporary file this old was left by a program that
/// died between making and renaming it.
inline constexpr std::chrono::seconds kStaleTempAge{60};

/// Removes the temporary files that writes into `dir` left when the program died between
/// making and renaming them ("<name>.tmp-" and six letters or digits, as writeFileAtomic names
/// them: the store's and the saved pictures' alike) and not touched for `olderThan`, so the
/// writes of another program using the same folder at the same time are left alone. Call at
/// start-up. Returns how many were removed.
int removeStaleTempFiles(const std::string& dir, std::chrono::seconds olderThan = kStaleTempAge);

/// For tests: while on, atomic writes stop just before the rename, as if the program died there,
/// leaving the synced temporary file behind and the old file in place. Off by default.
void simulateCrashBeforeRename(bool on);
/// For tests: `act` runs in every atomic write between its temporary file and the rename, as
/// another program might act then; empty (the default) for none.
void runBeforeRename(std::function<void()> act);

}  // namespace engine
