// What the seven phase scenes differ in, as data: header buttons and popup geometry,
// popup texts and entry voices, and when the next button may be used. The shared
// frame (phase_frame.h) reads one row per scene; the scenes add only their own nodes.
#pragma once

#include "engine/core/geometry.h"
#include "game/app/globals.h"

namespace cakeparty {

/// The seven phase scenes, in play order; each row of every table carries its own id.
enum class PhaseId { CakeMaker_View, Phase_2_oven, phase3_phase4, Cake_Topping_View, Cake_ExtraToppings, phase_7, phase_8 };
inline constexpr int kPhaseCount = 7;

/// Group A scenes shift their popup for tall screens and squeeze their layer; group B
/// scenes squeeze their buttons and popup by BtnScaleY instead.
enum class FrameGroup { A, B };

/// One factor of the design scale.
enum class ScaleAxis { X, Y, Avg };

/// A scale written in design terms: (kx × axis x, ky × axis y), and the y also
/// times BtnScaleY when `byBtnScaleY`. kx = ky = 0 is scale 0 (hidden until revealed).
struct ScaleSpec {
    float kx = 1, ky = 1;
    ScaleAxis x = ScaleAxis::X, y = ScaleAxis::Y;
    bool byBtnScaleY = false;
};

inline constexpr ScaleSpec kScaleZero{.kx = 0, .ky = 0};
inline constexpr ScaleSpec kScaleDS{};
inline constexpr ScaleSpec kScaleDSA{.x = ScaleAxis::Avg, .y = ScaleAxis::Avg};
/// (DesignScaleX, DesignScaleY × BtnScaleY): the group B button scale.
inline constexpr ScaleSpec kScaleB{.byBtnScaleY = true};

/// The scale rule as (sx, sy) for these design factors and this BtnScaleY.
engine::Vec2 resolveScale(const ScaleSpec& s, const DesignScale& ds, float btnScaleY);
/// The scale rule as (sx, sy) for the current window and globals.
engine::Vec2 resolveScale(const ScaleSpec& s);

/// One header button as created.
struct ButtonRow {
    bool present = true;
    float x = 0, y = 0;      ///< design points
    bool tallOffset = false;  ///< + 5.6 × I5_Width window pixels on y
    ScaleSpec scale{};        ///< scale at creation
    int z = 0;
};

/// Scales of one button press: grows (or shrinks) to `pressed` over 0.3 s (answers 0.2 s),
/// then back to `rest`.
struct PulseRow {
    ScaleSpec pressed{};
    ScaleSpec rest{};
};

/// Table T1 and the button pulses: header buttons and popup geometry of one scene.
struct FrameLayout {
    PhaseId id{};
    FrameGroup group = FrameGroup::A;
    ButtonRow next{}, home{}, reset{};
    /// phase_7 creates its reset button before its home button.
    bool resetCreatedFirst = false;
    /// phase_8 tests its reset button before its home button.
    bool resetTestedFirst = false;
    /// The header buttons are tested right after the popup, before the scene's targets.
    bool headerFirst = false;
    int popupZ = 0;
    /// Popup layer scale y = BtnScaleY (group B).
    bool popupScaledByBtnScaleY = false;
    /// Popup open y = this × I5_Width window pixels.
    float popupOpenI5 = 0;
    PulseRow nextPulse{}, homePulse{}, resetPulse{};
    PulseRow yesPulse{}, noPulse{};
    /// Pressing the reset button pulses it (phase3_phase4 does not).
    bool resetPulses = true;
};

/// How `Start_Vocal` decides what to play.
enum class VocalRule {
    Always,         ///< `vocal` every time
    OncePerGame,    ///< `vocal` unless ISplayvocal is set; sets it
    WhenDoorOpen,   ///< `vocal` only while is_door_open
    ByPartyPhase,   ///< `partyVocal` while isPhase9Open, else `vocal`
};

/// Table T2: texts and the entry voice of one scene.
struct FrameTexts {
    PhaseId id{};
    /// The question shown at creation; null: the home question.
    const char* popupText = nullptr;
    /// Keys of the three lines of the reset question; null when the scene has no reset.
    const char* resetKeys[3] = {nullptr, nullptr, nullptr};
    const char* vocal = "";
    const char* partyVocal = "";
    VocalRule vocalRule = VocalRule::Always;
};

/// When the next button may be used.
enum class NextReadiness {
    OneRunningAction,  ///< it runs exactly one action (its endless reveal pulse)
    ScaleAtLeastOne,   ///< its scale is at least 1.0 (the scene may add conditions)
    NoRunningAction,   ///< it runs no action (the scene adds its own conditions)
};

/// Table T3: next-button readiness and the scene that follows.
struct NextRule {
    PhaseId id{};
    NextReadiness readiness = NextReadiness::NoRunningAction;
    /// Class name of the following scene ("" where the scene decides).
    const char* nextScene = "";
    /// Stop the layer's actions and every effect before leaving (the batter scene).
    bool stopAllFirst = false;
};

/// The three lines of the home question.
inline constexpr const char* kHomeTextKeys[3] = {"Do you want to", "start over with a ", "      new food?"};
/// Captions of the two answers.
inline constexpr const char* kYesCaption = "نعم";
inline constexpr const char* kNoCaption = "لا";
/// Font of the question and the captions.
inline constexpr const char* kPopupFont = "Arial Rounded MT Bold";
inline constexpr float kPopupFontSize = 50;
/// Sizes of the start screen's welcome line and the party's loading line, in the same font.
inline constexpr float kWelcomeFontSize = 57;
inline constexpr float kLoadingFontSize = 60;

/// Home-button tags: the popup was opened for home / answered no.
inline constexpr int kTagAskedHome = 50;
inline constexpr int kTagAnsweredNo = 40;

/// How far the closed popup is parked above its resting place, in design points.
inline constexpr float kPopupParkRise = 2500;

extern const FrameLayout kFrameLayouts[kPhaseCount];
extern const FrameTexts kFrameTexts[kPhaseCount];
extern const NextRule kNextRules[kPhaseCount];

/// The rows of one scene.
const FrameLayout& frameLayout(PhaseId id);
const FrameTexts& frameTexts(PhaseId id);
const NextRule& nextRule(PhaseId id);
/// The scene's class name ("CakeMaker_View", ...).
const char* phaseClassName(PhaseId id);

}  // namespace cakeparty
