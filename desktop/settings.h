// What a parent sets up: a settings file per user over one for the whole system, and the
// same choices as options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cakeparty {

/// The choices a parent makes; the defaults are the game as it plays without any.
struct ParentSettings {
    bool fullscreen = false;  ///< start full screen
    bool mute = false;        ///< start with music and effects off (the buttons still switch them on)
    bool share = true;        ///< false: share keeps a copy as the photo button does and opens nothing
    bool quit = true;         ///< false: leaving asks a grown-up first, and F11 keeps full screen
    std::string pictures;     ///< absolute folder photos are copied into; "" for the user's pictures folder
};

/// The same choices given on the command line: each one given wins over the files.
struct SettingOverrides {
    std::optional<bool> fullscreen, mute, share, quit;
    std::optional<std::string> pictures;
};

/// Reads the text of one settings file into `s`: `key = value` lines, `#` or `;` comments.
/// A bad line adds "FILE:LINE: ..." to `messages` and leaves that setting as it was.
void readSettingsText(const std::string& text, const std::string& file, ParentSettings& s,
                      std::vector<std::string>* messages);

/// The settings files, the one that wins last: /etc/cakeparty/settings.ini, then
/// $XDG_CONFIG_HOME/cakeparty/settings.ini (~/.config when XDG_CONFIG_HOME is not set).
std::vector<std::string> settingsFiles();

/// Reads `files` in order (a missing one is fine, one that cannot be read is a message), then
/// applies `given`.
ParentSettings loadSettings(const std::vector<std::string>& files, const SettingOverrides& given,
                            std::vector<std::string>* messages);

}  // namespace cakeparty
