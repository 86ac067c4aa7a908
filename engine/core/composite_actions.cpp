/*
 * Builds actions out of other actions: in order, side by side, or repeated. Sequence, Spawn and
 * Repeat turn their progress back into time or runs and pass each member its own share, while
 * RepeatForever counts time itself in step. A member gets its start, its updates up to 1 and then
 * its stop. Any of these calls may stop the container, which clears target_, so target_ is checked
 * again before going on. Flags change before a member's stop is called, so a nested stop cannot
 * reach the same member twice.
 */
#include "engine/core/composite_actions.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<FiniteActionPtr> nonNull(std::vector<FiniteActionPtr> v) {
    // Members that could not be cloned or reversed arrive as null and are dropped here, so the
    // loops below need no null checks.
    std::erase(v, nullptr);
    return v;
}
FiniteActionPtr finite(const ActionPtr& a) { return std::dynamic_pointer_cast<FiniteTimeAction>(a); }
FiniteActionPtr cloneOf(const FiniteActionPtr& m) { return m ? finite(m->clone()) : nullptr; }
// Null for an action without a reverse. A reversed Sequence or Spawn then simply leaves that
// member out, and may be shorter for it.
FiniteActionPtr reverseOf(const FiniteActionPtr& m) { return m ? finite(m->reverse()) : nullptr; }
std::vector<FiniteActionPtr> clonesOf(const std::vector<FiniteActionPtr>& members) {
    std::vector<FiniteActionPtr> copies;
    for (auto& m : members) copies.push_back(cloneOf(m));
    return copies;
}
constexpr double kEps = detail::kTimeEpsilon;
}  // namespace

// --- Sequence ----------------------------------------------------------------

Sequence::Sequence(std::vector<FiniteActionPtr> members) : members_(nonNull(std::move(members))) {
    double total = 0;
    // Each entry is the time at which that member ends: durations 1 and 2 give ends 1 and 3.
    for (auto& m : members_) ends_.push_back(total += m->getDuration());
    setDuration(static_cast<float>(total));
}

std::shared_ptr<Sequence> Sequence::create(std::vector<FiniteActionPtr> members) {
    return std::make_shared<Sequence>(std::move(members));
}

ActionPtr Sequence::clone() const { return create(clonesOf(members_)); }

ActionPtr Sequence::reverse() const {
    std::vector<FiniteActionPtr> back;
    // Both the order and each member are reversed, so the last change is undone first.
    for (auto it = members_.rbegin(); it != members_.rend(); ++it) back.push_back(reverseOf(*it));
    return create(std::move(back));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No member starts here; update starts each one when its turn comes, so it captures the values
    // its predecessors left.
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Read before the flag is cleared; only a member that has started and not yet ended needs a
    // stop.
    const bool running = currentStarted_ && current_ < members_.size();
    currentStarted_ = false;
    ActionInterval::stop();
    if (running) members_[current_]->stop();
}

void Sequence::update(float t) {
    Node* const target = target_;
    // Overshoot above 1 counts as the end.
    const double now = t >= 1 ? duration_ : static_cast<double>(t) * duration_;
    // Any member may stop this sequence from inside (a call-back stopping the node's
    // actions); target_ turns null then and we leave at once.
    while (target_ && current_ < members_.size()) {
        FiniteActionPtr m = members_[current_];
        if (!currentStarted_) {
            // Set before the call, so that a stop from inside the start still reaches this member.
            currentStarted_ = true;
            m->startWithTarget(target);
            if (!target_) return;
        }
        const double end = ends_[current_];
        const double len = m->getDuration();
        // One long step can finish several members, each with its own start, final update and
        // stop, before the loop settles on the one in progress.
        if (now + kEps >= end) {
            m->update(1);
            if (!target_) return;
            currentStarted_ = false;
            m->stop();
            ++current_;
            continue;
        }
        // With durations 1 and 2, t = 0.5 gives now = 1.5. The first member is finished, and the
        // second gets (1.5 - (3 - 2)) / 2 = 0.25.
        const double local = len > 0 ? (now - (end - len)) / len : 1;
        // An easing may pass a t below 0; members see no less than 0.
        m->update(static_cast<float>(std::max(0.0, local)));
        return;
    }
}

// --- Spawn -------------------------------------------------------------------

Spawn::Spawn(std::vector<FiniteActionPtr> members) : members_(nonNull(std::move(members))) {
    float longest = 0;
    // The longest member sets the duration; shorter ones finish earlier and are then left alone.
    for (auto& m : members_) longest = std::max(longest, m->getDuration());
    setDuration(longest);
}

std::shared_ptr<Spawn> Spawn::create(std::vector<FiniteActionPtr> members) {
    return std::make_shared<Spawn>(std::move(members));
}

ActionPtr Spawn::clone() const { return create(clonesOf(members_)); }

