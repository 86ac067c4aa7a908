// The party scene. In its candle phase the cake stands on its stand and the child plants
// candles from a four-category panel; next pushes the room decoration on top of it (this
// scene stays alive, paused, underneath). When the decoration is finished the same scene
// shows a short loading screen and becomes the party: the decorated room, a big table with
// the cake, four girls and a lighter to light every candle.
//
// Files: phase_7.cpp (creation, input routing, back key), phase_7_layout.cpp (the node
// tables, the loading layer, the party layout), phase_7_candles.cpp (panel, picking,
// planting, next and the capture), phase_7_lighter.cpp (lighting the candles).
// The lights-off, gifts, eating, photo and share steps live in phase_7_party*.cpp with
// their members in the delimited block at the end of the class.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "game/phases/phase_frame.h"
#include "game/toolkit/door_choice.h"
#include "game/toolkit/item_panel.h"

namespace engine {
class Sprite;
class Layer;
class Label;
class ParticleSystem;
class SkeletonNode;
class RenderTexture;
}  // namespace engine

class phase_7 : public cakeparty::PhaseFrame {
public:
    static constexpr int kCategories = 4;
    static constexpr int kMaxItems = 26;   ///< the largest category
    static constexpr int kSlots = 26;
    static constexpr int kGirls = 4;

    phase_7();

    /// A new scene holding one party scene (empty when it cannot be built).
    static engine::ScenePtr createScene();

    const char* typeName() const override { return "phase_7"; }
    bool init() override;
    /// The entry voice by phase; its id is `voiceId`, which a candle voice cuts.
    void Start_Vocal() override;

    // --- Return from the room and loading (phase_7.cpp, phase_7_layout.cpp) --------------
    /// Every frame until which_phase_part is 4; then, once, starts the loading screen.
    void HidePanel();
    /// Builds the (hidden) loading layer.
    void create_loading();
    /// Builds the party phase after the loading screen.
    void after_loading();

    // --- Candles (phase_7_candles.cpp) ------------------------------------------------------
    /// Every icon of every category to scale 0, then the current category's page.
    void Change_Item() { candlePanel.Change_Item(); }
    /// Plants the picked candle of the current category in `lastSlot` (tag 5000 + k).
    void Create_Multiple_Sprite();
    /// Saves the cake with its candles (the first planted drawn last) as "Save_CakeImage.png".
    void Capture_Cake_Photo();
    void random_appreciation();
    void reset_vocal() { candleVoiceReady = true; }
    void reset_vocal_appreci() { appreciationReady = true; }
    void reset_sfx() { lighterSoundBusy = false; }
    /// Items in category c (1..4).
    static int itemCount(int c);
    /// The planted candle k (1-based), found by its tag; null when there is none.
    engine::Node* plantedCandle(int k) const;

    // --- Lighting (phase_7_lighter.cpp) -----------------------------------------------------
    /// Every candle burns: clears the table for the lights-off step, then light_off after 1 s.
    void allCandlesLit();
    /// The lights go out (phase_7_party*.cpp).
    void light_off();
    /// The song the lights-off step plays: decoded ahead from the scene's start, as decoding
    /// it when the lights go out takes a whole frame.
    static constexpr const char* kBirthdaySong = "Music_HBD.mp3";
    /// The particle file planted candle k bursts with when lit: "firework<i-1>.plist" for
    /// item i of the first family, "" for the others (they spark).
    static std::string fireworkFile(int k);

    // --- State (zero at creation unless given) ---------------------------------------------
    bool candleVoiceReady = true;
    bool appreciationReady = true;
    unsigned voiceId = 0;
    unsigned praiseId = 0;
    /// The candle panel: its `category` and `page` are the shown category and page, its
    /// `selected[c]` the candle last picked in category c.
    cakeparty::ItemPanel candlePanel;
    std::array<bool, kCategories + 1> draggingCandle{};
    int placedCandleCount = 0;
    int lastSlot = 0;
    int lighterState = 0;
    std::array<bool, kSlots + 1> candleLit{};
    bool lighterSoundBusy = false;
    bool crackleStarted = false;
    unsigned lighterSoundId = 0;
    bool roomReturnPending = false;

