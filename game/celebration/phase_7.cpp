/*
 * Runs one scene through two stages, candle planting and then the party, and routes input to the
 * current one. HidePanel polls from init until which_phase_part is 4, then sets isPhase9Open and
 * starts the loading sequence that ends in after_loading. Touches, header buttons and the back key
 * test that flag, so one gesture drags candles before the switch and moves the lighter after it.
 * Actions running on the background act as the candle stage's input lock.
 */
#include "game/celebration/phase_7.h"

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"

using namespace engine;

namespace {
constexpr float kLoadingSeconds = 0.5f;
constexpr float kEntrySeconds = 1.0f;

// A null node counts as idle, so party nodes can be asked about before they are built.
bool busy(const Node* n) { return n && n->getNumberOfRunningActions() > 0; }
}  // namespace

phase_7::phase_7() : PhaseFrame(cakeparty::PhaseId::phase_7) {}

ScenePtr phase_7::createScene() { return cakeparty::makeScene<phase_7>(); }

ScenePtr phase_7::createResetScene() { return createScene(); }

bool phase_7::init() {
    // A new party starts without the fireworks of an earlier one.
    var_global_store.fill(0);
    var_global_store_main.fill(0);
    createBackground();
    createHeaderButtons();
    // Failing here returns before any timer is scheduled.
    if (!buildScene()) return false;
    engine::audio().preloadEffect(kBirthdaySong);
    scheduleOnce([this](float) { Start_Vocal(); }, kEntrySeconds, "Start_Vocal");
    schedule([this](float) { HidePanel(); }, "HidePanel");
    createKeyListener();
    scheduleOnce([this](float) { EnableKeyBack(); }, kEntrySeconds, "EnableKeyBack");
    Replay_Popup();
    create_loading();
    createTouchListener();
    applyTallScreen();
    return true;
}

void phase_7::Start_Vocal() {
    PhaseFrame::Start_Vocal();
    voiceId = vocalId;
}

bool phase_7::buildScene() {
    buildCandlePhase();
    return cakePicture && candlePanel.nextArrow && candlePanel.prevArrow;
}

void phase_7::HidePanel() {
    if (which_phase_part != 4) return;
    unschedule("HidePanel");  // the return is seen once
    EnableKeyBack();
    roomReturnPending = true;
    if (loadingLayer) {
        if (isIphone5) loadingLayer->setPositionY(2.6f * float(I5_Width));
        // The zero-second scalings show and hide the layer at once; after_loading runs last, about
        // 0.5 s after the start.
        loadingLayer->runAction(Sequence::create(ScaleTo::create(0, 1), DelayTime::create(kLoadingSeconds),
                                                 ScaleTo::create(0, 0), CallFunc::create([this] { after_loading(); })));
    }
    if (homeButton) homeButton->setScale(0);
    is_door_open = false;
    isPhase9Open = true;
    hideCandlePanel();
}

// --- Input routing ------------------------------------------------------------------------

bool phase_7::headerButtonAllowed(cakeparty::HeaderButton) const {
    return !busy(background) && !isPhase9Open;
}

bool phase_7::backKeyAllowed() const {
    // Set by HidePanel, this refuses the key even though EnableKeyBack was called just before.
    if (roomReturnPending) return false;
    if (isPhase9Open && (busy(shareButton) || is_door_open)) return false;
    return true;
}

bool phase_7::sceneTouchBegan(Vec2 world) {
    const Vec2 p = convertToNodeSpace(world);
    if (!isPhase9Open) {
        // The background carries the input locks; a locked touch reaches nothing at all.
        if (busy(background)) return true;
        return candleTouchBegan(p);
    }
    // The lighter gets first claim on a party touch, except while the photo popup is open.
    if (!photoPopupOpen && lighterTouchBegan(p)) return true;
    return partyTouchBegan(p);
}

void phase_7::sceneTouchMoved(Vec2 world) {
    const Vec2 p = convertToNodeSpace(world);
    if (!isPhase9Open) {
        // Only the lowest flagged category follows the finger.
        for (int c = 1; c <= kCategories; ++c)
            if (draggingCandle[c]) {
                dragCandle(c, p);
                break;
            }
        return;
    }
    if (lighterState == 1) moveLighter(p);
}

void phase_7::sceneTouchEnded(Vec2 world) {
    if (!isPhase9Open) {
        // Unlike the move handler this does not stop at the first match, so no category stays
        // flagged without its drop being handled.
        for (int c = 1; c <= kCategories; ++c)
            if (draggingCandle[c]) dropCandle(c);
        return;
    }
    putLighterBack();
}