ActionPtr Spawn::reverse() const {
    std::vector<FiniteActionPtr> back;
    for (auto& m : members_) back.push_back(reverseOf(m));
    return create(std::move(back));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(members_.size(), false);
    // All members start together, unless one of them stops the spawn; those after it are then not
    // started.
    for (size_t i = 0; i < members_.size() && target_; ++i) members_[i]->startWithTarget(target);
}

void Spawn::stop() {
    ActionInterval::stop();
    for (size_t i = 0; i < members_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) {
            finished_[i] = true;
            members_[i]->stop();
        }
}

void Spawn::update(float t) {
    const double now = t >= 1 ? duration_ : static_cast<double>(t) * duration_;
    for (size_t i = 0; i < members_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteActionPtr m = members_[i];
        const double len = m->getDuration();
        // With members of 1 and 2 seconds, t = 0.5 gives now = 1: the first finishes and the
        // second gets 0.5.
        if (now + kEps >= len) {
            m->update(1);
            if (!target_) return;
            finished_[i] = true;
            m->stop();
        } else {
            m->update(static_cast<float>(now / len));
        }
    }
}

// --- Repeat ------------------------------------------------------------------

Repeat::Repeat(FiniteActionPtr member, unsigned times) : member_(std::move(member)), times_(member_ ? times : 0) {
    setDuration(member_ ? member_->getDuration() * static_cast<float>(times_) : 0);
}

std::shared_ptr<Repeat> Repeat::create(const FiniteActionPtr& member, unsigned times) {
    return std::make_shared<Repeat>(member, times);
}

ActionPtr Repeat::clone() const { return create(cloneOf(member_), times_); }
ActionPtr Repeat::reverse() const { return create(reverseOf(member_), times_); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    memberRunning_ = false;
}

void Repeat::stop() {
    const bool running = memberRunning_;
    memberRunning_ = false;
    ActionInterval::stop();
    if (running) member_->stop();
}

void Repeat::update(float t) {
    if (!member_) return;
    Node* const target = target_;
    const double len = member_->getDuration();
    // A zero-length member has no time to divide, so all its runs happen in one update.
    const double runs = (t >= 1 || len <= 0) ? times_ : static_cast<double>(t) * times_;
    // The tolerance in seconds becomes one in runs, as the comparison below counts runs: for a
    // member of 0.5 seconds it is 0.000002.
    const double eps = len > 0 ? kEps / len : kEps;
    while (target_ && completed_ < times_) {
        if (!memberRunning_) {
            // Afresh each time: relative members go on from where the last run ended.
            memberRunning_ = true;
            member_->startWithTarget(target);
            if (!target_) return;
        }
        // Four runs at t = 0.625 give runs = 2.5: the first two are completed, and the third is
        // updated with 0.5.
        if (runs + eps >= completed_ + 1.0) {
            member_->update(1);
            if (!target_) return;
            memberRunning_ = false;
            member_->stop();
            ++completed_;
            continue;
        }
        member_->update(static_cast<float>(std::max(0.0, runs - completed_)));
        return;
    }
}

// --- RepeatForever -------------------------------------------------------------

std::shared_ptr<RepeatForever> RepeatForever::create(const FiniteActionPtr& member) {
    return std::make_shared<RepeatForever>(member);
}

ActionPtr RepeatForever::clone() const { return create(cloneOf(member_)); }
ActionPtr RepeatForever::reverse() const { return create(reverseOf(member_)); }

// Only resets; the first step starts the member.
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    memberRunning_ = false;
    time_ = 0;
}

void RepeatForever::stop() {
    const bool running = memberRunning_;
    memberRunning_ = false;
    Action::stop();
    if (running) member_->stop();
}

void RepeatForever::step(float dt) {
    if (!member_ || !target_) return;
    Node* const target = target_;
    if (!memberRunning_) {
        memberRunning_ = true;
        time_ = 0;
        member_->startWithTarget(target);
        if (!target_) return;
    }
    if (dt > 0) time_ += dt;
    const double len = member_->getDuration();
    if (len <= 0) {  // an instant member runs once a frame
        member_->update(1);
        if (!target_) return;
        // Cleared so that the next step starts the member afresh.
        memberRunning_ = false;
        member_->stop();
        return;
    }
    // Catches up on every run that ended within this step and carries the rest over, so no time is
    // lost. With a member of 0.5 seconds and time_ at 1.2, two runs end, 0.2 remains, and the
    // third is updated with 0.4.
    while (time_ + kEps >= len) {
        member_->update(1);
        if (!target_) return;
        memberRunning_ = false;
        member_->stop();
        time_ = std::max(0.0, time_ - len);
        memberRunning_ = true;
        member_->startWithTarget(target);
        if (!target_) return;
    }
    member_->update(static_cast<float>(time_ / len));
}

}  // namespace engine
