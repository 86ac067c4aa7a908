// Plays a script into the running game, frame by frame: input, pause and resume,
// native calls, shots and dumps. The headless runner and the window share it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/script.h"

namespace cakeparty {

class Screen;
class Session;

class ScriptPlayer {
public:
    /// `scriptName` names the file in messages; shots and dumps go to `shotsDir`.
    ScriptPlayer(std::vector<ScriptCommand> script, std::string scriptName, std::string shotsDir, Session& session,
                 Screen& screen);
    ~ScriptPlayer();

    /// Runs what is due before the director's next frame. Returns the exit status when the
    /// run must end here (0 for quit, 2 for a failing line), nullopt to go on.
    std::optional<int> beforeFrame();
    /// True once every line has run and every generated touch has been delivered.
    bool done() const { return next_ >= script_.size() && pending_.empty(); }
    /// The director frame at which the next line or generated touch is due; UINT64_MAX when none.
    uint64_t nextFrame() const;

    /// Reads and parses a script file; on failure prints the reason and returns nullopt.
    static std::optional<std::vector<ScriptCommand>> load(const std::string& path);

private:
    struct RawTouch {
        enum class Phase { Down, Move, Up } phase;
        engine::Vec2 at;
    };
    std::optional<int> execute(const ScriptCommand& c);
    int fail(const ScriptCommand& c, const std::string& why) const;
    void add(uint64_t frame, RawTouch::Phase p, engine::Vec2 at) { pending_.emplace(frame, RawTouch{p, at}); }
    void drag(uint64_t frame, engine::Vec2 a, engine::Vec2 b, double seconds);
    void deliver(uint64_t frame);
    std::optional<engine::Vec2> nodeCentre(const std::string& name) const;

    std::vector<ScriptCommand> script_;
    std::string scriptName_, shotsDir_;
    Session& session_;
    Screen& screen_;
    size_t next_ = 0;
    std::multimap<uint64_t, RawTouch> pending_;
};

/// Frames of 1/60 s from launch to `seconds`, rounded to the nearest frame.
uint64_t frameAt(double seconds);

}  // namespace cakeparty