    /// Slot centres and panel cells, design points, indexed from 1.
    static engine::Vec2 slotPosition(int s);
    static engine::Vec2 itemPosition(int i);

    // --- Candle-phase nodes (non-owning) -------------------------------------------------------
    engine::Sprite* cakeShadow = nullptr;
    engine::Sprite* cakeStand = nullptr;
    engine::Sprite* cakePicture = nullptr;
    std::array<engine::Sprite*, kSlots + 1> slotMarkers{};
    engine::Sprite* panelBase = nullptr;
    std::array<engine::Sprite*, kCategories + 1> categoryButtons{};
    /// The candle that follows the finger, [category][item] from 1 (icons and planted
    /// templates are the panel's).
    std::array<std::array<engine::Sprite*, kMaxItems + 1>, kCategories + 1> draggedCandles{};

    // --- Loading layer -------------------------------------------------------------------------
    engine::Layer* loadingLayer = nullptr;
    engine::Sprite* loadingBackdrop = nullptr;
    engine::Sprite* loadingCharacter = nullptr;
    engine::Sprite* loadingLight = nullptr;
    engine::Label* loadingLabel = nullptr;

    // --- Party-phase nodes (made by after_loading) ---------------------------------------------
    engine::Sprite* decoratedRoom = nullptr;
    engine::Sprite* eatAgainButton = nullptr;
    std::array<engine::SkeletonNode*, kGirls + 1> girls{};
    engine::Sprite* bigTable = nullptr;
    engine::Sprite* lighter = nullptr;
    engine::Sprite* tipProbe = nullptr;
    engine::ParticleSystem* flame = nullptr;
    std::array<engine::Sprite*, kSlots + 1> fireworkSprites{};
    /// The firework particles of planted candle k (category 1 only).
    std::array<engine::ParticleSystem*, kSlots + 1> candleFireworks{};
    engine::Sprite* shareButton = nullptr;
    engine::Sprite* cameraButton = nullptr;
    engine::Sprite* partyHomeButton = nullptr;
    engine::Sprite* roomButton = nullptr;

    // ======== Lights off, gifts, eating, photo and share (phase_7_party*.cpp) ========
    // Lights off and gifts (phase_7_party_lights.cpp).
    /// A moment of the scene: `run` is called `at` seconds after the cue table starts.
    struct PartyCue {
        float at;
        void (phase_7::*run)();
    };
    /// Runs every row of `cues`, `after` seconds later, on the scene layer (so leaving the
    /// scene cancels them).
    void runCues(std::span<const PartyCue> cues, float after = 0);
    /// The moments after finish_light, for tests and benches.
    static std::span<const PartyCue> finishLightCues();
    /// Seconds after finish_light when eating opens: 4, or once the last of `candles` has
    /// flown off the cake if that is later.
    static float eatingOpensAt(int candles);
    /// 7 s after light_off: the song ends, the gift box brings a gift, the candles fly off.
    void finish_light();
    /// Stops every effect, then girl 1's clapping loops again.
    void end_sfx_candal();
    void reset_var_cake_cut() { eatEnabled = true; }
    void reset_eat_vocal() { eatVoiceBusy = false; }
    void fireworksAway();
    void giftPopsOut();
    void magicIntoBox();
    void giftOnTable();
    void placeDotsForEating();

    // The girls (phase_7_party_girls.cpp).
    /// Girl g's clap cycle, first called after her "Idle" (Clap_Animation .. Clap_Animation3).
    void Clap_Animation(int g);
    /// Girl g's "Wow" after her claps; then she claps again (Random_Animation .. Random_Animation3).
    void Random_Animation(int g);

