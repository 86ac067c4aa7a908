// The frame every phase scene shares: background, header buttons (next, home, reset),
// the confirmation popup that asks before going home or resetting, the back key,
// the touch and back-key switches and the entry voice. A scene derives from
// PhaseFrame, passes its PhaseId, builds its own nodes in buildScene() and answers
// the hooks below; every per-scene value comes from phase_values.h.
//
// Touch begin runs, in this order: touchBeforePopup(); the popup answers (while the
// popup is open nothing else reacts); then the header buttons and sceneTouchBegan()
// (header buttons first when headerButtonsFirst(), else after the scene's targets
// when those did not handle the touch). Every touch is claimed.
//
// Input locks: `background` running any action blocks the back key; a header button
// running its press pulse ignores taps; the popup answers are ignored while they or
// `popupLayer` move.
#pragma once

#include "game/app/scene_factory.h"

#include <initializer_list>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/event_listener.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "game/phases/phase_values.h"

namespace engine {
class Sprite;
class Label;
}  // namespace engine

namespace cakeparty {

/// Which header button a condition is asked about.
enum class HeaderButton { Next, Home, Reset };

class PhaseFrame : public engine::Layer {
public:
    explicit PhaseFrame(PhaseId id);
    ~PhaseFrame() override;

    /// Builds the scene in the frame's order: beforeBackground(), `background`, header
    /// buttons, buildScene(), Start_Vocal after 1 s, the back key (off, on after 1 s),
    /// the touch listener, Replay_Popup(), the tall-screen adjustment. False when
    /// buildScene() fails. Scenes with another order override it and call the steps.
    virtual bool init();

    /// The scene's class name; each concrete scene returns its own.
    const char* typeName() const override = 0;

    // --- Frame operations (the design's names) ----------------------------
    /// Builds the popup inside `popupLayer`, parked 2500 design points above its rest.
    void Replay_Popup();
    /// Plays the entry voice by the scene's rule; keeps its id in `vocalId`.
    virtual void Start_Vocal();
    void EnableKeyBack();
    void DisableKeyBack();
    void EnableTouch();
    void DisableTouch();
    /// The home question: three localised lines joined by line feeds.
    static std::string HomeText();
    /// The scene's reset question ("" for scenes without a reset).
    std::string ResetText() const;

    /// Popup comes in: `isPopupOpen` on, "Panel Entry.mp3" for 0.42 s and a 0.5 s move
    /// to the open y.
    void popupEntry();
    /// Popup leaves: "Panel Exit.mp3" for 0.39 s and a 0.5 s back-out move up by 2500
    /// design points. Does not touch `isPopupOpen`.
    void popupExit();
    /// The y `popupLayer` settles at when open, in the layer's parent space (px).
    float popupOpenY() const;
    /// Any popup layer coming in: a 0.5 s move to `openY` with "Panel Entry.mp3" for 0.42 s.
    static void slideIn(engine::Node* layer, float openY);
    /// Any popup layer leaving: up by 2500 design points over 0.5 s (back-out) with
    /// "Panel Exit.mp3" for 0.39 s.
    static void slideOut(engine::Node* layer);
    /// A label in the popup's font and size.
    static std::shared_ptr<engine::Label> popupCaption(const std::string& text);
    /// The localised lines of `keys`, joined by line feeds.
    static std::string localisedLines(std::initializer_list<const char*> keys);

    // --- Input entry points (bound to the listeners) ------------------------
    /// Key release: the back key opens the home question or answers no.
    void onKeyReleased(int keyCode);
    /// Touch begin in world points; always true (the touch is claimed).
    bool onTouchBegan(engine::Vec2 world);
    void onTouchMoved(engine::Vec2 world);
    void onTouchEnded(engine::Vec2 world);

    // --- Values ---------------------------------------------------------------
    PhaseId phaseId() const { return id_; }
    const FrameLayout& layout() const { return frameLayout(id_); }
    const FrameTexts& texts() const { return frameTexts(id_); }
    const NextRule& next() const { return nextRule(id_); }
    /// The scene has a reset button (and so uses the home-button tags 50 and 40).
    bool hasResetButton() const { return layout().reset.present; }
    /// A design point in window pixels: (x × DesignScaleX, y × DesignScaleY), plus
    /// 5.6 × I5_Width on y when `tallOffset`.
    static engine::Vec2 designPoint(float x, float y, bool tallOffset = false);

