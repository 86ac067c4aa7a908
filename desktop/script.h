// The headless runner's script: timed input, one command a line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace cakeparty {

struct ScriptCommand {
    enum class Verb { Down, Move, Up, Tap, Drag, TapNode, DragNode, KeyBack, Pause, Resume, Native, Shot, Dump, Frame, Quit };
    double time = 0;       ///< game seconds since launch
    Verb verb = Verb::Quit;
    engine::Vec2 from, to;  ///< design points; `from` for single-point verbs; `frame`: the frame's size in `from`
    double seconds = 0;    ///< drag duration
    std::string name;      ///< node name, shot or dump name, native call name
    std::string arg;       ///< native call argument (may be empty)
    int line = 0;          ///< 1-based line in the script
};

struct ScriptError {
    int line = 0;
    std::string message;
};

/// A word of the script as a message shows it: quoted, and cut after a few dozen bytes (with
/// its length) so a runaway line does not flood the terminal.
std::string echoed(const std::string& word);

/// Parses a whole script; on the first bad line returns no commands and sets `error`.
std::optional<std::vector<ScriptCommand>> parseScript(const std::string& text, ScriptError* error);

}  // namespace cakeparty
