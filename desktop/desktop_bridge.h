// The desktop's answers to the game's calls into the platform shell.
#pragma once

#include <functional>
#include <string>

namespace cakeparty {

class Trace;

struct BridgeDef {
    bool headless = true;          ///< headless: record only, touch nothing outside the data folder
    std::string writableDir;       ///< where the game saved the pictures it hands over
    Trace* trace = nullptr;        ///< receives a "bridge" event per call (may be null)
    std::function<void()> quit;    ///< ends the program (the main screen's back request, answered yes)
};

/// Registers the shell's static methods with the engine's Java bridge.
void registerDesktopBridge(const BridgeDef& def);

/// The folder shared pictures go to: $XDG_PICTURES_DIR or ~/Pictures, then "cakeparty".
std::string picturesFolder();

/// Copies `from` into `folder` as `name`, or as "stem-2.png", "stem-3.png", ... when taken.
/// Returns the new path, or "" when it could not be copied.
std::string copyUnique(const std::string& from, const std::string& folder, const std::string& name);

}  // namespace cakeparty
