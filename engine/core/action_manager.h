// Holds the running actions of every node and advances them once a frame.
// Safe against callbacks that run, stop or remove actions and nodes while it steps.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/action.h"

namespace engine {

class Node;

class ActionManager {
public:
    /// Starts `action` on `target`; it first advances in the frame after this one.
    /// An action already running somewhere is refused.
    void addAction(const ActionPtr& action, Node* target);
    /// Stops every action of the target (stop hooks run, no final update).
    void removeAllActionsFromTarget(Node* target);
    /// Stops one action.
    void removeAction(Action* action);
    /// Stops the first action of the target with this tag.
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    /// Actions held for the target, from run until finished.
    int getNumberOfRunningActionsInTarget(const Node* target) const;

    /// Marks the start of a frame; actions run from now on wait for the next frame.
    void beginFrame(uint64_t frame) { frame_ = frame; }
    /// Advances every action of running nodes by dt seconds.
    void update(float dt);
    /// Forgets a node that is being destroyed, without stop hooks.
    void forgetTarget(Node* target);
    /// Drops every action without stop hooks.
    void clear();

private:
    struct Slot {
        ActionPtr action;
        uint64_t bornFrame = 0;
    };
    struct Entry {
        Node* node = nullptr;
        std::weak_ptr<Node> weak;
        std::vector<Slot> slots;
        bool dead = false;
    };

    Entry* find(const Node* target) const;
    void stopSlot(Entry& e, size_t index);
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> index_;
    uint64_t frame_ = 0;
    int updating_ = 0;
};

}  // namespace engine
