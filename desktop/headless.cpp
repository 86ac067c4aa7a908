#include "desktop/headless.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "desktop/dump.h"
#include "desktop/screen.h"
#include "desktop/script.h"
#include "desktop/session.h"
#include "engine/core/director.h"
#include "engine/core/event_listener.h"
#include "engine/io/atomic_file.h"
#include "engine/platform/native_callbacks.h"

namespace cakeparty {
namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;

uint64_t frameAt(double seconds) { return uint64_t(std::llround(seconds / kFrame)); }

/// Touches waiting for their frame: what tap and drag expand to.
struct RawTouch {
    enum class Phase { Down, Move, Up } phase;
    engine::Vec2 at;
};

const engine::Node* findByName(const engine::Node& n, const std::string& name) {
    if (n.getName() == name) return &n;
    for (const engine::Node* c : n.getSortedChildren())
        if (const engine::Node* hit = findByName(*c, name)) return hit;
    return nullptr;
}

class Runner {
public:
    Runner(const Options& o, Session& s) : o_(o), session_(s) {}

    int run(const std::vector<ScriptCommand>& script) {
        auto* director = engine::Director::getInstance();
        size_t next = 0;
        const bool endless = !o_.until && o_.script.empty();
        const uint64_t lastFrame = o_.until ? frameAt(*o_.until) : UINT64_MAX;
        if (endless) {
            std::fprintf(stderr, "cakeparty: --headless needs --script or --until\n");
            return 2;
        }
        for (;;) {
            const uint64_t f = director->getFrameCount();
            if (f >= lastFrame) break;
            while (next < script.size() && frameAt(script[next].time) <= f) {
                if (int status = execute(script[next]); status >= 0) return status;
                ++next;
            }
            deliver(f);
            if (next >= script.size() && pending_.empty() && !o_.until) break;
            director->stepFrame(float(kFrame));
            if (o_.drawEveryFrame) screen().draw();
            if (session_.quitRequested()) break;
        }
        return 0;
    }

private:
    Screen& screen() {
        if (!screen_) screen_ = std::make_unique<Screen>();
        return *screen_;
    }

    void deliver(uint64_t f) {
        auto* events = engine::Director::getInstance()->getEventDispatcher();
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

    void add(uint64_t f, RawTouch::Phase p, engine::Vec2 at) { pending_.emplace(f, RawTouch{p, at}); }

    void drag(uint64_t f, engine::Vec2 a, engine::Vec2 b, double seconds) {
        const uint64_t steps = std::max<uint64_t>(1, frameAt(seconds));
        add(f, RawTouch::Phase::Down, a);
        for (uint64_t k = 1; k <= steps; ++k) {
            const float u = float(k) / float(steps);
            add(f + k, RawTouch::Phase::Move, a + (b - a) * u);
        }
        add(f + steps + 1, RawTouch::Phase::Up, b);
    }

    /// -1 to go on, otherwise the exit status.
    int fail(const ScriptCommand& c, const std::string& why) {
        std::fprintf(stderr, "cakeparty: %s line %d: %s\n", o_.script.c_str(), c.line, why.c_str());
        return 2;
    }

    std::optional<engine::Vec2> nodeCentre(const std::string& name) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        const engine::Node* n = scene ? findByName(*scene, name) : nullptr;
        if (!n) return std::nullopt;
        const engine::Size cs = n->getContentSize();
        const engine::Rect box = n->getNodeToWorldTransform().apply(engine::Rect(0, 0, cs.width, cs.height));
        return engine::Vec2{box.getMidX(), box.getMidY()};
    }

    int execute(const ScriptCommand& c) {
        using V = ScriptCommand::Verb;
        auto* director = engine::Director::getInstance();
        const uint64_t f = director->getFrameCount();
        switch (c.verb) {
            case V::Down: add(f, RawTouch::Phase::Down, c.from); break;
            case V::Move: add(f, RawTouch::Phase::Move, c.from); break;
            case V::Up: add(f, RawTouch::Phase::Up, c.from); break;
            case V::Tap:
                add(f, RawTouch::Phase::Down, c.from);
                add(f + 1, RawTouch::Phase::Up, c.from);
                break;
            case V::Drag: drag(f, c.from, c.to, c.seconds); break;
            case V::TapNode: {
                auto at = nodeCentre(c.name);
                if (!at) return fail(c, "no node named '" + c.name + "' in the running scene");
                add(f, RawTouch::Phase::Down, *at);
                add(f + 1, RawTouch::Phase::Up, *at);
                break;
            }
            case V::DragNode: {
                auto at = nodeCentre(c.name);
                if (!at) return fail(c, "no node named '" + c.name + "' in the running scene");
                drag(f, *at, c.to, c.seconds);
                break;
            }
            case V::KeyBack: director->getEventDispatcher()->queueKeyReleased(engine::KeyCode::kBack); break;
            case V::Pause: session_.pause(); break;
            case V::Resume: session_.resume(); break;
            case V::Native:
                if (!engine::NativeCallbacks::invoke(c.name, c.arg))
                    return fail(c, "no native call named '" + c.name + "'");
                break;
            case V::Shot: {
                screen().draw();
                const std::string path = (fs::path(o_.shots) / (c.name + ".png")).string();
                if (!screen().save(path)) return fail(c, "cannot write " + path);
                break;
            }
            case V::Dump: {
                const std::string path = (fs::path(o_.shots) / (c.name + ".json")).string();
                const std::string text = dumpScene(director->getRunningScene()).dump(1);
                if (!engine::writeFileAtomic(path, text + "\n")) return fail(c, "cannot write " + path);
                break;
            }
            case V::Quit: return 0;
        }
        return -1;
    }

    const Options& o_;
    Session& session_;
    std::multimap<uint64_t, RawTouch> pending_;
    std::unique_ptr<Screen> screen_;
};

}  // namespace

int runHeadless(const Options& o) {
    std::vector<ScriptCommand> script;
    if (!o.script.empty()) {
        std::ifstream in(o.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cakeparty: cannot read the script %s\n", o.script.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        ScriptError err;
        auto parsed = parseScript(text.str(), &err);
        if (!parsed) {
            std::fprintf(stderr, "cakeparty: %s line %d: %s\n", o.script.c_str(), err.line, err.message.c_str());
            return 2;
        }
        script = std::move(*parsed);
    }
    std::error_code ec;
    fs::create_directories(o.shots, ec);
    Session session;
    std::string error;
    if (!session.start(o, false, &error)) {
        std::fprintf(stderr, "cakeparty: %s\n", error.c_str());
        return 1;
    }
    if (!session.launch()) {
        std::fprintf(stderr, "cakeparty: the game did not start\n");
        return 1;
    }
    Runner runner(o, session);
    return runner.run(script);
}

}  // namespace cakeparty
