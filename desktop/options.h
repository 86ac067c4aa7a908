// The command line of cakeparty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/settings.h"

namespace cakeparty {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool verbose = false;
    int frameWidth = 768, frameHeight = 1024;
    bool frameGiven = false;
    std::optional<unsigned> seed;
    std::string script;
    std::optional<double> until;
    bool drawEveryFrame = false;
    std::string trace;  ///< "-" for standard output
    std::string frameTimes;  ///< one JSON line of costs per frame
    std::string shots = ".";
    std::string data;
    std::string assets;
    std::string inspect;
    std::string checkAssets;
    std::string start;  ///< a screen class to start at instead of the splash
    uint64_t monkey = 0;  ///< random events to send (headless), 0 for none
    SettingOverrides given;  ///< the parent's settings given as options
    ParentSettings settings;  ///< what the game runs with: the settings files under `given`
};

/// Parses argv; on a bad option returns nullopt and sets `error` to a sentence for the user.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string* error);

/// The --help text.
const char* usageText();

}  // namespace cakeparty
