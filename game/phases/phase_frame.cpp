/*
 * Gives the phase scenes their common frame: background, header buttons, yes/no popup, voice,
 * input listeners and the ways out. init builds these in a fixed order around hooks that a scene
 * fills in. A touch is offered to the popup first, then to the header buttons and the scene in the
 * order the scene chooses, while the back key works the popup directly. Three things carry state
 * between these paths: isPopupOpen, the home button's tag, which tells what the popup is asking,
 * and waits run on the background, which serve as a lock.
 */
#include "game/phases/phase_frame.h"

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/app/multi_language.h"
#include "game/menus/main_screen.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"
#include "game/toolkit/transition_round_fade.h"

namespace cakeparty {
namespace {

/// One picture of the popup board, in the popup layer's design points, scale DSA.
struct PopupPicture {
    const char* name;
    const char* picture;
    float x, y;
};

// The order counts: Replay_Popup hands the finished sprites to its members by row number.
constexpr PopupPicture kPopupPictures[] = {
    {"popupShade", "PopUp_Bg.png", 384, 512},
    {"popupPanel", "replay_popup.png", 384, 512},
    {"yesButton", "replay_btn.png", 302, 403},
    {"noButton", "replay_btn.png", 475, 403},
};
constexpr engine::Vec2 kPopupLabelAt{389, 555};
/// Where an answer's caption sits inside its button, unscaled local points.
constexpr engine::Vec2 kCaptionAt{74, 35};

constexpr float kEntrySeconds = 1.0f;
constexpr float kPopupMoveSeconds = 0.5f;
constexpr float kPanelEntrySoundSeconds = 0.42f;
constexpr float kPanelExitSoundSeconds = 0.39f;
constexpr float kButtonPulseSeconds = 0.3f;
constexpr float kAnswerPulseSeconds = 0.2f;
constexpr float kLockAfterOpen = 1.0f;
constexpr float kLockAfterClose = 0.5f;
constexpr float kHeaderTallOffset = 5.6f;
// Together with the layer's 0.8 this leaves the background at 1.3 x 0.8 = 1.04 of its picture
// height, while the rest of the layer is squeezed.
constexpr float kTallBackgroundScaleY = 1.3f;
constexpr float kTallLayerScaleY = 0.8f;
constexpr float kTallShift = 100;
constexpr float kRoundFadeSeconds = 1.5f;
/// From the next tap with a saved picture to the scene change.
constexpr float kLeaveDelay = 0.6f;

// A missing node is never busy and, in hits, never under the finger, so absent buttons need no
// test of their own.
bool busy(const engine::Node* n) { return n && n->getNumberOfRunningActions() > 0; }

bool hits(const engine::Node* n, engine::Vec2 p) { return n && n->getBoundingBox().containsPoint(p); }

// Puts a break between the three lines even when one is empty, whereas localisedLines adds no
// break while its text is still empty.
std::string joinLines(const char* const keys[3]) {
    std::string text;
    for (int i = 0; i < 3; ++i) {
        if (i) text += "\n";
        text += MultiLanguageString(keys[i]);
    }
    return text;
}

engine::LabelPtr makeCaption(const std::string& text) {
    return engine::Label::createWithSystemFont(text, kPopupFont, kPopupFontSize, {}, engine::TextHAlignment::LEFT,
                                               engine::TextVAlignment::TOP);
}

/// The members of a spawn, leaving out a sound that could not be made.
engine::ActionPtr spawnOf(std::shared_ptr<SoundAction> sound, engine::FiniteActionPtr move) {
    std::vector<engine::FiniteActionPtr> members;
    if (sound) members.push_back(std::move(sound));
    members.push_back(std::move(move));
    return engine::Spawn::create(std::move(members));
}

}  // namespace

PhaseFrame::PhaseFrame(PhaseId id) : id_(id) {}

PhaseFrame::~PhaseFrame() {
    // The listeners call back into this object; never leave them behind it.
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    if (keyListenerRef_ && keyListenerRef_->isRegistered()) events->removeEventListener(keyListenerRef_);
    if (touchListenerRef_ && touchListenerRef_->isRegistered()) events->removeEventListener(touchListenerRef_);
}

engine::Vec2 PhaseFrame::designPoint(float x, float y, bool tallOffset) {
    const auto ds = designScale();
    // The tall offset is in screen points and is not scaled: an I5_Width of 10 would raise the
    // point by 56.
    return {x * ds.x, y * ds.y + (tallOffset ? kHeaderTallOffset * static_cast<float>(I5_Width) : 0.0f)};
}

// buildScene runs once the background and the header exist, and a failure there stops init before
// the key and touch listeners are registered. The tall-screen step comes last because it moves and
// squeezes the layer with everything in it.
bool PhaseFrame::init() {
    beforeBackground();
    createBackground();
    createHeaderButtons();
    if (!buildScene()) return false;
    scheduleEntry();
    createKeyListener();
    createTouchListener();
    Replay_Popup();
    applyTallScreen();
    return true;
}

// --- Creation steps --------------------------------------------------------

void PhaseFrame::createBackground() {
    const auto win = engine::Director::getInstance()->getWinSize();
    const auto ds = designScale();
    const auto file = backgroundFile();
    // Without a picture the sprite is still made, because the background also serves as the lock
    // for the back key.
    auto sprite = file.empty() ? engine::Sprite::create() : engine::Sprite::create(file);
    sprite->setPosition(0.5f * win.width, 0.5f * win.height);
    sprite->setScale(ds.x, ds.y);
    sprite->setName("background");
    addChild(sprite, 0);
    background = sprite.get();
}

engine::Sprite* PhaseFrame::makeHeaderButton(const char* picture, const char* name, const ButtonRow& row) {
    // A layout may leave a button out. Its member is then null, which hits, busy and runPulse
    // accept.
    if (!row.present) return nullptr;
    auto sprite = engine::Sprite::create(picture);
    sprite->setPosition(designPoint(row.x, row.y, row.tallOffset));
    const auto scale = resolveScale(row.scale);
    sprite->setScale(scale.x, scale.y);
    sprite->setName(name);
    addChild(sprite, row.z);
    return sprite.get();
}

void PhaseFrame::createHeaderButtons() {
    const auto& l = layout();
    nextButton = makeHeaderButton("common_next.png", "nextButton", l.next);
    // Just one of the two tests holds, so the reset button is made once, either before or after
    // home.
    if (l.resetCreatedFirst) resetButton = makeHeaderButton("replay.png", "resetButton", l.reset);
    homeButton = makeHeaderButton("MS_home.png", "homeButton", l.home);
    if (!l.resetCreatedFirst) resetButton = makeHeaderButton("replay.png", "resetButton", l.reset);
}

void PhaseFrame::scheduleEntry() {
    scheduleOnce([this](float) { Start_Vocal(); }, kEntrySeconds, "Start_Vocal");
    // This fires 1 s later and so undoes the DisableKeyBack at the end of createKeyListener: the
    // back key is dead for the first second.
    scheduleOnce([this](float) { EnableKeyBack(); }, kEntrySeconds, "EnableKeyBack");
}

void PhaseFrame::createKeyListener() {
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    if (keyListenerRef_) events->removeEventListener(keyListenerRef_);
    keyListenerRef_ = engine::EventListenerKeyboard::create();
    keyListenerRef_->onKeyReleased = [this](int keyCode) { onKeyReleased(keyCode); };
    events->addEventListenerWithSceneGraphPriority(keyListenerRef_, this);
    keyListener = keyListenerRef_.get();
    DisableKeyBack();
}

void PhaseFrame::createTouchListener() {
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    if (touchListenerRef_) events->removeEventListener(touchListenerRef_);
    touchListenerRef_ = engine::EventListenerTouchOneByOne::create();
    touchListenerRef_->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t->getLocation()); };
    touchListenerRef_->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchMoved(t->getLocation()); };
    touchListenerRef_->onTouchEnded = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t->getLocation()); };
    events->addEventListenerWithSceneGraphPriority(touchListenerRef_, this);
    touchListener = touchListenerRef_.get();
    events->setEnabled(true);
}

