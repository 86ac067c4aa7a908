// The monkey: random touches, drags, back keys, pauses and resumes sent into the running game,
// aimed mostly at what the running scene shows, to find crashes and broken states.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace cakeparty {

class Session;

struct MonkeyReport {
    uint64_t events = 0;
    uint64_t frames = 0;
    /// Class name of each scene that became the running one -> how many times it did.
    std::map<std::string, uint64_t> scenes;
    /// Class name of a scene -> how many times its task was done (see monkey_tasks.h).
    std::map<std::string, uint64_t> completed;
    /// How often the stay-in screen was put back in place of the main screen.
    uint64_t returns = 0;
    /// Empty when nothing went wrong; otherwise what did, and the run stopped there.
    std::string failure;
};

/// Sends `events` random events into the launched game of `session`, stepping its virtual clock
/// between them; the same seed repeats the same run. Stops early at the first failure (an
/// exception out of a frame, no running scene, a node at a non-finite place). With `stayIn`
/// (a screen's class name), each time the game goes back to the main screen a fresh `stayIn`
/// screen replaces it, so the run keeps exploring that screen rather than the menus. In a
/// scene with a task, a share of the events are the task's own moves and the back key is rare,
/// so a run from the start gets through the game. `afterFrame` runs after every frame (to draw it).
MonkeyReport runMonkey(Session& session, uint64_t events, uint32_t seed, const std::string& stayIn = "",
                       const std::function<void()>& afterFrame = {});

/// The report as lines for a person: events, frames, each scene reached and how often its task
/// was done, the failure if any.
std::string describe(const MonkeyReport& report, uint32_t seed);

}  // namespace cakeparty
