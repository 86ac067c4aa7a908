#include "desktop/monkey.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "desktop/monkey_tasks.h"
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
// dominate so the run gets past each scene's first step; the rest shakes the edges. Where the
// scene has a task, its own moves come often and the back key seldom, so the run gets on.
enum class Kind { TapNode, DragNode, TapAnywhere, DragAnywhere, Hold, Back, PauseResume, Task };
struct Weighted {
    Kind kind;
    int weight, weightInTask;
};
constexpr Weighted kKinds[] = {
    {Kind::TapNode, 50, 50}, {Kind::DragNode, 22, 22}, {Kind::TapAnywhere, 8, 8}, {Kind::DragAnywhere, 6, 6},
    {Kind::Hold, 6, 6},      {Kind::Back, 6, 1},       {Kind::PauseResume, 2, 2}, {Kind::Task, 0, 40},
};
// A task move glides no faster than this, in points a frame, so it passes what it aims at.
constexpr float kGlideStep = 14;
// How long a tool may take to follow the touch once taken, in frames.
constexpr int kGripFrames = 60;
// How much less often a button that throws the task away is tapped in a scene with a task.
constexpr double kLeavingWeight = 0.05;
// A task move that has not ended by now gives up (a scene that never answers).
constexpr int kTaskFrames = 1200;

struct Target {
    const engine::Node* node;
    engine::Rect box;  ///< world box
    double weight;
    bool shown;  ///< visible itself (its parents are)
};

class Monkey {
public:
    Monkey(Session& session, uint32_t seed, std::string stayIn, std::function<void()> afterFrame)
        : session_(session), random_(seed), stayIn_(std::move(stayIn)), afterFrame_(std::move(afterFrame)) {}

