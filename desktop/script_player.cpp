/*
 * Plays script commands against the director's frame counter. Touch commands are not sent at once:
 * execute files them in `pending_` under the frame they belong to, and deliver queues those of the
 * current frame on the event dispatcher. A drag can therefore still be running while later lines
 * start. beforeFrame has to be called on each frame that has touches waiting, since deliver takes
 * only exact matches; nextFrame tells which frame is due next.
 */
#include "desktop/script_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "desktop/dump.h"
#include "desktop/screen.h"
#include "desktop/session.h"
#include "engine/core/director.h"
#include "engine/core/event_listener.h"
#include "engine/io/atomic_file.h"
#include "engine/io/file_utils.h"
#include "engine/platform/native_callbacks.h"
#include "game/app/app_delegate.h"

namespace cakeparty {
namespace fs = std::filesystem;

// Rounding keeps a product that lands just under a whole number from losing a frame. 0.1 s gives 6
// frames, and 0.01 s (0.6) gives 1. Expects a time that is not negative, which parseScript
// ensures.
uint64_t frameAt(double seconds) { return uint64_t(std::llround(seconds * 60.0)); }

namespace {

// Searches depth first, a parent before its children, so of several nodes with the same name the
// first one met is used. The starting node itself can match.
const engine::Node* findByName(const engine::Node& n, const std::string& name) {
    if (n.getName() == name) return &n;
    for (const engine::Node* c : n.getSortedChildren())
        if (const engine::Node* hit = findByName(*c, name)) return hit;
    return nullptr;
}

}  // namespace

// Session and screen are kept as references and must outlive the player.
ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> script, std::string scriptName, std::string shotsDir,
                           Session& session, Screen& screen)
    : script_(std::move(script)), scriptName_(std::move(scriptName)), shotsDir_(std::move(shotsDir)),
      session_(session), screen_(screen) {}

ScriptPlayer::~ScriptPlayer() = default;

std::optional<std::vector<ScriptCommand>> ScriptPlayer::load(const std::string& path) {
    // readFileAt takes regular files only: a folder named by mistake is an error, not an empty script.
    const auto bytes = engine::FileUtils::readFileAt(path);
    if (!bytes) {
        std::fprintf(stderr, "cakeparty: cannot read the script %s (not a readable file)\n", path.c_str());
        return std::nullopt;
    }
    // A file that is empty or holds only comments parses to an empty list, which counts as
    // success; nullopt is kept for failures.
    ScriptError err;
    auto parsed = parseScript(std::string(bytes->begin(), bytes->end()), &err);
    if (!parsed) std::fprintf(stderr, "cakeparty: %s line %d: %s\n", path.c_str(), err.line, err.message.c_str());
    return parsed;
}

std::optional<int> ScriptPlayer::beforeFrame() {
    const uint64_t f = engine::Director::getInstance()->getFrameCount();
    // `<=` also picks up lines whose frame has already gone by. When a line ends the run, `next_`
    // stays on it and deliver is skipped, so touches filed for this same frame are not sent: a
    // `quit` at the time of a `tap` drops the tap.
    while (next_ < script_.size() && frameAt(script_[next_].time) <= f) {
        if (auto status = execute(script_[next_])) return status;
        ++next_;
    }
    deliver(f);
    return std::nullopt;
}

uint64_t ScriptPlayer::nextFrame() const {
    // The map is sorted by frame, so its first entry is the earliest touch. UINT64_MAX lets the
    // min below work when no touch waits.
    uint64_t f = pending_.empty() ? UINT64_MAX : pending_.begin()->first;
    if (next_ < script_.size()) f = std::min(f, frameAt(script_[next_].time));
    return f;
}

void ScriptPlayer::deliver(uint64_t f) {
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    // Entries with the same frame keep the order in which they were added, so a down filed before
    // a move is also queued before it.
    auto range = pending_.equal_range(f);
    for (auto it = range.first; it != range.second; ++it) {
        switch (it->second.phase) {
            case RawTouch::Phase::Down: events->queueTouchBegan(it->second.at); break;
            case RawTouch::Phase::Move: events->queueTouchMoved(it->second.at); break;
            case RawTouch::Phase::Up: events->queueTouchEnded(it->second.at); break;
        }
    }
    pending_.erase(range.first, range.second);
}

