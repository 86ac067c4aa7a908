// Actions made of actions: one after another, together, repeated.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/action.h"

namespace engine {

using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;

/// Members one after another. Moving on gives the finished member its final update and stops
/// it; left-over time goes to the next member in the same frame.
class Sequence : public ActionInterval {
public:
    /// Null members are skipped.
    explicit Sequence(std::vector<FiniteActionPtr> members);
    static std::shared_ptr<Sequence> create(std::vector<FiniteActionPtr> members);
    template <class... A>
    static std::shared_ptr<Sequence> create(const std::shared_ptr<A>&... members) {
        return create(std::vector<FiniteActionPtr>{std::dynamic_pointer_cast<FiniteTimeAction>(members)...});
    }
    ActionPtr clone() const override;
    /// Reversed members in reverse order (members without a reverse are left out).
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteActionPtr> members_;
    std::vector<double> ends_;  // end time of each member
    size_t current_ = 0;
    bool currentStarted_ = false;
};

/// Members start together; lasts as long as the longest. Each is stopped when it ends.
class Spawn : public ActionInterval {
public:
    explicit Spawn(std::vector<FiniteActionPtr> members);
    static std::shared_ptr<Spawn> create(std::vector<FiniteActionPtr> members);
    template <class... A>
    static std::shared_ptr<Spawn> create(const std::shared_ptr<A>&... members) {
        return create(std::vector<FiniteActionPtr>{std::dynamic_pointer_cast<FiniteTimeAction>(members)...});
    }
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteActionPtr> members_;
    std::vector<bool> finished_;
};

/// Runs its member `times` times, starting it afresh each time.
class Repeat : public ActionInterval {
public:
    Repeat(FiniteActionPtr member, unsigned times);
    static std::shared_ptr<Repeat> create(const FiniteActionPtr& member, unsigned times);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteActionPtr member_;
    unsigned times_;
    unsigned completed_ = 0;
    bool memberRunning_ = false;
};

/// Runs its member again and again until stopped.
class RepeatForever : public Action {
public:
    explicit RepeatForever(FiniteActionPtr member) : member_(std::move(member)) {}
    static std::shared_ptr<RepeatForever> create(const FiniteActionPtr& member);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    FiniteActionPtr member_;
    double time_ = 0;
    bool memberRunning_ = false;
};

}  // namespace engine