    MonkeyReport run(uint64_t events) {
        try {
            idle(1);  // the launch's first scene runs from the first frame
            for (uint64_t i = 0; i < events && report_.failure.empty(); ++i) {
                oneEvent();
                ++report_.events;
                noteShownDone();
                idle(pauseFrames());
            }
        } catch (const std::bad_alloc&) {
            throw;  // not the game's fault: the program ends saying so
        } catch (const std::exception& e) {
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

    bool inTask() const { return task_ && !task_->moves.empty(); }

    Kind pickKind() {
        auto weight = [this](const Weighted& w) { return inTask() ? w.weightInTask : w.weight; };
        int total = 0;
        for (const Weighted& w : kKinds) total += weight(w);
        int r = between(0, total - 1);
        for (const Weighted& w : kKinds) {
            if (r < weight(w)) return w.kind;
            r -= weight(w);
        }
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

    // `rare`: the weight a button that throws the task away passes on to what it holds (its caption).
    void walk(const engine::Node& n, const engine::AffineTransform& parentToWorld, const engine::Rect& screen,
              std::vector<Target>& out, double rare = 1.0) {
        if (!report_.failure.empty()) return;
        const engine::Vec2 p = n.getPosition();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(n.getScaleX()) ||
            !std::isfinite(n.getScaleY()) || !std::isfinite(n.getRotation())) {
            report_.failure = "node '" + n.getName() + "' (" + n.typeName() + ") in " +
                              sceneName(director().getRunningScene()) + " is at a non-finite place";
            return;
        }
        const engine::AffineTransform toWorld = parentToWorld.after(n.getNodeToParentTransform());
        const engine::Size cs = n.getContentSize();
        if (inTask() && leavesTask(n.getName())) rare = kLeavingWeight;
        if (cs.width > 0 && cs.height > 0 && n.getParent()) {
            const engine::Rect box = toWorld.apply(engine::Rect(0, 0, cs.width, cs.height));
            const double area = double(box.size.width) * box.size.height;
            if (area > 1 && box.intersectsRect(screen))
                out.push_back({&n, box, rare / std::sqrt(area), n.isVisible()});
        }
        if (!n.isVisible()) return;
        for (const engine::NodePtr& c : n.getChildren()) walk(*c, toWorld, screen, out, rare);
    }

    engine::Vec2 anywhere() {
        const engine::Size win = director().getWinSize();
        return {float(uniform(0, win.width)), float(uniform(0, win.height))};
    }

    // A point inside a random target's box, near its middle; anywhere when there is none.
    engine::Vec2 onTarget(const std::vector<Target>& ts) {
        double total = 0;
        const Target* pick = nullptr;
        for (const Target& t : ts)
            if (t.shown) total += t.weight, pick = &t;
        if (!pick) return anywhere();
        double r = uniform(0, total);
        for (const Target& t : ts) {
            if (!t.shown) continue;
            if (r < t.weight) {
                pick = &t;
                break;
            }
            r -= t.weight;
        }
        const engine::Rect& b = pick->box;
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
        if (kind == Kind::Task) {
            const std::vector<Target> ts = targets();
            if (report_.failure.empty()) taskMove(task_->moves[size_t(between(0, int(task_->moves.size()) - 1))], ts);
            return;
        }
        if (kind == Kind::PauseResume) {
            session_.pause();
            idle(between(1, 30));
            session_.resume();
            return;
        }
        const std::vector<Target> ts = targets();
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
            for (int k = 1; k <= steps && report_.failure.empty(); ++k) {
                events->queueTouchMoved(from + (to - from) * (float(k) / float(steps)));
                idle(1);
            }
            events->queueTouchEnded(to);
            idle(1);
            return;
        }
        events->queueTouchEnded(from);
        idle(1);
    }

    // --- The scene's own task -------------------------------------------------------------

    // A shown node matching `pattern`, picked at random; null when the scene shows none.
    const Target* shownNamed(std::string_view pattern, const std::vector<Target>& ts) {
        std::vector<const Target*> found;
        for (const Target& t : ts)
            if (t.shown && matchesName(pattern, t.node->getName())) found.push_back(&t);
        return found.empty() ? nullptr : found[size_t(between(0, int(found.size()) - 1))];
    }

    static engine::Vec2 aimAt(const engine::Rect& b, Aim aim) {
        return {b.getMidX(), aim == Aim::Top ? b.getMaxY() : b.getMidY()};
    }

    // Moves the held touch from `at` to `to` a glide step a frame; false once the run failed
    // or the move has taken too long.
    bool glide(engine::Vec2& at, engine::Vec2 to) {
        const engine::Vec2 d = to - at;
        const int steps = std::max(1, int(std::ceil(std::hypot(d.x, d.y) / kGlideStep)));
        const engine::Vec2 from = at;
        for (int k = 1; k <= steps; ++k) {
            if (!report_.failure.empty() || ++taskFrames_ > kTaskFrames) return false;
            at = from + d * (float(k) / float(steps));
            director().getEventDispatcher()->queueTouchMoved(at);
            idle(1);
        }
        return true;
    }

    // The world box of the first node named `name` in the running scene, shown or not.
    std::optional<engine::Rect> boxOfNamed(std::string_view name) {
        engine::Scene* scene = director().getRunningScene();
        const engine::Node* n = scene ? findNamed(*scene, name) : nullptr;
        if (!n) return std::nullopt;
        const engine::Size cs = n->getContentSize();
        return n->getNodeToWorldTransform().apply(engine::Rect(0, 0, cs.width, cs.height));
    }
    static const engine::Node* findNamed(const engine::Node& n, std::string_view name) {
        if (n.getName() == name) return &n;
        for (const engine::NodePtr& c : n.getChildren())
            if (const engine::Node* f = findNamed(*c, name)) return f;
        return nullptr;
    }

    // Every shown node matching `pattern`, in number order.
    static std::vector<const Target*> allNamed(std::string_view pattern, const std::vector<Target>& ts, bool hiddenToo) {
        std::vector<const Target*> found;
        for (const Target& t : ts)
            if ((t.shown || hiddenToo) && matchesName(pattern, t.node->getName())) found.push_back(&t);
        std::stable_sort(found.begin(), found.end(), [](const Target* a, const Target* b) {
            return memberNumber(a->node->getName()) < memberNumber(b->node->getName());
        });
        return found;
    }

    void taskMove(const TaskMove& m, const std::vector<Target>& ts) {
        if (m.path == TaskPath::TapEach) {
            auto* events = director().getEventDispatcher();
            for (const Target* t : allNamed(m.from, ts, false)) {
                if (!report_.failure.empty()) return;
                const engine::Vec2 at = aimAt(t->box, m.aim);
                events->queueTouchBegan(at);
                idle(1);
                events->queueTouchEnded(at);
                idle(between(1, 4));
            }
            return;
        }
        const Target* from = shownNamed(m.from, ts);
        if (!from) return;
        auto* events = director().getEventDispatcher();
        engine::Vec2 at{from->box.getMidX(), from->box.getMidY()};
        taskFrames_ = 0;
        events->queueTouchBegan(at);
        idle(1);
        switch (m.path) {
            case TaskPath::Tap:
            case TaskPath::TapEach: break;
            case TaskPath::Line:
                if (const Target* to = shownNamed(m.to, ts)) glide(at, aimAt(to->box, m.aim));
                break;
            case TaskPath::Rows: {
                const Target* over = shownNamed(m.over, ts);
                if (!over) break;
                const engine::Rect b = over->box;
                const int rows = std::clamp(int(b.size.height / 24), 2, 12);
                bool ok = true;
                for (int r = 0; r <= rows && ok; ++r) {
                    const float y = b.getMinY() + b.size.height * float(r) / float(rows);
                    const bool leftToRight = r % 2 == 0;
                    ok = glide(at, {leftToRight ? b.getMinX() : b.getMaxX(), y}) &&
                         glide(at, {leftToRight ? b.getMaxX() : b.getMinX(), y});
                }
                if (const Target* to = ok && !m.to.empty() ? shownNamed(m.to, ts) : nullptr)
                    glide(at, aimAt(to->box, m.aim));
                break;
            }
            case TaskPath::Through: {
                // The probe keeps its place to the touch once the tool is held; a tool that
                // is still settling into the hand ignores the first moves.
                const auto before = boxOfNamed(m.probe);
                if (!before) break;
                std::optional<engine::Rect> probe;
                for (int k = 0; k < kGripFrames && report_.failure.empty(); ++k) {
                    if (!glide(at, at + engine::Vec2{k % 2 ? -1.0f : 1.0f, 1})) break;
                    probe = boxOfNamed(m.probe);
                    if (probe && aimAt(*probe, Aim::Centre) != aimAt(*before, Aim::Centre)) break;
                    probe.reset();
                }
                if (!probe) break;
                const engine::Vec2 grip = aimAt(*probe, Aim::Centre) - at;
                for (const Target* dot : allNamed(m.to, ts, m.hiddenTargets))
                    if (!glide(at, aimAt(dot->box, m.aim) - grip)) break;
                break;
            }
        }
        events->queueTouchEnded(at);
        idle(1);
    }

    // --- Frames and scenes -----------------------------------------------------------------

    void idle(int frames) {
        for (int f = 0; f < frames && report_.failure.empty(); ++f) {
            director().stepFrame(1.0f / 60);
            if (afterFrame_) afterFrame_();
            ++report_.frames;
            noteScene();
        }
    }

    // A task seen done by a node coming onto the screen counts once a visit.
    void noteShownDone() {
        if (!task_ || task_->doneWhenShown.empty() || doneThisVisit_) return;
        const auto box = boxOfNamed(task_->doneWhenShown);
        const engine::Size win = director().getWinSize();
        if (!box || !box->intersectsRect(engine::Rect(0, 0, win.width, win.height))) return;
        doneThisVisit_ = true;
        ++report_.completed[std::string(task_->scene)];
    }

    void noteScene() {
        engine::Scene* running = director().getRunningScene();
        if (!running) {
            report_.failure = "no scene is running";
            return;
        }
        // A transition is on its way to a scene: that one is counted when it runs.
        if (running == last_ || dynamic_cast<engine::TransitionScene*>(running)) return;
        last_ = running;
        const std::string name = sceneName(running);
        ++report_.scenes[name];
        if (task_ && task_->next == name) ++report_.completed[std::string(task_->scene)];
        task_ = taskOf(name);
        doneThisVisit_ = false;
        if (!stayIn_.empty() && stayIn_ != "MainScreen" && name == "MainScreen")
            if (startAtScene(stayIn_)) ++report_.returns;
    }

    Session& session_;
    std::mt19937 random_;
    MonkeyReport report_;
    const engine::Scene* last_ = nullptr;
    std::string stayIn_;
    std::function<void()> afterFrame_;
    const SceneTask* task_ = nullptr;  ///< of the running scene
    bool doneThisVisit_ = false;
    int taskFrames_ = 0;
};

}  // namespace

MonkeyReport runMonkey(Session& session, uint64_t events, uint32_t seed, const std::string& stayIn,
                       const std::function<void()>& afterFrame) {
    return Monkey(session, seed, stayIn, afterFrame).run(events);
}

std::string describe(const MonkeyReport& r, uint32_t seed) {
    std::ostringstream out;
    out << "monkey: " << r.events << " events, " << r.frames << " frames (" << double(r.frames) / 60 / 60
        << " min of game time), seed " << seed << "\n";
    // In the order the game plays them; a scene of no task has no count of tasks done.
    std::vector<std::string> order = sceneNames();
    for (const auto& [name, times] : r.scenes)
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    for (const std::string& name : order) {
        const auto seen = r.scenes.find(name);
        if (seen == r.scenes.end()) continue;
        out << "monkey: " << name << " reached " << seen->second;
        if (taskOf(name)) {
            const auto done = r.completed.find(name);
            out << ", task done " << (done == r.completed.end() ? 0 : done->second);
        }
        out << "\n";
    }
    if (r.returns) out << "monkey: went back to the started screen " << r.returns << " time(s)\n";
    if (!r.failure.empty()) out << "monkey: FAILED: " << r.failure << "\n";
    return out.str();
}

}  // namespace cakeparty