void ScriptPlayer::drag(uint64_t f, engine::Vec2 a, engine::Vec2 b, double seconds) {
    // At least one step avoids a division by zero and gives even a zero-second drag a move. A drag
    // of 0.1 s from frame 10 has 6 steps: down at 10, moves at 11 to 16, up at 17.
    const uint64_t steps = std::max<uint64_t>(1, frameAt(seconds));
    add(f, RawTouch::Phase::Down, a);
    for (uint64_t k = 1; k <= steps; ++k) add(f + k, RawTouch::Phase::Move, a + (b - a) * (float(k) / float(steps)));
    add(f + steps + 1, RawTouch::Phase::Up, b);
}

int ScriptPlayer::fail(const ScriptCommand& c, const std::string& why) const {
    std::fprintf(stderr, "cakeparty: %s line %d: %s\n", scriptName_.c_str(), c.line, why.c_str());
    return 2;
}

// The node's own box is carried into world coordinates before its middle is taken, so the
// transforms of its parents count. The point is fixed when the command runs; a node that moves
// later is not followed.
std::optional<engine::Vec2> ScriptPlayer::nodeCentre(const std::string& name) const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    const engine::Node* n = scene ? findByName(*scene, name) : nullptr;
    if (!n) return std::nullopt;
    const engine::Size cs = n->getContentSize();
    const engine::Rect box = n->getNodeToWorldTransform().apply(engine::Rect(0, 0, cs.width, cs.height));
    return engine::Vec2{box.getMidX(), box.getMidY()};
}

std::optional<int> ScriptPlayer::execute(const ScriptCommand& c) {
    using V = ScriptCommand::Verb;
    using P = RawTouch::Phase;
    auto* director = engine::Director::getInstance();
    const uint64_t f = director->getFrameCount();
    switch (c.verb) {
        case V::Down: add(f, P::Down, c.from); break;
        case V::Move: add(f, P::Move, c.from); break;
        case V::Up: add(f, P::Up, c.from); break;
        // The up waits one frame, so press and release reach the game in separate frames.
        case V::Tap:
            add(f, P::Down, c.from);
            add(f + 1, P::Up, c.from);
            break;
        case V::Drag: drag(f, c.from, c.to, c.seconds); break;
        case V::TapNode:
        case V::DragNode: {
            const auto at = nodeCentre(c.name);
            if (!at) return fail(c, "no node named " + echoed(c.name) + " in the running scene");
            if (c.verb == V::DragNode) {
                drag(f, *at, c.to, c.seconds);
            } else {
                add(f, P::Down, *at);
                add(f + 1, P::Up, *at);
            }
            break;
        }
        // Goes straight to the dispatcher, so it is queued ahead of the touches for this frame,
        // even those from earlier lines.
        case V::KeyBack: director->getEventDispatcher()->queueKeyReleased(engine::KeyCode::kBack); break;
        case V::Pause: session_.pause(); break;
        case V::Resume: session_.resume(); break;
        case V::Native:
            if (!engine::NativeCallbacks::invoke(c.name, c.arg))
                return fail(c, "no native call named " + echoed(c.name));
            break;
        // Draws anew before saving. Touches due in this frame are not delivered yet, so the
        // picture shows the game before them.
        case V::Shot: {
            screen_.draw();
            const std::string path = (fs::path(shotsDir_) / (c.name + ".png")).string();
            if (!screen_.save(path)) return fail(c, "cannot write " + path);
            break;
        }
        case V::Dump: {
            const std::string path = (fs::path(shotsDir_) / (c.name + ".json")).string();
            const std::string text = dumpScene(director->getRunningScene()).dump(1);
            if (!engine::writeFileAtomic(path, text + "\n")) return fail(c, "cannot write " + path);
            break;
        }
        case V::Frame: {
            // Points aimed in one frame land in another that lays the screens out alike.
            const engine::Size run = director->getFrameSize();
            // The script's size passes through the same fitting that Session::start applies to the
            // run's frame, so like is compared with like.
            const engine::Size aimed = layoutFrameFor(int(c.from.x), int(c.from.y));
            if (framesLayOutAlike(aimed.width, aimed.height, run.width, run.height)) break;
            const auto size = [](float w, float h) { return std::to_string(int(w)) + "x" + std::to_string(int(h)); };
            return fail(c, "this script's points are aimed for a " + size(c.from.x, c.from.y) +
                               " frame, whose screens lay out differently from this run's " + size(run.width, run.height) +
                               " frame; run it with --frame " +
                               size(c.from.x, c.from.y) + ", or aim with tapnode and dragnode");
        }
        // Zero is a status and ends the run; only nullopt lets it go on.
        case V::Quit: return 0;
    }
    return std::nullopt;
}

}  // namespace cakeparty