void PhaseFrame::applyTallScreen() {
    if (layout().group != FrameGroup::A || !isIphone5 || !background) return;
    // The layer goes down by 100 design points. The background goes up by as many inside the
    // layer, which is squeezed to 0.8, so it regains 80 of them on the stage.
    const float shift = kTallShift * designScale().y;
    background->setScaleY(kTallBackgroundScaleY);
    setScaleY(kTallLayerScaleY);
    setPositionY(getPositionY() - shift);
    background->setPositionY(background->getPositionY() + shift);
}

// --- Popup -------------------------------------------------------------------

void PhaseFrame::Replay_Popup() {
    if (popupLayer) return;  // built once per scene
    const auto ds = designScale();
    auto layer = engine::Layer::create();
    layer->setName("popupLayer");
    if (layout().popupScaledByBtnScaleY) layer->setScaleY(BtnScaleY);
    addChild(layer, layout().popupZ);
    // The popup exists from the start, parked kPopupParkRise higher; opening and closing only
    // slide it.
    layer->setPositionY(layer->getPositionY() + kPopupParkRise * ds.y);
    popupLayer = layer.get();

    engine::Sprite* made[std::size(kPopupPictures)] = {};
    for (size_t i = 0; i < std::size(kPopupPictures); ++i) {
        const auto& row = kPopupPictures[i];
        auto sprite = engine::Sprite::create(row.picture);
        sprite->setPosition(designPoint(row.x, row.y));
        sprite->setScale(ds.avg);
        sprite->setName(row.name);
        layer->addChild(sprite);
        made[i] = sprite.get();
    }
    popupShade = made[0];
    popupPanel = made[1];
    yesButton = made[2];
    noButton = made[3];

    auto label = makeCaption(texts().popupText ? std::string(texts().popupText) : HomeText());
    label->setPosition(designPoint(kPopupLabelAt.x, kPopupLabelAt.y));
    label->setScale(ds.avg);
    label->setName("popupLabel");
    layer->addChild(label);
    popupLabel = label.get();

    auto caption = [&](engine::Sprite* button, const char* text, const char* name) {
        auto l = makeCaption(text);
        l->setTextColor({0, 0, 0, 255});
        l->setPosition(kCaptionAt);
        l->setScale(ds.avg);
        l->setName(name);
        button->addChild(l);
        return l.get();
    };
    yesLabel = caption(yesButton, kYesCaption, "yesLabel");
    noLabel = caption(noButton, kNoCaption, "noLabel");
}

