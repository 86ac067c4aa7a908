// Calls from the game to the platform shell, and the calls the shell makes back.
#pragma once

#include <string>

/// The shell's two classes, as the bridge looks them up.
inline constexpr const char* kShellActivityClass = "org/cakeparty/game/PartyActivity";
inline constexpr const char* kShellBridgeClass = "org/cakeparty/game/PartyBridge";

class demoClass {
public:
    /// Tells the shell the language; it always sends "13", whatever is passed.
    static void My_LanguageCodeIs(int code);
    /// Asks the shell to share "Image_Save.png" from the writable directory.
    static void Open_Share_Sheet();
    /// Asks the shell to copy the picture at `fullPath` into the gallery; false when the shell
    /// said at once (by its native "SaveImageToGalleryFailed") that the copy failed.
    static bool saveToGallry(const std::string& fullPath);
    /// Tells the shell that a resume found its flag set.
    static void engineResumeCallback();
    /// The main screen's back request (the shell asks whether to quit).
    static void getInstance();
};

/// Squeezes the running scene vertically to the shell's ScalePixels.
void ScaleMyView_Global();

/// Incoming calls from the shell.
void ScaleMyView(const std::string& text);
/// The gallery copy just asked for could not be made.
void SaveImageToGalleryFailed();
void isAdColonyAdAvailable();
void AdColonyVideoShown();

namespace cakeparty {
/// Makes the incoming calls reachable by name (the runner's `native` verb).
void registerNativeCallbacks();
}  // namespace cakeparty
