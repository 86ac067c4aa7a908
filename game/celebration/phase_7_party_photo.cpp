// The party's four buttons: camera (a photo to the gallery and a popup saying so), share,
// home, and room, which asks first and then offers three doors; Next puts the chosen room
// behind the unchanged decoration.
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
#include "game/celebration/phase_7.h"
#include "game/toolkit/cake_photo.h"
#include "game/toolkit/sound.h"
#include "game/toolkit/sound_action.h"

using namespace engine;
using cakeparty::designScale;
using cakeparty::PhaseFrame;

namespace {

constexpr const char* kPhotoFile = "Phase9_Image_Save.png";
constexpr const char* kShareFile = "Image_Save.png";
constexpr const char* kOkCaption = "متابعة";
constexpr Vec2 kCaptionAt{74, 35};
constexpr int kPhotoPopupZ = 150;
constexpr float kPopupPark = 2500;
constexpr int kDoorLayerZ = 120;
constexpr int kDimmerZ = 119;
constexpr int kNextOverDoorsZ = 121;
constexpr float kDoorLayerPark = 3000;
constexpr float kDoorDrop = 2000;
constexpr float kDoorsLeave = 5000;

struct DoorRow {
    Vec2 at;         ///< bottom centre of both pictures
    Vec2 sparkles;   ///< where the door-open particles burst
    float growAfter; ///< seconds before the doors grow to full height
    const char* voice;
};
constexpr DoorRow kDoors[] = {
    {{162, 361}, {160, 463}, 0.5f, "Good Job.mp3"},
    {{391, 362}, {384, 487}, 0.7f, "Awesome.mp3"},
    {{618, 360}, {614, 480}, 0.9f, "Brilliant.mp3"},
};

Vec2 designAt(Vec2 v) { return PhaseFrame::designPoint(v.x, v.y); }
bool busy(const Node* n) { return n && n->getNumberOfRunningActions() > 0; }
bool hits(const Node* n, Vec2 p) { return n && n->getBoundingBox().containsPoint(p); }

// Grows (or shrinks) to `factor` over `seconds` and back to its rest size.
void bounce(Node* n, float factor, float seconds) {
    if (!n) return;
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
    if (busy(background)) return true;
    if (photoPopupOpen) {
        // While the photo message shows, its OK is the one thing that answers.
        if (photoPopupLayer && photoOkButton && !busy(photoOkButton) && !busy(photoPopupLayer) &&
            hits(photoOkButton, photoPopupLayer->convertToNodeSpace(convertToWorldSpace(p))))
            closePhotoPopup(true);
        return true;
    }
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
        photoPopupOpen = true;
        slideIn(photoPopupLayer, 2.6f * float(I5_Width));
        Take_Photo();
    } else if (hits(shareButton, p) && free && shootingFree) {
        bounce(shareButton, 0.9f, 0.2f);
        TapSound();
        // The save empties the texture cache first; a failed save shares nothing stale.
        if (savePartyPicture(kShareFile)) demoClass::Open_Share_Sheet();
    } else if (hits(roomButton, p) && free && shootingFree && !busy(roomButton)) {
        bounce(roomButton, 0.9f, 0.2f);
        TapSound();
        // Whatever a closed question left behind, a yes now means the room.
        if (partyHomeButton) partyHomeButton->setTag(kTagRoomAsked);
        if (homeButton) homeButton->setTag(cakeparty::kTagAnsweredNo);
        if (popupLabel) popupLabel->setString(localisedLines({"Do you want to", "change the room?"}));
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
    if (nextButton && hits(nextButton, p) && nextButton->getOpacity() == 255 && !busy(nextButton) && !isPopupOpen) {
        roomChosen();
        return;
    }
    if (!doorLayer || busy(roomButton) || busy(shareButton) || busy(cameraButton) || busy(doorLayer) ||
        busy(doorDimmer))
        return;
    const Vec2 inDoors = doorLayer->convertToNodeSpace(convertToWorldSpace(p));
    for (int i = 1; i <= 3; ++i)
        if (closedDoors[i] && closedDoors[i]->getOpacity() == 255 && hits(closedDoors[i], inDoors)) {
            chooseDoor(i);
            return;
        }
}

// --- Photo and share ---------------------------------------------------------------------

bool phase_7::savePartyPicture(const std::string& file) {
    // The picture shows the party, not the buttons around it.
    Sprite* buttons[] = {cameraButton, partyHomeButton, shareButton, roomButton};
    bool shown[std::size(buttons)] = {};
    for (size_t i = 0; i < std::size(buttons); ++i)
        if (buttons[i]) {
            shown[i] = buttons[i]->isVisible();
            buttons[i]->setVisible(false);
        }
    const bool saved = cakeparty::Capture_Cake_Photo({this}, file, false);
    for (size_t i = 0; i < std::size(buttons); ++i)
        if (buttons[i]) buttons[i]->setVisible(shown[i]);
    return saved;
}

void phase_7::Take_Photo() {
    cakeparty::playEffect("Camera Click.mp3");
    if (savePartyPicture(kPhotoFile)) demoClass::saveToGallry(cakeparty::cakePhotoPath(kPhotoFile));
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
    auto message = popupCaption(localisedLines({"Your image has ", "been saved to ", "your Camera Roll!"}));
    message->setPosition(designAt({389, 555}));
    message->setScale(ds.avg);
    message->setName("photoMessage");
    layer->addChild(message);
}

void phase_7::closePhotoPopup(bool tapped) {
    if (tapped) bounce(photoOkButton, 0.9f, 0.2f);
    TapSound();
    photoPopupOpen = false;
    slideOut(photoPopupLayer);
}

bool phase_7::closeScenePopup() {
    if (!photoPopupOpen) return false;
    closePhotoPopup(false);
    return true;
}

// --- Home and room ---------------------------------------------------------------------

void phase_7::resetPhase() {
    if (!isPhase9Open) {
        PhaseFrame::resetPhase();
        return;
    }
    if (partyHomeButton && partyHomeButton->getTag() == kTagPartyHomeAsked) {
        leaveForHome();
        return;
    }
    is_door_open = true;
    Change_RoomFunc();
    // The yes stopped the layer's actions and every sound, the girls' cycle with them;
    // they go on cheering in the new room.
    clapSoundStarted = false;
    for (int g = 1; g <= kGirls; ++g) Clap_Animation(g);
}

void phase_7::Change_RoomFunc() {
    // A second room change builds the choice afresh; the first one's nodes go.
    if (doorLayer) doorLayer->removeFromParent();
    if (doorDimmer) doorDimmer->removeFromParent();
    closedDoors = {};
    openDoors = {};
    const auto win = Director::getInstance()->getWinSize();
    const auto ds = designScale();

    auto dim = Sprite::create("PopUp_Bg.png");
    dim->setName("doorDimmer");
    dim->setPosition({0.5f * win.width, 0.5f * win.height});
    dim->setScale(ds.x, ds.y);
    addChild(dim, kDimmerZ);
    doorDimmer = dim.get();

    auto layer = Layer::create();
    layer->setName("doorLayer");
    const float openY = 3.6f * float(I5_Width);
    layer->setPositionY(openY + kDoorLayerPark * ds.y);
    addChild(layer, kDoorLayerZ);
    doorLayer = layer.get();
    // Back at once, then a pause while the doors come down: no choice meanwhile.
    layer->runAction(Sequence::create(Place::create({layer->getPositionX(), openY}), DelayTime::create(2.5f)));

    auto wall = Sprite::create("common_wall.png");
    wall->setName("doorWall");
    wall->setPosition({0.5f * win.width, kDoorLayerPark * ds.y});
    wall->setScale(ds.x, ds.y);
    layer->addChild(wall);
    wall->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(1, {0.5f * win.width, 0.5f * win.height})));
    if (auto knock = SoundAction::create("Panel Entry.mp3", 0.43f, true))
        wall->runAction(Sequence::create(DelayTime::create(0.4f), knock));

    for (int i = 1; i <= 3; ++i) {
        const DoorRow& row = kDoors[i - 1];
        const Vec2 place = designAt(row.at);
        auto door = [&](const std::string& file, const std::string& name) {
            auto d = Sprite::create(file);
            d->setName(name);
            d->setAnchorPoint({0.5f, 0});
            d->setPosition({place.x, place.y + kDoorDrop * ds.y});
            d->setScale(ds.x, 0);
            layer->addChild(d);
            d->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(1, place)));
            d->runAction(Sequence::create(DelayTime::create(row.growAfter), ScaleTo::create(1.5f, ds.x, ds.y)));
            return d.get();
        };
        openDoors[i] = door("door_" + std::to_string(i) + ".png", "openDoor" + std::to_string(i));
        openDoors[i]->runAction(Sequence::create(DelayTime::create(0.1f * float(i)), ScaleTo::create(0.8f, ds.x, ds.y)));
        closedDoors[i] = door("door_outside_" + std::to_string(i) + ".png", "closedDoor" + std::to_string(i));
    }
}