float PhaseFrame::popupOpenY() const { return layout().popupOpenI5 * static_cast<float>(I5_Width); }

void PhaseFrame::popupEntry() {
    if (!popupLayer) return;
    // Set before the slide starts, so the popup catches touches from the first moment and nothing
    // under it reacts while it moves in.
    isPopupOpen = true;
    slideIn(popupLayer, popupOpenY());
}

// This only moves the layer; the callers clear isPopupOpen themselves.
void PhaseFrame::popupExit() { slideOut(popupLayer); }

void PhaseFrame::slideIn(engine::Node* layer, float openY) {
    if (!layer) return;
    const engine::Vec2 to{layer->getPositionX(), openY};
    layer->runAction(spawnOf(SoundAction::create("Panel Entry.mp3", kPanelEntrySoundSeconds, false),
                             engine::MoveTo::create(kPopupMoveSeconds, to)));
}

void PhaseFrame::slideOut(engine::Node* layer) {
    if (!layer) return;
    // The goal is counted from where the layer is now, so it gets its full rise when it closes
    // from rest. slideIn aims at a fixed height, so a difference does not build up over several
    // openings.
    const engine::Vec2 to{layer->getPositionX(), layer->getPositionY() + kPopupParkRise * designScale().y};
    layer->runAction(spawnOf(SoundAction::create("Panel Exit.mp3", kPanelExitSoundSeconds, false),
                             engine::EaseBackOut::create(engine::MoveTo::create(kPopupMoveSeconds, to))));
}

engine::LabelPtr PhaseFrame::popupCaption(const std::string& text) { return makeCaption(text); }

std::string PhaseFrame::localisedLines(std::initializer_list<const char*> keys) {
    std::string text;
    for (const char* k : keys) {
        if (!text.empty()) text += "\n";
        text += MultiLanguageString(k);
    }
    return text;
}

std::string PhaseFrame::HomeText() { return joinLines(kHomeTextKeys); }

std::string PhaseFrame::ResetText() const {
    const auto& keys = texts().resetKeys;
    // One missing key gives an empty text, since joinLines reads all three.
    if (!keys[0] || !keys[1] || !keys[2]) return {};
    return joinLines(keys);
}

// --- Switches and voice ---------------------------------------------------------

void PhaseFrame::EnableKeyBack() {
    if (keyListener) keyListener->setEnabled(true);
}
void PhaseFrame::DisableKeyBack() {
    if (keyListener) keyListener->setEnabled(false);
}
void PhaseFrame::EnableTouch() {
    if (touchListener) touchListener->setEnabled(true);
}
void PhaseFrame::DisableTouch() {
    if (touchListener) touchListener->setEnabled(false);
}

