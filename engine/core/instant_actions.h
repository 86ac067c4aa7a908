// Actions that happen at once, at their first update: show, hide, place, call back, remove.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/action.h"
#include "engine/core/geometry.h"

namespace engine {

class Show : public ActionInstant {
public:
    static std::shared_ptr<Show> create();
    ActionPtr clone() const override { return create(); }
    ActionPtr reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static std::shared_ptr<Hide> create();
    ActionPtr clone() const override { return create(); }
    ActionPtr reverse() const override { return Show::create(); }
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static std::shared_ptr<ToggleVisibility> create();
    ActionPtr clone() const override { return create(); }
    ActionPtr reverse() const override { return create(); }
    void update(float t) override;
};

/// Sets the position.
class Place : public ActionInstant {
public:
    explicit Place(Vec2 p) : p_(p) {}
    static std::shared_ptr<Place> create(Vec2 position);
    ActionPtr clone() const override { return create(p_); }
    void update(float t) override;

private:
    Vec2 p_;
};

/// Calls a function; the node it runs on stays alive during the call.
class CallFunc : public ActionInstant {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    static std::shared_ptr<CallFunc> create(std::function<void()> fn);
    ActionPtr clone() const override { return create(fn_); }
    ActionPtr reverse() const override { return clone(); }
    void update(float t) override;

private:
    std::function<void()> fn_;
};

/// Removes the node from its parent (with cleanup).
class RemoveSelf : public ActionInstant {
public:
    static std::shared_ptr<RemoveSelf> create();
    ActionPtr clone() const override { return create(); }
    void update(float t) override;
};

}  // namespace engine
