/*
 * Queues touches and keys as they arrive and hands them to listeners once per frame, when the
 * director calls dispatchQueued. Each touch start or key goes through activeInOrder, which sorts
 * the listeners that can hear it. Listeners that accept a touch start are kept in claimers_, and
 * only they hear its moves and its end. Handlers may add, remove or disable listeners freely in
 * mid-dispatch, because the loops walk copies and test active() again before each call.
 */
#include "engine/core/event_dispatcher.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/io/diagnostics.h"

namespace engine {

// Flips the y axis, undoing Director::convertToGL: on a 1024-point canvas y = 1000 becomes 24.
Vec2 Touch::getLocationInView() const {
    return {location_.x, Director::getInstance()->getWinSize().height - location_.y};
}

// The node is kept as a raw pointer, so its listeners must be removed before it dies. A listener
// can be added again once it has been removed.
void EventDispatcher::add(const ListenerPtr& l, Node* node, int priority) {
    if (!l) return;
    if (l->registered_) {
        diag::report("event listener", "already registered; each listener serves one node");
        return;
    }
    l->registered_ = true;
    l->node_ = node;
    l->fixedPriority_ = priority;
    l->order_ = nextOrder_++;
    listeners_.push_back(l);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(const std::shared_ptr<EventListener>& listener,
                                                             Node* node) {
    if (!node) {
        diag::report("event listener", "no node to bind to");
        return;
    }
    add(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(const std::shared_ptr<EventListener>& listener,
                                                        int priority) {
    // Zero is turned into 1, so a fixed listener runs either before the node listeners (negative)
    // or after them (positive).
    add(listener, nullptr, priority == 0 ? 1 : priority);
}

void EventDispatcher::removeEventListener(const std::shared_ptr<EventListener>& listener) {
    removeEventListener(listener.get());
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->get() == listener) {
            // Cleared before the erase, which may release the last reference. The flag also
            // silences the listener in a dispatch already under way, whose copied list still holds
            // it.
            listener->registered_ = false;
            listeners_.erase(it);
            return;
        }
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::erase_if(listeners_, [node](const ListenerPtr& l) {
        if (l->node_ != node) return false;
        l->registered_ = false;
        return true;
    });
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) l->registered_ = false;
    listeners_.clear();
    claimers_.clear();
}

void EventDispatcher::setEnabled(bool on) {
    enabled_ = on;
    // Forgetting the claimers means that a touch in progress stays unheard to its end, even if
    // dispatch is switched on again before then.
    if (!on) claimers_.clear();
}

void EventDispatcher::queueTouchBegan(Vec2 p) { queue_.push_back({Kind::Began, p}); }
void EventDispatcher::queueTouchMoved(Vec2 p) { queue_.push_back({Kind::Moved, p}); }
void EventDispatcher::queueTouchEnded(Vec2 p) { queue_.push_back({Kind::Ended, p}); }
void EventDispatcher::queueTouchCancelled(Vec2 p) { queue_.push_back({Kind::Cancelled, p}); }
void EventDispatcher::queueKeyPressed(int k) { queue_.push_back({Kind::KeyPressed, {}, k}); }
void EventDispatcher::queueKeyReleased(int k) { queue_.push_back({Kind::KeyReleased, {}, k}); }

// Gives the caller a share in the node, so a handler that removes its own node from the tree does
// not destroy it while still running. Null for a fixed-priority listener.
NodePtr EventDispatcher::holdNode(const EventListener& l) {
    return l.node_ ? l.node_->weak_from_this().lock() : nullptr;
}

bool EventDispatcher::active(const EventListener& l) {
    if (!l.registered_ || !l.enabled_) return false;
    if (!l.node_) return true;
    return l.node_->isRunning();  // a registered node is alive: its destructor unregisters it
}

std::vector<EventDispatcher::ListenerPtr> EventDispatcher::activeInOrder() const {
    // Rank nodes by drawing order in the running scene; the topmost hears first.
    std::unordered_map<const Node*, int> rank;
    int next = 0;
    // Same order as inDrawOrder: children of negative z, the node, then the other children. Unlike
    // there, hidden nodes are walked too, so visibility does not affect who hears.
    std::function<void(Node*)> walk = [&](Node* n) {
        const auto kids = n->getSortedChildren();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(kids[i]);
        rank[n] = next++;
        for (; i < kids.size(); ++i) walk(kids[i]);
    };
    if (Scene* s = Director::getInstance()->getRunningScene()) walk(s);

    struct Item {
        ListenerPtr l;
        int group, key;
    };
    std::vector<Item> items;
    for (auto& l : listeners_) {
        if (!active(*l)) continue;
        if (l->node_) {
            auto it = rank.find(l->node_);
            // Not in the running scene's tree, for instance in a covered scene.
            if (it == rank.end()) continue;
            // Negated so that the last drawn sorts first. With a child A at z -1 and B at z 0,
            // parent P ranks A 0, P 1, B 2, and the listeners hear in the order B, P, A.
            items.push_back({l, 1, -it->second});
        } else {
            // Group 0 is negative priorities, 1 the node listeners, 2 positive priorities; lower
            // numbers hear first.
            items.push_back({l, l->fixedPriority_ < 0 ? 0 : 2, l->fixedPriority_});
        }
    }
    // Stable, so listeners with equal keys keep the order in which they were registered.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.group != b.group) return a.group < b.group;
        return a.key < b.key;
    });
    std::vector<ListenerPtr> out;
    for (auto& i : items) out.push_back(i.l);
    return out;
}

