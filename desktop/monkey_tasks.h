// What each scene asks of the player, as moves the monkey can make on the scene's own nodes,
// and how to tell that a scene's task was done.
#pragma once

#include <span>
#include <string_view>

namespace cakeparty {

/// How a task move touches the scene. Node names ending in '*' match every node whose name
/// starts with what comes before it (numbered members: cutDots1, cutDots2, ...).
enum class TaskPath {
    Tap,      ///< tap a shown `from` node
    TapEach,  ///< tap every shown `from` node in number order (bites all round the cake)
    Line,     ///< drag a shown `from` node onto a shown `to` node
    Rows,     ///< take `from`, go row by row over the box of `over`, then end on `to` if given
    Through,  ///< take `from`, then bring its `probe` over each `to` node in number order
};

/// Where on a target a move aims.
enum class Aim { Centre, Top };

struct TaskMove {
    TaskPath path;
    std::string_view from;
    std::string_view to = {};
    std::string_view over = {};   ///< Rows: the box swept
    std::string_view probe = {};  ///< Through: the node, moved with the touch, that must meet the targets
    Aim aim = Aim::Centre;
    bool hiddenTargets = false;   ///< Through: hidden nodes are targets too (they show once met)
};

/// A scene's task: the moves that carry it out, and how to see it done: the game goes on to
/// `next` from it, or the node `doneWhenShown` comes onto the screen.
struct SceneTask {
    std::string_view scene;  ///< class name of the scene's main layer
    std::string_view next;
    std::string_view doneWhenShown = {};
    std::span<const TaskMove> moves = {};
};

/// The task of the scene `scene`, or nullptr for a scene the monkey knows no task of.
const SceneTask* taskOf(std::string_view scene);

/// True for a node that throws a task away (home, reset): the monkey seldom taps it in a
/// scene with a task, or no scene's task would ever be done.
bool leavesTask(std::string_view name);

/// True when `name` is matched by `pattern` as TaskMove names are.
bool matchesName(std::string_view pattern, std::string_view name);

/// The number at the end of a numbered member's name (cutDots12 -> 12), 0 when none.
int memberNumber(std::string_view name);

}  // namespace cakeparty
