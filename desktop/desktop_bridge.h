// The desktop's answers to the game's calls into the platform shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cakeparty {

class Trace;

struct BridgeDef {
    bool headless = true;          ///< headless: record only, touch nothing outside the data folder
    std::string writableDir;       ///< where the game saved the pictures it hands over
    Trace* trace = nullptr;        ///< receives a "bridge" event per call (may be null)
    /// The main screen's back request: asks, and ends the program when the answer is yes.
    std::function<void()> quit;
    /// The program that shows a shared picture; it gets the picture's path as its only argument.
    std::string opener = "xdg-open";
    bool share = true;             ///< false: share keeps the gallery copy and starts no program
    std::string pictures = {};     ///< the folder copies go to; "" for picturesFolder()
};

/// Registers the shell's static methods with the engine's Java bridge.
void registerDesktopBridge(const BridgeDef& def);

/// The folder gallery and shared pictures go to: the user's pictures folder ($XDG_PICTURES_DIR,
/// else the XDG_PICTURES_DIR line of user-dirs.dirs, else ~/Pictures), then "cakeparty".
/// "" when there is no home to put it in.
std::string picturesFolder();

/// The pictures folder named by the text of a user-dirs.dirs file ("" when it names none).
/// `$HOME` at the start is replaced by `home`; relative entries count from `home` as well.
std::string picturesDirFromUserDirs(const std::string& text, const std::string& home);

/// Copies `from` into `folder` as `name`, or as "stem-2.png", "stem-3.png", ... when taken, and
/// never over an existing file (also one made meanwhile by another program). The copy appears
/// whole or not at all. Returns the new path, or "" when it could not be copied.
std::string copyUnique(const std::string& from, const std::string& folder, const std::string& name);

/// Removes from `folder` (the game's own folder in the pictures folder) the copies the game
/// began and never finished: only regular files named as the game names such a copy,
/// "cakeparty-YYYY-MM-DD-HHMMSS.png.tmp-XXXXXX", and last written over a minute ago, so a
/// copy another run is making now stays. Anything else there is never touched. Returns the
/// number removed.
int removeLeftoverCopies(const std::string& folder);

/// Starts `program` (looked up on PATH, never through a shell) with `args` as its arguments,
/// each passed as it is. Does not wait. False when it could not be started.
bool spawnDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace cakeparty
