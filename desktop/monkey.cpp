/*
 * Plays random input into the running game and watches it for failures. Each round picks an event
 * kind by weight, aims it with the boxes found by walking the scene, queues it and steps frames so
 * the game can react. The pieces share one report: whichever step first sets its failure text
 * makes the loops stop, so that text doubles as the stop flag. All choices come from one seeded
 * generator, so their order is part of what a seed reproduces.
 */
#include "desktop/monkey.h"

#include <cmath>
#include <exception>
#include <random>
#include <sstream>
#include <vector>

#include "desktop/session.h"
#include "desktop/trace.h"
#include "engine/core/director.h"
#include "engine/core/event_listener.h"
#include "engine/core/scene.h"
#include "engine/core/transition.h"
#include "game/scenes.h"

namespace cakeparty {
namespace {

// How often each kind of event comes, out of the sum. Taps and drags on what the scene shows
// dominate so the run gets past each scene's first step; the rest shakes the edges.
enum class Kind { TapNode, DragNode, TapAnywhere, DragAnywhere, Hold, Back, PauseResume };
struct Weighted {
    Kind kind;
    int weight;
};
// The weights add up to 100, so each reads as a percentage. Changing one, or the order of the
// entries, changes what a given seed plays.
constexpr Weighted kKinds[] = {
    {Kind::TapNode, 50}, {Kind::DragNode, 22}, {Kind::TapAnywhere, 8}, {Kind::DragAnywhere, 6},
    {Kind::Hold, 6},     {Kind::Back, 6},      {Kind::PauseResume, 2},
};

struct Target {
    engine::Rect box;  ///< world box
    double weight;
};

// Good for one run: the report, the generator and the last seen scene carry on from event to event
// and are not reset.
class Monkey {
public:
    Monkey(Session& session, uint32_t seed, std::string stayIn)
        : session_(session), random_(seed), stayIn_(std::move(stayIn)) {}

    MonkeyReport run(uint64_t events) {
        try {
            idle(1);  // the launch's first scene runs from the first frame
            for (uint64_t i = 0; i < events && report_.failure.empty(); ++i) {
                oneEvent();
                ++report_.events;
                idle(pauseFrames());
            }
        } catch (const std::exception& e) {
            // An exception ends the run but not the program; the counts gathered up to then stay
            // in the report.
            report_.failure = std::string("exception out of a frame: ") + e.what();
        } catch (...) {
            report_.failure = "unknown exception out of a frame";
        }
        return report_;
    }

private:
    engine::Director& director() { return *engine::Director::getInstance(); }
    // This and between() draw from the same generator, so an added, removed or reordered draw
    // alters the rest of the run for a seed.
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }
    int between(int a, int b) { return std::uniform_int_distribution<int>(a, b)(random_); }

    // Mostly a few frames, now and then long enough for a transition or a timed step to finish.
    int pauseFrames() { return between(0, 19) == 0 ? between(30, 120) : between(1, 8); }

    // Draws a number below the sum and takes weights off until it falls inside one. For 75: minus
    // 50 leaves 25, minus 22 leaves 3, and 3 is below 8, so the kind is TapAnywhere.
    Kind pickKind() {
        int total = 0;
        for (const Weighted& w : kKinds) total += w.weight;
        int r = between(0, total - 1);
        for (const Weighted& w : kKinds) {
            if (r < w.weight) return w.kind;
            r -= w.weight;
        }
        // Not reached while the weights are positive, since r starts below their sum; it gives the
        // function a return on every path.
        return Kind::TapNode;
    }

    // Visible nodes of the running scene with a box on the screen; small ones (buttons, tools)
    // weigh more than the backgrounds behind them. Also the check that every node is somewhere.
    std::vector<Target> targets() {
        std::vector<Target> out;
        engine::Scene* scene = director().getRunningScene();
        if (!scene) return out;
        const engine::Size win = director().getWinSize();
        const engine::Rect screen(0, 0, win.width, win.height);
        walk(*scene, engine::AffineTransform::identity(), screen, out);
        return out;
    }

    // Carries the parent's world transform down, so each node adds just its own step. It collects
    // targets and checks for non-finite values in one pass, and the first such node ends the walk.
    void walk(const engine::Node& n, const engine::AffineTransform& parentToWorld, const engine::Rect& screen,
              std::vector<Target>& out) {
        if (!report_.failure.empty()) return;
        const engine::Vec2 p = n.getPosition();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(n.getScaleX()) ||
            !std::isfinite(n.getScaleY()) || !std::isfinite(n.getRotation())) {
            report_.failure = "node '" + n.getName() + "' (" + n.typeName() + ") in " +
                              sceneName(director().getRunningScene()) + " is at a non-finite place";
            return;
        }
        // Hidden nodes are left out with their whole subtree, but the check above has already
        // covered the hidden node itself.
        if (!n.isVisible()) return;
        const engine::AffineTransform toWorld = parentToWorld.after(n.getNodeToParentTransform());
        const engine::Size cs = n.getContentSize();
        // The parent test keeps a root, such as the scene itself, from becoming a target. A node
        // without a size is passed over too, yet its children are still visited.
        if (cs.width > 0 && cs.height > 0 && n.getParent()) {
            const engine::Rect box = toWorld.apply(engine::Rect(0, 0, cs.width, cs.height));
            const double area = double(box.size.width) * box.size.height;
            // The weight is one over the box's typical side: a 100 by 100 button gets 0.01 and a
            // 1000 by 1000 background 0.001, so the button is picked ten times as often. Requiring
            // an area above 1 also keeps the division away from zero.
            if (area > 1 && box.intersectsRect(screen)) out.push_back({box, 1.0 / std::sqrt(area)});
        }
        for (const engine::NodePtr& c : n.getChildren()) walk(*c, toWorld, screen, out);
    }

