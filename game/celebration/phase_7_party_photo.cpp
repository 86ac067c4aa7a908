// The party's four buttons: camera (a photo to the gallery and a popup saying how it went), share,
// home, and room, which asks first and then offers three doors; Next puts the chosen room
// behind the unchanged decoration.
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "game/app/demo_class.h"
#include "game/app/globals.h"
#include "game/app/phrases.h"
#include "game/celebration/phase_7.h"
#include "game/toolkit/cake_photo.h"
#include "game/toolkit/door_choice.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designAt;
using cakeparty::designScale;
using cakeparty::PhaseFrame;

namespace {

// Photo and share write to separate files, so neither overwrites the other's picture.
constexpr const char* kPhotoFile = "Phase9_Image_Save.png";
constexpr const char* kShareFile = "Image_Save.png";
constexpr const char* kOkCaption = "متابعة";
constexpr Vec2 kCaptionAt{74, 35};
constexpr int kPhotoPopupZ = 150;
constexpr float kPopupPark = 2500;
// The layers stack as dimmer 119, doors 120, Next 121, with the photo popup at 150 above them all.
constexpr int kDoorLayerZ = 120;
constexpr int kDimmerZ = 119;
constexpr int kNextOverDoorsZ = 121;
constexpr float kDoorsLeave = 5000;

bool busy(const Node* n) { return n && n->getNumberOfRunningActions() > 0; }
bool hits(const Node* n, Vec2 p) { return n && n->getBoundingBox().containsPoint(p); }

// Grows (or shrinks) to `factor` over `seconds` and back to its rest size.
void bounce(Node* n, float factor, float seconds) {
    if (!n) return;
    // The scale returns to the design average whatever it was before, so this suits only nodes
    // that rest at that scale. With an average of 2 and factor 0.9 it goes to 1.8 and back to 2.
    const float avg = designScale().avg;
    n->runAction(Sequence::create(ScaleTo::create(seconds, factor * avg), ScaleTo::create(seconds, avg)));
}

Sprite* addSprite(Node* parent, const char* file, const std::string& name, Vec2 at, int z = 0) {
    auto s = Sprite::create(file);
    s->setName(name);
    s->setPosition(at);
    s->setScale(designScale().avg);
    parent->addChild(s, z);
    return s.get();
}

}  // namespace

// --- Touches -------------------------------------------------------------------------------

bool phase_7::partyTouchBegan(Vec2 p) {
    // While the background is moving the tap is swallowed: true is returned but nothing reacts.
    if (busy(background)) return true;
    if (photoPopupOpen) {
        // While the photo message shows, its OK is the one thing that answers.
        if (photoPopupLayer && photoOkButton && !busy(photoOkButton) && !busy(photoPopupLayer) &&
            hits(photoOkButton, photoPopupLayer->convertToNodeSpace(convertToWorldSpace(p))))
            closePhotoPopup(true);
        // Taps beside the OK stop here, so they cannot bite the cake or press a button under the
        // popup.
        return true;
    }
    // The same tap goes to both handlers; eatTouch makes its own checks for doors and popups.
    partyButtonTouch(p);
    eatTouch(p);
    return true;
}

void phase_7::partyButtonTouch(Vec2 p) {
    const bool free = !is_door_open && !isPopupOpen;
    const bool shootingFree = !busy(cameraButton) && !busy(shareButton);
    if (hits(cameraButton, p) && free && shootingFree) {
        bounce(cameraButton, 0.9f, 0.2f);
        TapSound();
        // Open from now on (nothing else answers), but in sight only once the save has told
        // whether it worked: the popup never says "saved" about a picture that is not.
        photoPopupOpen = true;
        Take_Photo();
    } else if (hits(shareButton, p) && free && shootingFree) {
        bounce(shareButton, 0.9f, 0.2f);
        TapSound();
        // The save empties the texture cache first; a failed save shares nothing stale.
        savePartyPicture(kShareFile, [](bool saved) {
            if (saved) demoClass::Open_Share_Sheet();
        });
    } else if (hits(roomButton, p) && free && shootingFree && !busy(roomButton)) {
        bounce(roomButton, 0.9f, 0.2f);
        TapSound();
        // Whatever a closed question left behind, a yes now means the room.
        if (partyHomeButton) partyHomeButton->setTag(kTagRoomAsked);
        if (homeButton) homeButton->setTag(cakeparty::kTagAnsweredNo);
        if (popupLabel) popupLabel->setString(localisedLines(kRoomQuestionKeys));
        popupEntry();
    } else if (hits(partyHomeButton, p) && free && !busy(partyHomeButton)) {
        TapSound();
        bounce(partyHomeButton, 1.1f, 0.3f);
        partyHomeButton->setTag(kTagPartyHomeAsked);
        if (popupLabel) popupLabel->setString(HomeText());
        popupEntry();
    } else if (is_door_open) {
        doorTouch(p);
    }
}

