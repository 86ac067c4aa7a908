/*
 * Keeps one entry per node with its action slots in run order, found through index_, and steps
 * them by index on each update. Actions can add, stop or forget others from inside a step, so
 * while updating_ is above zero slots are only emptied and entries only marked dead. The outermost
 * update then calls compact to erase them. Entries are held by pointer, so an Entry* stays valid
 * when entries_ grows.
 */
#include "engine/core/action_manager.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/io/diagnostics.h"

namespace engine {

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(const ActionPtr& action, Node* target) {
    if (!action || !target) return;
    if (action->getTarget()) {
        diag::report("runAction", "the action is already running; run a clone instead");
        return;
    }
    Entry* e = find(target);
    if (!e) {
        entries_.push_back(std::make_unique<Entry>());
        e = entries_.back().get();
        e->node = target;
        index_[target] = e;
    }
    // Expired also means the node has no shared owner yet, as when it runs an action in its
    // constructor; update tries again.
    if (e->weak.expired()) e->weak = target->weak_from_this();
    e->slots.push_back({action, frame_});
    action->startWithTarget(target);
}

void ActionManager::stopSlot(Entry& e, size_t index) {
    // Empty the slot before the stop hook so a hook that stops actions cannot stop it twice.
    ActionPtr a = std::move(e.slots[index].action);
    // During an update the emptied slot stays, so the indexes of the walk in progress still fit.
    if (!updating_) e.slots.erase(e.slots.begin() + static_cast<std::ptrdiff_t>(index));
    if (a) a->stop();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    // Stop in run order; hooks may add or stop actions, so walk by index.
    std::vector<ActionPtr> running;
    for (auto& s : e->slots)
        if (s.action) running.push_back(s.action);
    for (auto& a : running) removeAction(a.get());
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // The original target outlives stop(), which clears getTarget().
    Node* target = action->getOriginalTarget();
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i)
        if (e->slots[i].action.get() == action) {
            stopSlot(*e, i);
            return;
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::kInvalidTag) return nullptr;
    Entry* e = find(target);
    if (!e) return nullptr;
    for (auto& s : e->slots)
        if (s.action && s.action->getTag() == tag) return s.action.get();
    return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    int n = 0;
    for (auto& s : e->slots) n += s.action ? 1 : 0;
    return n;
}

void ActionManager::update(float dt) {
    ++updating_;
    // Entries and slots may be appended while we walk; index rather than iterate.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = entries_[i].get();
        if (e->dead || e->slots.empty()) continue;
        if (e->weak.expired()) e->weak = e->node->weak_from_this();
        NodePtr hold = e->weak.lock();  // keeps the node alive while its actions run
        if (!e->node->isRunning()) continue;
        for (size_t j = 0; j < e->slots.size() && !e->dead; ++j) {
            // Skips actions added in this frame. With frame 0, before any beginFrame has set a
            // number, nothing waits.
            if (e->slots[j].bornFrame == frame_ && frame_ != 0) continue;
            ActionPtr a = e->slots[j].action;
            if (!a) continue;
            a->step(dt);
            if (e->dead) break;
            // The step may have removed this very action; only a slot that still holds it is
            // stopped, so its stop hook does not run twice.
            if (j < e->slots.size() && e->slots[j].action == a && a->isDone()) stopSlot(*e, j);
        }
    }
    --updating_;
    if (!updating_) compact();
}

void ActionManager::compact() {
    for (auto& e : entries_)
        std::erase_if(e->slots, [](const Slot& s) { return !s.action; });
    std::erase_if(entries_, [this](const std::unique_ptr<Entry>& e) {
        if (!e->dead && !e->slots.empty()) return false;
        // A dead entry has already left index_. Its node's address may since belong to a new node,
        // whose live entry this erase would drop.
        if (!e->dead) index_.erase(e->node);
        return true;
    });
}

void ActionManager::forgetTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    index_.erase(target);
    e->dead = true;
    if (updating_) {
        // Drops the actions but keeps the slots, since update may be walking them; its local
        // pointer keeps the action being stepped alive.
        for (auto& s : e->slots) s.action.reset();
    } else {
        compact();
    }
}

void ActionManager::clear() {
    index_.clear();
    for (auto& e : entries_) e->dead = true;
    // During an update the dead entries stay until compact, because update still holds a pointer
    // to one.
    if (!updating_) entries_.clear();
}

}  // namespace engine