void PhaseFrame::Start_Vocal() {
    const auto& t = texts();
    const char* file = t.vocal;
    switch (t.vocalRule) {
        case VocalRule::Always: break;
        case VocalRule::OncePerGame:
            // The flag lives outside the scene, so after the first voice under this rule later
            // scenes with the same rule stay silent.
            if (ISplayvocal) return;
            ISplayvocal = true;
            break;
        case VocalRule::WhenDoorOpen:
            if (!is_door_open) return;
            break;
        case VocalRule::ByPartyPhase:
            if (isPhase9Open) file = t.partyVocal;
            break;
    }
    if (file && *file) vocalId = playEffect(file);
}

// --- Input -----------------------------------------------------------------------

void PhaseFrame::onKeyReleased(int keyCode) {
    if (keyCode != engine::KeyCode::kBack) return;
    // The lock lasts 1 s after this key opens the popup and 0.5 s after it closes it. The slide
    // takes 0.5 s, so a repeated press cannot turn the layer round midway.
    if (busy(background) || !backKeyAllowed()) return;
    if (isPopupOpen) {
        if (background) background->runAction(engine::DelayTime::create(kLockAfterClose));
        isPopupOpen = false;
        // Closing by the back key counts as the answer no, so it leaves the same tag.
        if (hasResetButton() && homeButton) homeButton->setTag(kTagAnsweredNo);
        popupExit();
    } else if (closeScenePopup()) {
    } else {
        // With a reset button the popup serves two questions, so both the tag and the text have to
        // be set for this one.
        if (hasResetButton()) {
            if (homeButton) homeButton->setTag(kTagAskedHome);
            if (popupLabel) popupLabel->setString(HomeText());
        }
        popupEntry();
        if (background) background->runAction(engine::DelayTime::create(kLockAfterOpen));
    }
}

bool PhaseFrame::onTouchBegan(engine::Vec2 world) {
    // The first taker ends the search. The result is true in every case, so move and end events
    // follow even when the popup or nobody took the touch; scenes have to guard those by their own
    // state, as the oven does with tinHeld.
    if (touchBeforePopup(world)) return true;
    if (handlePopupTouch(world)) return true;
    if (headerButtonsFirst()) {
        if (!handleHeaderButtons(world)) sceneTouchBegan(world);
    } else if (!sceneTouchBegan(world)) {
        handleHeaderButtons(world);
    }
    return true;
}

void PhaseFrame::onTouchMoved(engine::Vec2 world) { sceneTouchMoved(world); }

void PhaseFrame::onTouchEnded(engine::Vec2 world) { sceneTouchEnded(world); }

bool PhaseFrame::handlePopupTouch(engine::Vec2 world) {
    if (!isPopupOpen || !popupLayer) return false;
    const auto p = popupLayer->convertToNodeSpace(world);
    const auto& l = layout();
    // An answer counts only once the layer has stopped sliding and the button's last pulse is
    // over.
    if (hits(yesButton, p) && !busy(yesButton) && !busy(popupLayer)) {
        // Running actions and sounds are stopped before the pulse and the tap sound begin, or the
        // tap sound would be cut off as well.
        stopAllActions();
        engine::audio().stopAllEffects();
        runPulse(yesButton, l.yesPulse, kAnswerPulseSeconds);
        TapSound();
        isPopupOpen = false;
        popupExit();
        // Without a reset button the only question is about going home. With one the tag decides:
        // kTagAskedHome leaves, any other value resets.
        if (!hasResetButton() || (homeButton && homeButton->getTag() == kTagAskedHome)) {
            leaveForHome();
        } else {
            resetPhase();
        }
    } else if (hits(noButton, p) && !busy(noButton) && !busy(popupLayer)) {
        runPulse(noButton, l.noPulse, kAnswerPulseSeconds);
        TapSound();
        // The tag has to be taken back here because pressReset sets none: home, no, reset, yes
        // would otherwise end in leaving for home.
        if (hasResetButton() && homeButton) homeButton->setTag(kTagAnsweredNo);
        isPopupOpen = false;
        popupExit();
    }
    // The touch that answered (or missed while the popup shows) goes no further, so
    // one tap never answers and picks up what lies under the answer as well.
    return true;
}

