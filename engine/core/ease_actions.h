// Easing curves applied to an interval action's progress.
#pragma once

#include <memory>

#include "engine/core/action.h"

namespace engine {

namespace ease {
/// Starts by pulling back (overshoot 1.70158).
float backIn(float t);
/// Overshoots the end, then settles.
float backOut(float t);
/// Springs in; `period` in progress units (default 0.3).
float elasticIn(float t, float period = 0.3f);
float elasticOut(float t, float period = 0.3f);
float elasticInOut(float t, float period = 0.3f);
}  // namespace ease

/// Wraps an interval action and feeds it eased progress; same duration.
class EaseAction : public ActionInterval {
public:
    explicit EaseAction(std::shared_ptr<ActionInterval> inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    virtual float ease(float t) const = 0;
    std::shared_ptr<ActionInterval> innerClone() const;
    std::shared_ptr<ActionInterval> innerReverse() const;
    std::shared_ptr<ActionInterval> inner_;
};

class EaseBackIn : public EaseAction {
public:
    using EaseAction::EaseAction;
    static std::shared_ptr<EaseBackIn> create(const std::shared_ptr<ActionInterval>& inner);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;

protected:
    float ease(float t) const override { return ease::backIn(t); }
};

class EaseBackOut : public EaseAction {
public:
    using EaseAction::EaseAction;
    static std::shared_ptr<EaseBackOut> create(const std::shared_ptr<ActionInterval>& inner);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;

protected:
    float ease(float t) const override { return ease::backOut(t); }
};

/// Elastic easings keep their period (default 0.3).
class EaseElastic : public EaseAction {
public:
    EaseElastic(std::shared_ptr<ActionInterval> inner, float period)
        : EaseAction(std::move(inner)), period_(period > 0 ? period : 0.3f) {}
    float getPeriod() const { return period_; }

protected:
    float period_;
};

class EaseElasticIn : public EaseElastic {
public:
    using EaseElastic::EaseElastic;
    static std::shared_ptr<EaseElasticIn> create(const std::shared_ptr<ActionInterval>& inner, float period = 0.3f);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;

protected:
    float ease(float t) const override { return ease::elasticIn(t, period_); }
};

class EaseElasticOut : public EaseElastic {
public:
    using EaseElastic::EaseElastic;
    static std::shared_ptr<EaseElasticOut> create(const std::shared_ptr<ActionInterval>& inner, float period = 0.3f);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;

protected:
    float ease(float t) const override { return ease::elasticOut(t, period_); }
};

class EaseElasticInOut : public EaseElastic {
public:
    using EaseElastic::EaseElastic;
    static std::shared_ptr<EaseElasticInOut> create(const std::shared_ptr<ActionInterval>& inner,
                                                    float period = 0.3f);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;

protected:
    float ease(float t) const override { return ease::elasticInOut(t, period_); }
};

}  // namespace engine