    // --- Frame members (non-owning pointers into the tree) --------------------
    engine::Sprite* background = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* resetButton = nullptr;  ///< null in CakeMaker_View and Phase_2_oven
    engine::EventListenerKeyboard* keyListener = nullptr;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::Layer* popupLayer = nullptr;
    engine::Sprite* popupShade = nullptr;
    engine::Sprite* popupPanel = nullptr;
    engine::Sprite* yesButton = nullptr;
    engine::Sprite* noButton = nullptr;
    engine::Label* popupLabel = nullptr;
    engine::Label* yesLabel = nullptr;
    engine::Label* noLabel = nullptr;
    /// True from the moment the popup starts to come in until it starts to leave.
    bool isPopupOpen = false;
    /// Id of the entry voice (0 before it played).
    unsigned vocalId = 0;

protected:
    // --- Hooks a scene answers ------------------------------------------------
    /// Nodes made before `background` (a completion-particle or hint layer).
    virtual void beforeBackground() {}
    /// Adds an `L::create()` layer at `z` for beforeBackground(); null when it cannot be made.
    template <class L>
    L* addOwnLayer(int z, const char* name = "") {
        auto layer = L::create();
        if (!layer) return nullptr;
        layer->setName(name);
        addChild(layer, z);
        return layer.get();
    }
    /// The background picture ("" gives an empty sprite).
    virtual std::string backgroundFile() const { return {}; }
    /// The scene's own nodes; false fails the scene's creation.
    virtual bool buildScene() { return true; }
    /// Whether the next button may be used now; default: the scene's NextReadiness.
    virtual bool isNextReady() const;
    /// A new instance of the following scene (null: the next button does nothing).
    virtual engine::ScenePtr createNextScene() { return nullptr; }
    /// The next button was accepted: listeners off, tap sound, pulse, replace at once
    /// by createNextScene(). Scenes that capture a picture or wait override it.
    virtual void leaveByNext();
    /// Yes to the reset question; default: replace by createResetScene() at once.
    virtual void resetPhase();
    /// A fresh instance of this scene for the default reset (null: nothing happens).
    virtual engine::ScenePtr createResetScene() { return nullptr; }
    /// Yes to the home question; default: a new main screen through a 1.5 s round fade.
    virtual void leaveForHome();
    /// Replaces the running scene by `next` through the game's 1.5 s round fade (at once when
    /// the transition cannot be made; nothing when `next` is null).
    static void replaceByRoundFade(const engine::ScenePtr& next);
    /// Leaving with a saved picture: listeners off, tap sound, next-button pulse, `capture`
    /// at once, and 0.6 s later `replace` (the scene's Scene_Replace).
    void leaveAfterCapture(const std::function<void()>& capture, std::function<void()> replace);
    /// Extra conditions for a header button (default: none).
    virtual bool headerButtonAllowed(HeaderButton) const { return true; }
    /// The node whose running actions make the reset button ignore taps (default: the button).
    virtual const engine::Node* resetBusyMarker() const;
    /// Extra conditions for the back key (default: none).
    virtual bool backKeyAllowed() const { return true; }
    /// The back key with the frame's popup closed: true when it closed a popup of the
    /// scene's own instead of asking about home (default: none).
    virtual bool closeScenePopup() { return false; }
    /// The header buttons are tested before the scene's targets (default: the table).
    virtual bool headerButtonsFirst() const { return layout().headerFirst; }
    /// Targets tested before the popup answers (the icing choice); true ends the touch.
    virtual bool touchBeforePopup(engine::Vec2 world) { return false; }
    /// The scene's own targets on touch begin; true when one took the touch.
    virtual bool sceneTouchBegan(engine::Vec2 world) { return false; }
    /// Touch move and end of the scene (the frame has no part of its own).
    virtual void sceneTouchMoved(engine::Vec2 world) {}
    virtual void sceneTouchEnded(engine::Vec2 world) {}

    // --- Creation steps, for scenes that override init() ------------------------
    /// `background` at the window centre, scale DS, z 0.
    void createBackground();
    /// The header buttons of table T1 in the scene's creation order.
    void createHeaderButtons();
    /// Start_Vocal and EnableKeyBack once after 1 s.
    void scheduleEntry();
    /// `keyListener`, switched off at once.
    void createKeyListener();
    /// `touchListener`, on; also makes sure event dispatch is on.
    void createTouchListener();
    /// Group A, tall screen: background scale y 1.3, layer scale y 0.8, layer down and
    /// background up by 100 design points.
    void applyTallScreen();

    // --- Pieces of the touch handling, for scenes that route touches themselves ----
    /// The popup answers; true when the touch ends here (the popup is or was open).
    bool handlePopupTouch(engine::Vec2 world);
    /// The header buttons in the scene's order; true when one took the touch.
    bool handleHeaderButtons(engine::Vec2 world);
    /// Home pressed: tap sound, pulse, tag 50 and home question (scenes with reset), popup in.
    void pressHome();
    /// Reset pressed: tap sound, pulse (where the scene does), reset question, popup in.
    void pressReset();
    /// Runs a press pulse on a button: `pressed` over `seconds`, then `rest` over `seconds`.
    static void runPulse(engine::Node* button, const PulseRow& pulse, float seconds);

private:
    engine::Sprite* makeHeaderButton(const char* picture, const char* name, const ButtonRow& row);

    PhaseId id_;
    std::shared_ptr<engine::EventListenerKeyboard> keyListenerRef_;
    std::shared_ptr<engine::EventListenerTouchOneByOne> touchListenerRef_;
};


}  // namespace cakeparty