    // Eating (phase_7_party_eating.cpp) and the party buttons (phase_7_party_photo.cpp).
    /// Party-phase touches other than the lighter; true when one took the touch.
    bool partyTouchBegan(engine::Vec2 p);
    /// Builds the photo-saved popup.
    void photo_Popup();
    /// Saves the party without its buttons as "Phase9_Image_Save.png" and hands it to the gallery;
    /// the photo popup comes in once the save has told how it went.
    void Take_Photo();
    /// Sets the photo popup's message to saved or not saved and brings the popup in.
    void showPhotoOutcome(bool saved);
    /// Builds the door choice of a room change.
    void Change_RoomFunc();

    /// Party home button tags: home asked (a yes goes home) and room asked.
    static constexpr int kTagPartyHomeAsked = 60;
    static constexpr int kTagRoomAsked = 30;

    bool eatEnabled = false;
    bool eatVoiceBusy = false;
    bool biteStarted = false;
    int eatenDotCount = 0;
    bool photoPopupOpen = false;
    bool photoSavePending = false;
    bool clapSoundStarted = false;
    int chosenGift = 0;
    unsigned birthdaySongId = 0;
    /// The 44 eat-check dots (from 1), the brush and the canvas the cake is eaten on;
    /// made with the candle phase, parked or behind the background until eating.
    std::array<engine::Sprite*, 45> eatDots{};
    engine::Sprite* eatBrush = nullptr;
    engine::RenderTexture* eatCanvas = nullptr;
    engine::Sprite* glowOverlay = nullptr;
    engine::Sprite* tapToEatBanner = nullptr;
    engine::Sprite* giftBox = nullptr;
    engine::Sprite* giftFront = nullptr;
    engine::Sprite* giftLid = nullptr;
    engine::ParticleSystem* giftMagic = nullptr;
    std::array<engine::Sprite*, 6> boxGifts{};    ///< from 1
    std::array<engine::Sprite*, 6> tableGifts{};  ///< from 1
    engine::Layer* photoPopupLayer = nullptr;
    engine::Sprite* photoOkButton = nullptr;
    engine::Label* photoMessage = nullptr;
    /// The door choice of the latest room change (empty before one).
    cakeparty::DoorChoiceNodes roomDoors;

protected:
    /// Yes in the party phase: home when the party home button asked, else the room change.
    void resetPhase() override;
    /// The back key closes the photo-saved popup.
    bool closeScenePopup() override;

private:
    void afterGesture(int g, float seconds, void (phase_7::*next)(int));
    void eatTouch(engine::Vec2 p);
    void bite(engine::Vec2 p);
    void eatDotTest(engine::Vec2 p);
    void eatAgain();
    void partyButtonTouch(engine::Vec2 p);
    void doorTouch(engine::Vec2 p);
    void chooseDoor(int i);
    void roomChosen();
    void closePhotoPopup(bool tapped);
    void savePartyPicture(const std::string& file, std::function<void(bool saved)> then);

public:
    // ======== end of lights off, gifts, eating, photo and share ========

protected:
    std::string backgroundFile() const override { return "p7_bg.png"; }
    bool buildScene() override;
    engine::ScenePtr createResetScene() override;
    bool headerButtonAllowed(cakeparty::HeaderButton b) const override;
    bool backKeyAllowed() const override;
    void leaveByNext() override;
    bool sceneTouchBegan(engine::Vec2 world) override;
    void sceneTouchMoved(engine::Vec2 world) override;
    void sceneTouchEnded(engine::Vec2 world) override;

private:
    // Layout (phase_7_layout.cpp).
    void buildCandlePhase();
    void buildPartyPhase();
    void hideCandlePanel();

    // Candle touches (phase_7_candles.cpp).
    bool candleTouchBegan(engine::Vec2 p);
    void chooseCategory(int c);
    void pickCandle(int c, int i);
    void dragCandle(int c, engine::Vec2 p);
    void dropCandle(int c);
    void showHeaderButtons(bool shown);
    void stopMarkers();

    // Lighter (phase_7_lighter.cpp).
    bool lighterTouchBegan(engine::Vec2 p);
    void moveLighter(engine::Vec2 p);
    void putLighterBack();
    void lightCandle(int k, engine::Vec2 wick);
    void showPartyButtons(bool shown);
};
