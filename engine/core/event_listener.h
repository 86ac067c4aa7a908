// Input listeners: a single-touch listener and a key listener, each with an enabled switch.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/touch.h"

namespace engine {

class Node;

/// Key codes the game uses.
namespace KeyCode {
inline constexpr int kBack = 6;
inline constexpr int kEscape = kBack;
}  // namespace KeyCode

class EventListener {
public:
    virtual ~EventListener() = default;
    /// A disabled listener gets nothing; disabling it mid-touch drops that touch.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    /// True while the dispatcher holds it.
    bool isRegistered() const { return registered_; }
    /// The node it is bound to (null for fixed-priority listeners).
    Node* getNode() const { return node_; }

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long long order_ = 0;
};

/// One touch at a time: a begin that returns true claims it; its moves and end follow.
class EventListenerTouchOneByOne : public EventListener {
public:
    static std::shared_ptr<EventListenerTouchOneByOne> create() {
        return std::make_shared<EventListenerTouchOneByOne>();
    }
    /// A claiming listener that swallows keeps the begin from later listeners.
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    bool swallow_ = false;
};

/// Key presses and releases; the back key is KeyCode::kBack.
class EventListenerKeyboard : public EventListener {
public:
    static std::shared_ptr<EventListenerKeyboard> create() { return std::make_shared<EventListenerKeyboard>(); }

    std::function<void(int keyCode)> onKeyPressed;
    std::function<void(int keyCode)> onKeyReleased;
};

}  // namespace engine
