// Per-node timed callbacks: once after a delay, every frame, or every interval, each under a key.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    /// Calls `cb` after `delay` seconds, then every `interval` seconds (0: every frame),
    /// `repeat` more times (kRepeatForever: until unscheduled). A pending key restarts.
    void schedule(Node* target, const std::string& key, Callback cb, float interval, unsigned repeat,
                  float delay);
    void unschedule(Node* target, const std::string& key);
    /// Removes every callback of the target, its update included.
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    /// Marks the start of a frame; callbacks scheduled from now on start counting next frame.
    void beginFrame(uint64_t frame) { frame_ = frame; }
    /// Counts dt seconds for the callbacks of running nodes and calls those that are due.
    void update(float dt);
    /// Drops every callback.
    void clear();

private:
    struct Entry {
        Node* node = nullptr;
        std::weak_ptr<Node> weak;
        std::string key;
        Callback cb;
        double interval = 0, delay = 0, elapsed = 0;
        unsigned repeat = 0, fired = 0;
        bool waitingDelay = false;
        bool dead = false;
        uint64_t bornFrame = 0;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    EntryPtr findEntry(const Node* target, const std::string& key) const;
    void kill(const EntryPtr& e);
    void compact();

    std::vector<EntryPtr> entries_;
    std::unordered_map<const Node*, int> perNode_;  // live entries per node, to skip scans
    uint64_t frame_ = 0;
    int updating_ = 0;
    bool needsCompact_ = false;
};

}  // namespace engine
