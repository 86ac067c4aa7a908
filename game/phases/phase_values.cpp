/*
 * Supplies the constant per-scene data behind PhaseFrame: button placement and pulses, popup
 * wording, voices, the rule for moving on and class names. Four parallel tables are filled at
 * compile time, and one shared function turns a PhaseId into a row number for all of them, so row
 * n of each table must belong to the enumerator with value n. Scales are stored as factors plus a
 * choice of axis, and resolveScale() turns them into numbers at run time from the current design
 * scale.
 */
#include "game/phases/phase_values.h"

#include "engine/core/director.h"

namespace cakeparty {
namespace {

using enum PhaseId;

// Multiplies only the two factors; the axis choices and the byBtnScaleY flag carry over, so a
// pressed scale follows the same screen measures as the rest scale it is derived from. A spec with
// kx 1 and ky 1 scaled by (0.9, 1.0) shrinks in width alone.
constexpr ScaleSpec scaled(const ScaleSpec& s, float kx, float ky) {
    return {.kx = s.kx * kx, .ky = s.ky * ky, .x = s.x, .y = s.y, .byBtnScaleY = s.byBtnScaleY};
}

// Group A buttons press to 1.1 × DSA and come back to DSA; the answers dip to 0.9 × DSA.
constexpr PulseRow kPressA{.pressed = scaled(kScaleDSA, 1.1f, 1.1f), .rest = kScaleDSA};
constexpr PulseRow kAnswerA{.pressed = scaled(kScaleDSA, 0.9f, 0.9f), .rest = kScaleDSA};
// Group B buttons come back to (DSX, DSY × BtnScaleY).
constexpr PulseRow kPressB{.pressed = scaled(kScaleB, 1.1f, 1.1f), .rest = kScaleB};
constexpr PulseRow kAnswerB{.pressed = scaled(kScaleB, 0.9f, 0.9f), .rest = kScaleB};

// With `present` false, hasResetButton() answers false for the scene that uses this row.
constexpr ButtonRow kNoButton{.present = false};

// Fills what the group A scenes have in common. Fields not named here keep the defaults of
// FrameLayout, so a scene that needs another value changes the returned copy before it enters the
// table.
constexpr FrameLayout groupA(PhaseId id, ButtonRow next, ButtonRow home, ButtonRow reset, int popupZ) {
    return {.id = id,
            .group = FrameGroup::A,
            .next = next,
            .home = home,
            .reset = reset,
            .popupZ = popupZ,
            .popupOpenI5 = 3.6f,
            .nextPulse = kPressA,
            .homePulse = kPressA,
            .resetPulse = kPressA,
            .yesPulse = kAnswerA,
            .noPulse = kAnswerA};
}

// Takes design points, not pixels. `tall` asks for the extra y offset that designPoint()
// describes, and `present` is set here so that a placed button cannot be left switched off.
constexpr ButtonRow button(float x, float y, bool tall, ScaleSpec scale, int z) {
    return {.present = true, .x = x, .y = y, .tallOffset = tall, .scale = scale, .z = z};
}

}  // namespace

// Rows are found by position alone; the `id` field is not checked on lookup, so a row out of order
// would hand one scene another's layout.
constexpr FrameLayout kFrameLayouts[kPhaseCount] = {
    [] {
        // The lambda runs on the spot during constant evaluation, which lets a groupA() row be
        // altered and still initialise a constexpr table.
        auto row = groupA(CakeMaker_View, button(709, 960, true, kScaleZero, 30), button(55, 960, true, kScaleDS, 30),
                          kNoButton, 300);
        // Read by headerButtonsFirst(), so the header buttons get a touch before sceneTouchBegan()
        // does.
        row.headerFirst = true;
        return row;
    }(),
    [] {
        auto row = groupA(Phase_2_oven, button(709, 960, true, kScaleZero, 30), button(55, 960, true, kScaleDS, 30),
                          kNoButton, 300);
        row.headerFirst = true;
        return row;
    }(),
    FrameLayout{
        .id = phase3_phase4,
        .group = FrameGroup::B,
        .next = button(709, 960, false, kScaleZero, 30),
        .home = button(55, 960, false, kScaleB, 30),
        .reset = button(709, 860, false, kScaleZero, 30),
        .headerFirst = true,
        .popupZ = 300,
        .popupScaledByBtnScaleY = true,
        .popupOpenI5 = 0,
        .nextPulse = {.pressed = scaled(kScaleB, 1.1f, 1.1f), .rest = kScaleB},
        .homePulse = {.pressed = {.kx = 1.1f, .ky = 1.1f, .x = ScaleAxis::Avg, .y = ScaleAxis::Y, .byBtnScaleY = true},
                      .rest = kScaleB},
        .resetPulse = {.pressed = kScaleB, .rest = kScaleB},
        .yesPulse = {.pressed = scaled(kScaleB, 0.9f, 1.0f), .rest = kScaleB},
        .noPulse = {.pressed = {.kx = 0.9f, .ky = 0.9f, .x = ScaleAxis::Avg, .y = ScaleAxis::Y, .byBtnScaleY = true},
                    .rest = kScaleB},
        .resetPulses = false,
    },
    groupA(Cake_Topping_View, button(709, 960, true, kScaleZero, 50), button(55, 960, true, kScaleDS, 30),
           button(709, 860, true, kScaleDS, 50), 150),
    groupA(Cake_ExtraToppings, button(709, 960, true, kScaleDS, 50), button(55, 960, true, kScaleDS, 50),
           button(709, 860, true, kScaleDS, 50), 150),
    [] {
        auto row = groupA(phase_7, button(709, 960, true, kScaleZero, 50), button(55, 960, true, kScaleDS, 50),
                          button(709, 860, true, kScaleDS, 50), 150);
        // groupA() has no parameter for the creation order, so it is set on the copy.
        row.resetCreatedFirst = true;
        return row;
    }(),
    FrameLayout{
        .id = phase_8,
        .group = FrameGroup::B,
        // The scene sets the next button's scale itself (0 while the room is chosen).
        .next = button(709, 960, false, kScaleB, 300000),
        .home = button(55, 960, false, kScaleB, 50),
        .reset = button(709, 860, false, kScaleB, 30),
        .resetTestedFirst = true,
        .popupZ = 3000000,
        .popupScaledByBtnScaleY = true,
        .popupOpenI5 = 0,
        .nextPulse = kPressB,
        .homePulse = kPressB,
        .resetPulse = kPressB,
        .yesPulse = kAnswerB,
        .noPulse = kAnswerB,
    },
};

// Same row order as the layouts. The padding spaces inside resetKeys belong to the keys, so
// trimming one makes it a different key. The two scenes built with kNoButton carry no reset
// question.
constexpr FrameTexts kFrameTexts[kPhaseCount] = {
    {.id = CakeMaker_View, .vocal = "Birthday is incomplete,without tasty cake.mp3"},
    {.id = Phase_2_oven, .vocal = "It's time to bake the cake.mp3"},
    {.id = phase3_phase4,
     .popupText = "Are you sure you\n  want to reset \n   your frosting?",
     .resetKeys = {"Are you sure you", "  want to reset ", "   your frosting?"},
     .vocal = "Let's decorate the cake.mp3"},
    {.id = Cake_Topping_View,
     .popupText = "Are you sure you\n  want to reset \n     your icing?",
     .resetKeys = {"Are you sure you", "  want to reset ", "     your icing?"},
     .vocal = "Select your favorite icing.mp3"},
    {.id = Cake_ExtraToppings,
     .popupText = "Are you sure you\n  want to reset \n     your food?",
     .resetKeys = {"Are you sure you", "  want to reset ", "     your food?"},
     .vocal = "It's time to decorate the cake.mp3",
     .vocalRule = VocalRule::OncePerGame},
    {.id = phase_7,
     .popupText = "Are you sure you\nwant to reset the \n        candles?",
     .resetKeys = {"Are you sure you", "want to reset the ", "        candles?"},
     .vocal = "Select your favorite candle.mp3",
     .partyVocal = "It's time to celebrate.mp3",
     .vocalRule = VocalRule::ByPartyPhase},
    {.id = phase_8,
     .popupText = "Are you sure you\n    want to reset \nyour decoration?",
     .resetKeys = {"Are you sure you", "  want to reset ", "your decoration?"},
     .vocal = "Choose your favorite room for the celebration.mp3",
     .vocalRule = VocalRule::WhenDoorOpen},
};

// In the first six rows nextScene equals the following entry of kClassNames, so renaming a scene
// means changing both tables.
constexpr NextRule kNextRules[kPhaseCount] = {
    {.id = CakeMaker_View, .readiness = NextReadiness::OneRunningAction, .nextScene = "Phase_2_oven", .stopAllFirst = true},
    {.id = Phase_2_oven, .readiness = NextReadiness::ScaleAtLeastOne, .nextScene = "phase3_phase4"},
    {.id = phase3_phase4, .readiness = NextReadiness::ScaleAtLeastOne, .nextScene = "Cake_Topping_View"},
    {.id = Cake_Topping_View, .readiness = NextReadiness::OneRunningAction, .nextScene = "Cake_ExtraToppings"},
    {.id = Cake_ExtraToppings, .readiness = NextReadiness::NoRunningAction, .nextScene = "phase_7"},
    {.id = phase_7, .readiness = NextReadiness::NoRunningAction, .nextScene = "phase_8"},
    {.id = phase_8, .readiness = NextReadiness::NoRunningAction, .nextScene = ""},
};

namespace {
// These entries have no id beside them, so order is the only link to PhaseId. Too few strings
// would still compile and leave null pointers at the end.
constexpr const char* kClassNames[kPhaseCount] = {"CakeMaker_View",     "Phase_2_oven", "phase3_phase4", "Cake_Topping_View",
                                                  "Cake_ExtraToppings", "phase_7",      "phase_8"};

// An id outside the tables falls back to row 0, CakeMaker_View, which keeps each lookup in bounds
// but gives no sign of the wrong id. A negative value becomes a huge size_t and takes the same
// path.
size_t indexOf(PhaseId id) {
    const auto i = static_cast<size_t>(id);
    return i < static_cast<size_t>(kPhaseCount) ? i : 0;
}

float axisValue(ScaleAxis a, const DesignScale& ds) {
    switch (a) {
        case ScaleAxis::X: return ds.x;
        case ScaleAxis::Y: return ds.y;
        case ScaleAxis::Avg: return ds.avg;
    }
    // Reached only when the value matches none of the three enumerators.
    return ds.avg;
}
}  // namespace

engine::Vec2 resolveScale(const ScaleSpec& s, const DesignScale& ds, float btnScaleY) {
    const float y = s.ky * axisValue(s.y, ds) * (s.byBtnScaleY ? btnScaleY : 1.0f);
    return {s.kx * axisValue(s.x, ds), y};
}

// Reads the design scale at each call and keeps nothing, so a result stored by the caller does not
// follow a later change.
engine::Vec2 resolveScale(const ScaleSpec& s) { return resolveScale(s, designScale(), BtnScaleY); }

// The reference points into a static table and stays valid for the whole run.
const FrameLayout& frameLayout(PhaseId id) { return kFrameLayouts[indexOf(id)]; }
const FrameTexts& frameTexts(PhaseId id) { return kFrameTexts[indexOf(id)]; }
const NextRule& nextRule(PhaseId id) { return kNextRules[indexOf(id)]; }
const char* phaseClassName(PhaseId id) { return kClassNames[indexOf(id)]; }

}  // namespace cakeparty
