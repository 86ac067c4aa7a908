#include "engine/core/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/action.h"
#include "engine/core/node.h"

namespace engine {

namespace {
double sane(float v) { return std::isfinite(v) && v > 0 ? v : 0.0; }
}  // namespace

Scheduler::EntryPtr Scheduler::findEntry(const Node* target, const std::string& key) const {
    auto it = perNode_.find(target);
    if (it == perNode_.end() || it->second == 0) return nullptr;
    for (auto& e : entries_)
        if (!e->dead && e->node == target && e->key == key) return e;
    return nullptr;
}

void Scheduler::kill(const EntryPtr& e) {
    if (e->dead) return;
    e->dead = true;
    auto it = perNode_.find(e->node);
    if (it != perNode_.end() && --it->second <= 0) perNode_.erase(it);
    needsCompact_ = true;
    if (!updating_) compact();
}

void Scheduler::compact() {
    if (!needsCompact_) return;
    std::erase_if(entries_, [](const EntryPtr& e) { return e->dead; });
    needsCompact_ = false;
}

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, float interval, unsigned repeat,
                         float delay) {
    if (!target || !cb) return;
    // A fresh entry rather than an edit: the old callback may be the one running right now.
    if (EntryPtr old = findEntry(target, key)) kill(old);
    auto e = std::make_shared<Entry>();
    e->node = target;
    e->weak = target->weak_from_this();
    e->key = key;
    e->cb = std::move(cb);
    e->interval = sane(interval);
    e->delay = sane(delay);
    e->repeat = repeat;
    e->waitingDelay = true;  // the first call waits `delay` (0 means the next frame)
    e->bornFrame = frame_;
    entries_.push_back(std::move(e));
    ++perNode_[target];
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (EntryPtr e = findEntry(target, key)) kill(e);
}

void Scheduler::unscheduleAll(Node* target) {
    if (!perNode_.count(target)) return;
    std::vector<EntryPtr> mine;
    for (auto& e : entries_)
        if (!e->dead && e->node == target) mine.push_back(e);
    for (auto& e : mine) kill(e);
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return findEntry(target, key) != nullptr;
}

void Scheduler::update(float dtIn) {
    const double dt = sane(dtIn);
    ++updating_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        EntryPtr e = entries_[i];
        if (e->dead || (e->bornFrame == frame_ && frame_ != 0)) continue;
        if (e->weak.expired()) e->weak = e->node->weak_from_this();
        NodePtr hold = e->weak.lock();  // keeps the node alive through its callback
        if (!e->node->isRunning()) continue;
        e->elapsed += dt;
        const double due = e->waitingDelay ? e->delay : e->interval;
        if (e->elapsed + detail::kTimeEpsilon < due) continue;
        const float passed = static_cast<float>(e->elapsed);
        // Carry the overshoot so an interval does not drift, but never bank more than one call.
        e->elapsed = std::min(std::max(0.0, e->elapsed - due), e->interval);
        if (due == 0) e->elapsed = 0;
        e->waitingDelay = false;
        const bool last = e->repeat != kRepeatForever && e->fired++ >= e->repeat;
        if (last) kill(e);  // before the call, so the callback may schedule the key again
        e->cb(passed);
    }
    --updating_;
    if (!updating_) compact();
}

void Scheduler::clear() {
    for (auto& e : entries_) e->dead = true;
    perNode_.clear();
    needsCompact_ = true;
    if (!updating_) compact();
}

}  // namespace engine