bool PhaseFrame::handleHeaderButtons(engine::Vec2 world) {
    const auto p = convertToNodeSpace(world);
    if (hits(nextButton, p) && headerButtonAllowed(HeaderButton::Next) && isNextReady()) {
        leaveByNext();
        return true;
    }
    auto tryHome = [&] {
        if (!hits(homeButton, p) || busy(homeButton) || !headerButtonAllowed(HeaderButton::Home)) return false;
        pressHome();
        return true;
    };
    auto tryReset = [&] {
        if (!hits(resetButton, p) || busy(resetBusyMarker()) || !headerButtonAllowed(HeaderButton::Reset)) return false;
        pressReset();
        return true;
    };
    // The || stops at the first button that takes the tap, so where the two overlap only one is
    // pressed, in the order the layout gives.
    if (layout().resetTestedFirst) return tryReset() || tryHome();
    return tryHome() || tryReset();
}

void PhaseFrame::pressHome() {
    TapSound();
    // The pulse also keeps the home button busy for 0.6 s, which turns away a quick second tap.
    runPulse(homeButton, layout().homePulse, kButtonPulseSeconds);
    if (hasResetButton()) {
        if (homeButton) homeButton->setTag(kTagAskedHome);
        if (popupLabel) popupLabel->setString(HomeText());
    }
    popupEntry();
}

void PhaseFrame::pressReset() {
    TapSound();
    if (layout().resetPulses) runPulse(resetButton, layout().resetPulse, kButtonPulseSeconds);
    if (popupLabel) popupLabel->setString(ResetText());
    popupEntry();
}

void PhaseFrame::runPulse(engine::Node* button, const PulseRow& pulse, float seconds) {
    if (!button) return;
    const auto pressed = resolveScale(pulse.pressed);
    const auto rest = resolveScale(pulse.rest);
    // The end scales are absolute, so the button comes back to its rest size whatever scale it had
    // when it was tapped.
    button->runAction(engine::Sequence::create(engine::ScaleTo::create(seconds, pressed.x, pressed.y),
                                               engine::ScaleTo::create(seconds, rest.x, rest.y)));
}

// --- Default scene answers ------------------------------------------------------------

const engine::Node* PhaseFrame::resetBusyMarker() const { return resetButton; }

bool PhaseFrame::isNextReady() const {
    if (!nextButton) return false;
    switch (next().readiness) {
        // Under this rule a button that pulses with one repeating action is ready; the press from
        // runPulse adds a second action and so refuses another tap.
        case NextReadiness::OneRunningAction: return nextButton->getNumberOfRunningActions() == 1;
        case NextReadiness::ScaleAtLeastOne: return nextButton->getScale() >= 1.0f;
        case NextReadiness::NoRunningAction: return nextButton->getNumberOfRunningActions() == 0;
    }
    return false;
}

void PhaseFrame::leaveByNext() {
    // The next scene is made first: when there is none, nothing has been stopped or switched off
    // and the present scene goes on.
    auto following = createNextScene();
    if (!following) return;
    if (next().stopAllFirst) {
        stopAllActions();
        engine::audio().stopAllEffects();
    }
    // Both inputs go off before the scene change, so a second tap or key cannot start another one.
    DisableKeyBack();
    DisableTouch();
    TapSound();
    runPulse(nextButton, layout().nextPulse, kButtonPulseSeconds);
    engine::Director::getInstance()->replaceScene(following);
}

void PhaseFrame::resetPhase() {
    // Without a new scene the phase stays as it is. A scene can also restart in place, as the
    // frosting phase does by bringing its shape chooser back.
    if (auto again = createResetScene()) engine::Director::getInstance()->replaceScene(again);
}

void PhaseFrame::leaveForHome() { replaceByRoundFade(MainScreen::createScene()); }

void PhaseFrame::replaceByRoundFade(const engine::ScenePtr& next) {
    if (!next) return;
    auto fade = TransitionRoundFade::create(kRoundFadeSeconds, next);
    // When the fade cannot be made, the scene still changes, only without it.
    engine::Director::getInstance()->replaceScene(fade ? engine::ScenePtr(fade) : next);
}

void PhaseFrame::leaveAfterCapture(const std::function<void()>& capture, std::function<void()> replace) {
    DisableKeyBack();
    DisableTouch();
    TapSound();
    runPulse(nextButton, layout().nextPulse, kButtonPulseSeconds);
    // The capture is done within the tap, while replace waits 0.6 s, the length of the two 0.3 s
    // halves of the pulse. So replace can count on the capture having run.
    if (capture) capture();
    scheduleOnce([replace = std::move(replace)](float) {
        if (replace) replace();
    }, kLeaveDelay, "Scene_Replace");
}

}  // namespace cakeparty