void phase_7::doorTouch(Vec2 p) {
    // Full opacity is the sign that a door has been chosen: chooseDoor sets 255 and roomChosen
    // sets 0, so Next cannot be pressed in between.
    if (nextButton && hits(nextButton, p) && nextButton->getOpacity() == 255 && !busy(nextButton) && !isPopupOpen) {
        roomChosen();
        return;
    }
    if (!roomDoors.layer || busy(roomButton) || busy(shareButton) || busy(cameraButton) || busy(roomDoors.layer) ||
        busy(roomDoors.shade))
        return;
    // Zero means no door was hit. The doors may be tapped again to change the choice until Next is
    // pressed.
    if (const int n = cakeparty::roomDoorAt(roomDoors, convertToWorldSpace(p))) chooseDoor(n);
}

// --- Photo and share ---------------------------------------------------------------------

void phase_7::savePartyPicture(const std::string& file, std::function<void(bool saved)> then) {
    // The picture shows the party, not the buttons around it.
    Sprite* buttons[] = {cameraButton, partyHomeButton, shareButton, roomButton};
    // Remembers each button's own state, so one that was already hidden does not appear after the
    // photo.
    bool shown[std::size(buttons)] = {};
    for (size_t i = 0; i < std::size(buttons); ++i)
        if (buttons[i]) {
            shown[i] = buttons[i]->isVisible();
            buttons[i]->setVisible(false);
        }
    cakeparty::Capture_Cake_Photo({this}, file, false, std::move(then));
    // The buttons come back as soon as the capture call returns, without waiting for `then`.
    for (size_t i = 0; i < std::size(buttons); ++i)
        if (buttons[i]) buttons[i]->setVisible(shown[i]);
}

void phase_7::Take_Photo() {
    cakeparty::playEffect("Camera Click.mp3");
    photoSavePending = true;
    std::weak_ptr<Node> self = weak_from_this();
    savePartyPicture(kPhotoFile, [self](bool saved) {
        // Saved means in the gallery: the picture written here, then copied there.
        saved = saved && demoClass::saveToGallry(cakeparty::cakePhotoPath(kPhotoFile));
        if (auto party = std::static_pointer_cast<phase_7>(self.lock())) party->showPhotoOutcome(saved);
    });
}

void phase_7::showPhotoOutcome(bool saved) {
    photoSavePending = false;
    if (photoMessage) photoMessage->setString(localisedLines(saved ? kPhotoSavedKeys : kPhotoNotSavedKeys));
    if (photoPopupOpen) slideIn(photoPopupLayer, 2.6f * float(I5_Width));
}

void phase_7::photo_Popup() {
    if (photoPopupLayer) return;
    const auto ds = designScale();
    auto layer = Layer::create();
    layer->setName("photoPopupLayer");
    addChild(layer, kPhotoPopupZ);
    layer->setPositionY(layer->getPositionY() + kPopupPark * ds.y);
    photoPopupLayer = layer.get();
    addSprite(layer.get(), "PopUp_Bg.png", "photoPopupBackdrop", designAt({384, 512}));
    addSprite(layer.get(), "replay_popup.png", "photoPopupFrame", designAt({384, 512}));
    photoOkButton = addSprite(layer.get(), "replay_btn.png", "photoOkButton", {302 * ds.x + 85, 403 * ds.y});
    auto ok = popupCaption(kOkCaption);
    ok->setTextColor({0, 0, 0, 255});
    ok->setPosition(kCaptionAt);
    ok->setScale(ds.avg);
    ok->setName("photoOkLabel");
    photoOkButton->addChild(ok);
    auto message = popupCaption(localisedLines(kPhotoSavedKeys));
    message->setPosition(designAt({389, 555}));
    message->setScale(ds.avg);
    message->setName("photoMessage");
    photoMessage = message.get();
    layer->addChild(message);
}

