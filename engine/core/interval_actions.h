// Actions spread over time: move, jump, rotate, scale, fade, delay. Each captures
// its start values when it starts, so inside a sequence it starts from where the node is then.
#pragma once

#include <memory>

#include "engine/core/action.h"
#include "engine/core/geometry.h"

namespace engine {

/// Moves by `delta` points over `duration` seconds.
class MoveBy : public ActionInterval {
public:
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    static std::shared_ptr<MoveBy> create(float duration, Vec2 delta);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_;
    Vec2 land_;  ///< where it ends: start + delta, or exactly the given point
};

/// Moves to `position` (parent space) over `duration` seconds.
class MoveTo : public MoveBy {
public:
    MoveTo(float duration, Vec2 position) : MoveBy(duration, {}), end_(position) {}
    static std::shared_ptr<MoveTo> create(float duration, Vec2 position);
    ActionPtr clone() const override;
    ActionPtr reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    Vec2 end_;
};

/// Hops `jumps` times, each `height` points high, while moving by `delta`.
class JumpBy : public ActionInterval {
public:
    JumpBy(float duration, Vec2 delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps > 0 ? jumps : 0) {}
    static std::shared_ptr<JumpBy> create(float duration, Vec2 delta, float height, int jumps);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_;
    Vec2 land_;  ///< where it ends: start + delta, or exactly the given point
    float height_;
    int jumps_;
};

/// Hops to `position`.
class JumpTo : public JumpBy {
public:
    JumpTo(float duration, Vec2 position, float height, int jumps)
        : JumpBy(duration, {}, height, jumps), end_(position) {}
    static std::shared_ptr<JumpTo> create(float duration, Vec2 position, float height, int jumps);
    ActionPtr clone() const override;
    ActionPtr reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    Vec2 end_;
};

/// Turns by `degrees` (clockwise positive).
class RotateBy : public ActionInterval {
public:
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
    static std::shared_ptr<RotateBy> create(float duration, float degrees);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float delta_, start_ = 0;
};

/// Turns to `degrees` the shorter way round; ends exactly at `degrees`.
class RotateTo : public ActionInterval {
public:
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    static std::shared_ptr<RotateTo> create(float duration, float degrees);
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float end_, start_ = 0, diff_ = 0;
};

/// Scales to (sx, sy).
class ScaleTo : public ActionInterval {
public:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    static std::shared_ptr<ScaleTo> create(float duration, float s);
    static std::shared_ptr<ScaleTo> create(float duration, float sx, float sy);
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_, endY_, startX_ = 1, startY_ = 1;
};

/// Multiplies the scale by (fx, fy).
class ScaleBy : public ScaleTo {
public:
    ScaleBy(float duration, float fx, float fy) : ScaleTo(duration, fx, fy), fx_(fx), fy_(fy) {}
    static std::shared_ptr<ScaleBy> create(float duration, float f);
    static std::shared_ptr<ScaleBy> create(float duration, float fx, float fy);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;

private:
    float fx_, fy_;
};

/// Changes opacity (0-255) to `opacity`.
class FadeTo : public ActionInterval {
public:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    static std::shared_ptr<FadeTo> create(float duration, uint8_t opacity);
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t end_, start_ = 255;
};

/// Fades to fully opaque from the current opacity.
class FadeIn : public FadeTo {
public:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    static std::shared_ptr<FadeIn> create(float duration);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
};

/// Fades to fully transparent from the current opacity.
class FadeOut : public FadeTo {
public:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    static std::shared_ptr<FadeOut> create(float duration);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
};

/// Waits.
class DelayTime : public ActionInterval {
public:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
    static std::shared_ptr<DelayTime> create(float duration);
    ActionPtr clone() const override;
    ActionPtr reverse() const override { return clone(); }
};

}  // namespace engine