void phase_7::chooseDoor(int i) {
    const DoorRow& row = kDoors[i - 1];
    whichBg = i;
    closedDoors[i]->setOpacity(254);
    if (doorDimmer) doorDimmer->runAction(DelayTime::create(1));
    for (Sprite* d : closedDoors)
        if (d) d->setVisible(true);
    closedDoors[i]->setVisible(false);
    auto sparkles = ParticleSystem::create("dooropen.plist");
    sparkles->setName("doorOpen");
    sparkles->setPosition(designAt(row.sparkles));
    doorLayer->addChild(sparkles, 10000);
    if (nextButton && partyHomeButton) {
        nextButton->stopAllActions();
        nextButton->setOpacity(255);
        nextButton->setScale(designScale().avg);
        nextButton->setPosition(partyHomeButton->getPosition());
        nextButton->setLocalZOrder(kNextOverDoorsZ);
    }
    for (int j = 1; j <= 3; ++j)
        if (j != i && closedDoors[j]) closedDoors[j]->setOpacity(255);
    audio().stopEffect(voiceId);
    voiceId = cakeparty::playEffect(row.voice);
    cakeparty::playEffect("Door Select.mp3");
}

void phase_7::roomChosen() {
    TapSound();
    bounce(nextButton, 1.1f, 0.3f);
    nextButton->setOpacity(0);
    nextButton->setScale(0);
    if (background) background->setTexture("p8_BV_bg" + std::to_string(whichBg) + ".png");
    if (doorDimmer) doorDimmer->runAction(Sequence::create(DelayTime::create(1), Hide::create()));
    is_door_open = false;
    if (doorLayer)
        doorLayer->runAction(EaseBackIn::create(MoveBy::create(0.5f, {0, kDoorsLeave * designScale().y})));
}
