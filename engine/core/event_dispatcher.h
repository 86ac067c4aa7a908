// Delivers queued touches and keys to listeners at the input step of each frame.
// Listeners bound to a node hear nothing while the node is outside the running scene.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/event_listener.h"

namespace engine {

class Node;

class EventDispatcher {
public:
    /// Binds the listener to `node`: topmost nodes hear touches first; removed with the node.
    void addEventListenerWithSceneGraphPriority(const std::shared_ptr<EventListener>& listener, Node* node);
    /// An unbound listener; negative priorities hear before scene-graph listeners, others after.
    void addEventListenerWithFixedPriority(const std::shared_ptr<EventListener>& listener, int priority);
    void removeEventListener(const std::shared_ptr<EventListener>& listener);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();

    /// While off, queued input is dropped and a touch in progress is forgotten.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    /// Input for the next frame, in world points.
    void queueTouchBegan(Vec2 world);
    void queueTouchMoved(Vec2 world);
    void queueTouchEnded(Vec2 world);
    void queueTouchCancelled(Vec2 world);
    void queueKeyPressed(int keyCode);
    void queueKeyReleased(int keyCode);

    /// Delivers everything queued since the last call.
    void dispatchQueued();
    /// True while a touch is down.
    bool isTouchDown() const { return touchDown_; }
    /// Drops listeners, queued input and touch state; switches dispatching on.
    void clear();

private:
    enum class Kind { Began, Moved, Ended, Cancelled, KeyPressed, KeyReleased };
    struct Queued {
        Kind kind;
        Vec2 p;
        int key = 0;
    };
    using ListenerPtr = std::shared_ptr<EventListener>;

    void add(const ListenerPtr& l, Node* node, int priority);
    void dispatchTouch(const Queued& q);
    void dispatchKey(const Queued& q);
    /// Registered, enabled listeners whose node is running, in delivery order.
    std::vector<ListenerPtr> activeInOrder() const;
    static bool active(const EventListener& l);
    /// Keeps the listener's node alive while its callback runs.
    static std::shared_ptr<Node> holdNode(const EventListener& l);

    std::vector<ListenerPtr> listeners_;
    std::vector<Queued> queue_;
    std::vector<std::shared_ptr<EventListenerTouchOneByOne>> claimers_;
    Touch touch_;
    bool touchDown_ = false;
    bool enabled_ = true;
    unsigned long long nextOrder_ = 0;
};

}  // namespace engine