// `tapped` is true for a press on the OK, which then bounces; closeScenePopup passes false.
// Clearing photoPopupOpen lets the party's own touches through again at once.
void phase_7::closePhotoPopup(bool tapped) {
    if (tapped) bounce(photoOkButton, 0.9f, 0.2f);
    TapSound();
    photoPopupOpen = false;
    slideOut(photoPopupLayer);
}

bool phase_7::closeScenePopup() {
    if (!photoPopupOpen) return false;
    // Until the save has answered the popup is not in sight yet; the back key waits for it.
    if (!photoSavePending) closePhotoPopup(false);
    return true;
}

// --- Home and room ---------------------------------------------------------------------

void phase_7::resetPhase() {
    // A yes has three outcomes: before the party the base class resets the phase, after the home
    // question the scene is left, and otherwise the room doors open.
    if (!isPhase9Open) {
        PhaseFrame::resetPhase();
        return;
    }
    if (partyHomeButton && partyHomeButton->getTag() == kTagPartyHomeAsked) {
        leaveForHome();
        return;
    }
    // Routes taps to doorTouch and blocks the party buttons until roomChosen clears it.
    is_door_open = true;
    Change_RoomFunc();
    // The yes stopped the layer's actions and every sound, the girls' cycle with them;
    // they go on cheering in the new room.
    clapSoundStarted = false;
    // Each call restarts one girl's own cycle, and girl 1 brings back the clapping sound because
    // its flag was cleared first.
    for (int g = 1; g <= kGirls; ++g) Clap_Animation(g);
}

void phase_7::Change_RoomFunc() {
    // A second room change builds the choice afresh; the first one's nodes go.
    if (roomDoors.layer) roomDoors.layer->removeFromParent();
    if (roomDoors.shade) roomDoors.shade->removeFromParent();
    roomDoors = cakeparty::buildDoorChoice(
        this, {.layerZ = kDoorLayerZ, .shadeZ = kDimmerZ, .restY = 3.6f * float(I5_Width)});
}

void phase_7::chooseDoor(int n) {
    // The current voice id goes in and the new one replaces it, ready for the next choice.
    voiceId = cakeparty::chooseRoomDoor(roomDoors, n, voiceId);
    if (nextButton && partyHomeButton) {
        // A bounce still running would overwrite the scale set below. Next then takes the home
        // button's place, above the doors.
        nextButton->stopAllActions();
        nextButton->setOpacity(255);
        nextButton->setScale(designScale().avg);
        nextButton->setPosition(partyHomeButton->getPosition());
        nextButton->setLocalZOrder(kNextOverDoorsZ);
    }
}

void phase_7::roomChosen() {
    TapSound();
    bounce(nextButton, 1.1f, 0.3f);
    // Makes Next invisible and, through the opacity test in doorTouch, dead until another door is
    // chosen.
    nextButton->setOpacity(0);
    nextButton->setScale(0);
    // Only the texture changes, so the decoration nodes stay as they are; whichBg 3 loads
    // "p8_BV_bg3.png".
    if (background) background->setTexture("p8_BV_bg" + std::to_string(whichBg) + ".png");
    // The doors take 0.5 s to leave, so the shade outlasts them. Both nodes stay in the scene
    // until the next Change_RoomFunc removes them.
    if (roomDoors.shade) roomDoors.shade->runAction(Sequence::create(DelayTime::create(1), Hide::create()));
    is_door_open = false;
    if (roomDoors.layer)
        roomDoors.layer->runAction(EaseBackIn::create(MoveBy::create(0.5f, {0, kDoorsLeave * designScale().y})));
}
