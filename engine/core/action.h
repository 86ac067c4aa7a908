// Timed changes to a node. The action manager starts an action when it is run,
// steps it once a frame and stops it when it is done.
#pragma once

#include <memory>

namespace engine {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

class Action : public std::enable_shared_from_this<Action> {
public:
    static constexpr int kInvalidTag = -1;

    Action() = default;
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    /// A fresh, unstarted copy.
    virtual ActionPtr clone() const = 0;
    /// The action that undoes this one, or null where there is none (absolute actions).
    virtual ActionPtr reverse() const { return nullptr; }

    /// Binds to the node and captures start values; called when run (or when a container reaches it).
    virtual void startWithTarget(Node* target) { target_ = target; originalTarget_ = target; }
    /// Ends the action; its target is cleared. Subclasses call the base first or last.
    virtual void stop() { target_ = nullptr; }
    /// Advances by dt seconds.
    virtual void step(float dt) = 0;
    /// Applies progress t (0 at start, 1 at the end; easings may overshoot).
    virtual void update(float t) {}
    /// True once the action has had its final update.
    virtual bool isDone() const { return true; }

    /// The node while started, null once stopped.
    Node* getTarget() const { return target_; }
    /// The node it was last started on.
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

/// An action that lasts a known time.
class FiniteTimeAction : public Action {
public:
    /// Seconds.
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds > 0 ? seconds : 0; }

protected:
    float duration_ = 0;
};

/// An action spread over a duration: step accumulates time and calls update(elapsed / duration).
/// Zero-duration intervals take effect at their first step.
class ActionInterval : public FiniteTimeAction {
public:
    explicit ActionInterval(float duration = 0) { setDuration(duration); }
    /// Sets the duration in seconds (negative counts as 0); returns true.
    bool initWithDuration(float seconds) { setDuration(seconds); return true; }
    /// Seconds since start.
    float getElapsed() const { return static_cast<float>(elapsed_); }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;

private:
    double elapsed_ = 0;
    bool stepped_ = false;
};

/// An action that happens at once, at its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

private:
    bool done_ = false;
};

namespace detail {
/// Time comparisons tolerate the rounding of summed frame times.
inline constexpr double kTimeEpsilon = 1e-6;
}  // namespace detail

}  // namespace engine