    engine::Vec2 anywhere() {
        const engine::Size win = director().getWinSize();
        return {float(uniform(0, win.width)), float(uniform(0, win.height))};
    }

    // A point inside a random target's box, near its middle; anywhere when there is none.
    engine::Vec2 onTarget(const std::vector<Target>& ts) {
        if (ts.empty()) return anywhere();
        double total = 0;
        for (const Target& t : ts) total += t.weight;
        double r = uniform(0, total);
        // The last target is the fallback if rounding in the subtractions leaves r past all the
        // weights.
        const Target* pick = &ts.back();
        for (const Target& t : ts) {
            if (r < t.weight) {
                pick = &t;
                break;
            }
            r -= t.weight;
        }
        const engine::Rect& b = pick->box;
        // The offset stays within the middle 60% of each side: for a box from 0 to 100 the point
        // lies between 20 and 80.
        return {float(b.getMidX() + uniform(-0.3, 0.3) * b.size.width),
                float(b.getMidY() + uniform(-0.3, 0.3) * b.size.height)};
    }

    void oneEvent() {
        const Kind kind = pickKind();
        if (kind == Kind::Back) {
            director().getEventDispatcher()->queueKeyReleased(engine::KeyCode::kBack);
            idle(1);
            return;
        }
        if (kind == Kind::PauseResume) {
            session_.pause();
            idle(between(1, 30));
            session_.resume();
            return;
        }
        const std::vector<Target> ts = targets();
        // Collecting the targets may itself have found a non-finite node; leaving here avoids
        // beginning a touch in a run that is over.
        if (!report_.failure.empty()) return;
        const bool aimed = kind == Kind::TapNode || kind == Kind::DragNode;
        const engine::Vec2 from = aimed ? onTarget(ts) : anywhere();
        auto* events = director().getEventDispatcher();
        events->queueTouchBegan(from);
        if (kind == Kind::TapNode || kind == Kind::TapAnywhere) {
            idle(1);
        } else if (kind == Kind::Hold) {
            idle(between(20, 90));
        } else {
            // Toward another thing on the screen, as a tool is dragged to the bowl.
            const engine::Vec2 to = kind == Kind::DragNode ? onTarget(ts) : anywhere();
            const int steps = between(4, 40);
            // With 4 steps the moves land at 1/4, 2/4, 3/4 and the end, one frame apart, so the
            // touch has reached `to` before it is lifted there.
            for (int k = 1; k <= steps && report_.failure.empty(); ++k) {
                events->queueTouchMoved(from + (to - from) * (float(k) / float(steps)));
                idle(1);
            }
            events->queueTouchEnded(to);
            idle(1);
            return;
        }
        // Taps and holds lift where they began; they differ in the number of frames stepped in
        // between.
        events->queueTouchEnded(from);
        idle(1);
    }

    void idle(int frames) {
        // Every frame of the run is stepped here, so the frame count and the scene check miss
        // none.
        for (int f = 0; f < frames && report_.failure.empty(); ++f) {
            director().stepFrame(1.0f / 60);
            ++report_.frames;
            noteScene();
        }
    }

    void noteScene() {
        engine::Scene* running = director().getRunningScene();
        if (!running) {
            report_.failure = "no scene is running";
            return;
        }
        // A transition is on its way to a scene: that one is counted when it runs.
        if (running == last_ || dynamic_cast<engine::TransitionScene*>(running)) return;
        // The pointer is kept for comparison and never followed, as the scene may be gone by then.
        // Transitions do not reach this line, so going from a scene through a transition back to
        // the same object is not counted again.
        last_ = running;
        const std::string name = sceneName(running);
        ++report_.scenes[name];
        // Staying in MainScreen is excluded, since each arrival there would otherwise start it
        // anew. A return is counted when startAtScene reports success.
        if (!stayIn_.empty() && stayIn_ != "MainScreen" && name == "MainScreen")
            if (startAtScene(stayIn_)) ++report_.returns;
    }

    Session& session_;
    std::mt19937 random_;
    MonkeyReport report_;
    const engine::Scene* last_ = nullptr;
    std::string stayIn_;
};

}  // namespace

MonkeyReport runMonkey(Session& session, uint64_t events, uint32_t seed, const std::string& stayIn) {
    return Monkey(session, seed, stayIn).run(events);
}

std::string describe(const MonkeyReport& r, uint32_t seed) {
    std::ostringstream out;
    // Frames become minutes at 60 a second: 7200 frames give 2.
    out << "monkey: " << r.events << " events, " << r.frames << " frames (" << double(r.frames) / 60 / 60
        << " min of game time), seed " << seed << "\n";
    out << "monkey: scenes reached:";
    for (const auto& [name, times] : r.scenes) out << " " << name << " (" << times << ")";
    out << "\n";
    if (r.returns) out << "monkey: went back to the started screen " << r.returns << " time(s)\n";
    if (!r.failure.empty()) out << "monkey: FAILED: " << r.failure << "\n";
    return out.str();
}

}  // namespace cakeparty
