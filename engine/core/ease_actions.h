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
    /// E made around `inner`, or null when there is no inner action.
    template <class E, class... P>
    static ActionPtr wrap(const std::shared_ptr<ActionInterval>& inner, P... p) {
        return inner ? E::create(inner, p...) : nullptr;
    }
    std::shared_ptr<ActionInterval> inner_;
};

/// An easing by `Curve`; its reverse eases the reversed inner action by `Reverse`.
template <float (*Curve)(float), float (*Reverse)(float)>
class EaseCurve : public EaseAction {
public:
    using EaseAction::EaseAction;
    static std::shared_ptr<EaseCurve> create(const std::shared_ptr<ActionInterval>& inner) {
        return std::make_shared<EaseCurve>(inner);
    }
    ActionPtr clone() const override { return wrap<EaseCurve>(innerClone()); }
    ActionPtr reverse() const override { return wrap<EaseCurve<Reverse, Curve>>(innerReverse()); }

protected:
    float ease(float t) const override { return Curve(t); }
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

/// An elastic easing by `Curve`; its reverse eases the reversed inner action by `Reverse`, same period.
template <float (*Curve)(float, float), float (*Reverse)(float, float)>
class EaseElasticCurve : public EaseElastic {
public:
    using EaseElastic::EaseElastic;
    static std::shared_ptr<EaseElasticCurve> create(const std::shared_ptr<ActionInterval>& inner,
                                                    float period = 0.3f) {
        return std::make_shared<EaseElasticCurve>(inner, period);
    }
    ActionPtr clone() const override { return wrap<EaseElasticCurve>(innerClone(), period_); }
    ActionPtr reverse() const override {
        return wrap<EaseElasticCurve<Reverse, Curve>>(innerReverse(), period_);
    }

protected:
    float ease(float t) const override { return Curve(t, period_); }
};

/// Pulls back first; reverses to EaseBackOut. create(inner).
using EaseBackIn = EaseCurve<ease::backIn, ease::backOut>;
/// Overshoots the end; reverses to EaseBackIn. create(inner).
using EaseBackOut = EaseCurve<ease::backOut, ease::backIn>;
/// Springs in; reverses to EaseElasticOut. create(inner, period = 0.3).
using EaseElasticIn = EaseElasticCurve<ease::elasticIn, ease::elasticOut>;
/// Springs out; reverses to EaseElasticIn. create(inner, period = 0.3).
using EaseElasticOut = EaseElasticCurve<ease::elasticOut, ease::elasticIn>;
/// Springs in and out; its own reverse. create(inner, period = 0.3).
using EaseElasticInOut = EaseElasticCurve<ease::elasticInOut, ease::elasticInOut>;

}  // namespace engine