void EventDispatcher::dispatchQueued() {
    // New input queued by a handler waits for the next frame.
    std::vector<Queued> now;
    now.swap(queue_);
    for (const Queued& q : now) {
        if (q.kind == Kind::KeyPressed || q.kind == Kind::KeyReleased) {
            if (enabled_) dispatchKey(q);
        } else {
            // Touches go through even when dispatch is disabled, so that touchDown_ follows the
            // finger; dispatchTouch itself holds back the handlers.
            dispatchTouch(q);
        }
    }
}

void EventDispatcher::dispatchTouch(const Queued& q) {
    if (q.kind == Kind::Began) {
        if (touchDown_) return;  // one touch at a time
        touchDown_ = true;
        touch_.begin(q.p);
        claimers_.clear();
        // The touch already counts as down here, so one that starts while disabled has no claimers
        // for its whole length.
        if (!enabled_) return;
        Event ev;
        for (auto& l : activeInOrder()) {
            auto t = std::dynamic_pointer_cast<EventListenerTouchOneByOne>(l);
            if (!t || !t->onTouchBegan || !active(*t)) continue;
            NodePtr hold = holdNode(*t);
            if (t->onTouchBegan(&touch_, &ev)) {
                claimers_.push_back(t);
                // A swallowing claimer hides the touch from the listeners after it; without
                // swallowing, several can claim the same touch.
                if (t->isSwallowTouches()) break;
            }
            if (ev.isStopped() || !enabled_) break;
        }
        return;
    }
    // Moves and ends without a touch start are dropped.
    if (!touchDown_) return;
    touch_.moveTo(q.p);
    if (q.kind != Kind::Moved) touchDown_ = false;
    // A copy, since the list is emptied on the last event before the handlers run, and handlers
    // can change it too.
    auto claimers = claimers_;
    if (!touchDown_) claimers_.clear();
    if (!enabled_) return;
    Event ev;
    for (auto& t : claimers) {
        // A listener switched off or unbound meanwhile loses the rest of this touch.
        if (!active(*t)) {
            // Removed from the lasting list, so switching the listener on again does not bring it
            // back into this touch.
            std::erase(claimers_, t);
            continue;
        }
        NodePtr hold = holdNode(*t);
        const auto& fn = q.kind == Kind::Moved ? t->onTouchMoved
                         : q.kind == Kind::Ended ? t->onTouchEnded
                                                 : t->onTouchCancelled;
        if (fn) fn(&touch_, &ev);
        // Stopping affects this one event only; the remaining claimers still hear the next one.
        if (ev.isStopped() || !enabled_) break;
    }
}

// Keys have no claiming or stopping: each active keyboard listener hears them unless a handler
// disables dispatch. A release is sent to whoever is active then, whether or not they heard the
// press.
void EventDispatcher::dispatchKey(const Queued& q) {
    for (auto& l : activeInOrder()) {
        auto k = std::dynamic_pointer_cast<EventListenerKeyboard>(l);
        if (!k || !active(*k)) continue;
        NodePtr hold = holdNode(*k);
        const auto& fn = q.kind == Kind::KeyPressed ? k->onKeyPressed : k->onKeyReleased;
        if (fn) fn(q.key);
        if (!enabled_) break;
    }
}

// Also forgets a touch that is still down, so the next touch start is accepted.
void EventDispatcher::clear() {
    removeAllEventListeners();
    queue_.clear();
    touchDown_ = false;
    enabled_ = true;
}

}  // namespace engine
