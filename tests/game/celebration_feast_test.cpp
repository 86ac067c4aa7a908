// The party after the candles burn: the lights-off and gift timeline, eating with its dots
// and eat again, the photo, the room change through the doors, and home.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/io/atomic_file.h"
#include "engine/fx/particles/particle_system.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/platform/java_bridge.h"
#include "engine/platform/native_callbacks.h"
#include "game/app/demo_class.h"
#include "engine/render/image.h"
#include "engine/render/label.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "game/app/scene_factory.h"
#include "game/celebration/party_eating.h"
#include "game/celebration/phase_7.h"
#include "tests/game/celebration_fixture.h"

namespace cakeparty {
namespace {
using namespace engine;

// Brings a running party layer to its party phase, then drives it with taps and 1/60 s steps of a
// virtual clock, so the waits in seconds are exact frame counts. The fixture hands over a scene
// with a cake picture to eat and no candles; a test plants some if it needs them. From there the
// tests either burn the candles and wait through the lights-off timeline, or tap the buttons at
// once. Results are read from the layer's own fields, the recorded audio calls and a few globals
// such as whichBg.
class FeastTest : public celebrationtest::PartyTest {
protected:
    void SetUp() override {
        // An ASSERT inside a called function returns from that function alone, so without this
        // wrapper a failed base set-up would run on into toTheParty with a null `party`.
        ASSERT_NO_FATAL_FAILURE(PartyTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(toTheParty());
    }
    /// From the candle phase of `party` to its party, with a cake to eat.
    void toTheParty() {
        // party_ has to be set before the picture is replaced, and taken again from `party`
        // whenever a test starts another scene.
        party_ = party;
        // The cake the earlier scenes saved: an opaque 300 x 200 picture.
        party_->cakePicture->setTexture(Texture::fromRGBA(300, 200, std::vector<uint8_t>(300 * 200 * 4, 200)));
        // Takes one frame and then 1.2 s; the two asserts after it stop the test here if the party
        // did not open, rather than at a null pointer later.
        returnFromRoom();
        ASSERT_TRUE(isPhase9Open);
        ASSERT_NE(party_->cameraButton, nullptr);
    }

    /// Candles standing on the cake, as the candle phase plants them (tags 5001, ...).
    void plantCandles(int n) {
        // Candle k stands at x = 200 + 15k, so 3 candles span 215 to 245 and 26 reach 590. Its
        // z-order is k too, which puts later candles in front.
        for (int k = 1; k <= n; ++k) {
            auto c = Sprite::create("ph7_down_Item1_inCake_1.png");
            c->setTag(5000 + k);
            c->setPosition({float(200 + 15 * k), 500});
            party_->addChild(c, k);
        }
        // These candles were added directly instead of by touch, so the count that planting would
        // have raised is set by hand.
        party_->placedCandleCount = n;
    }
    /// Every candle burns; on until eating has begun.
    void untilEating() {
        // The wait adds up the timeline: 1 s to lights off, 7 s to finish_light, 4 s to eating and
        // 0.2 s to spare. It holds for few or no candles; with 26 the last one is still leaving at
        // that point and eating starts later.
        party_->allCandlesLit();
        advance(1 + 7 + 4 + 0.2f);
        ASSERT_TRUE(party_->eatEnabled);
    }
    // Hides the two-argument world() of the base fixture inside this class. Going through the
    // layer's transform keeps taps right when the layer is squeezed, as in the tall-frame case.
    Vec2 world(Vec2 layerPoint) const { return party_->convertToWorldSpace(layerPoint); }
    // Counts eaten dots and dots not yet placed alike, since both stand exactly at kParkedAt.
    // eatDots is indexed from 1.
    int dotsAway() const {
        int n = 0;
        for (int i = 1; i <= kEatDotCount; ++i) n += party_->eatDots[i]->getPosition() == kParkedAt;
        return n;
    }

    // Not owned: the scene holds the layer, so this pointer must not be used once another scene
    // has replaced it.
    phase_7* party_ = nullptr;
};

// Records when things first happen over 12 s and compares the times with a table, so one run
// checks the whole order and a failure names the step that slipped.
TEST_F(FeastTest, LightsOffAndGiftsFollowTheirTimeline) {
    plantCandles(3);
    party_->allCandlesLit();
    advance(1);  // the lights go out
    ASSERT_NE(party_->glowOverlay, nullptr);
    // Read while the song is playing, so that the later stop can be matched to this very effect
    // and not to another one being stopped.
    const unsigned song = party_->birthdaySongId;
    EXPECT_GT(played("Music_HBD.mp3"), 0);
    EXPECT_EQ(callsOf(AudioCall::Kind::MusicPause).size(), 1u);
    // When each thing is first seen, in seconds after light_off.
    std::map<std::string, float> seen;
    // Keeps the first sighting only: a condition that goes false and comes true again does not
    // move the recorded time.
    auto see = [&](const std::string& what, bool now, float t) {
        if (now && !seen.count(what)) seen[what] = t;
    };
    Node* candle3 = party_->getChildByTag(5003);
    const float candle3Y = candle3->getPositionY();
    // A cursor into the growing list of audio calls, so a call is looked at once. Calls made
    // before the loop are read in the first frame and would count as t = 1/60.
    size_t calls = 0;
    for (int f = 1; f <= frames(12); ++f) {
        step();
        const float t = float(f) / 60;
        const auto& all = audio().calls();
        for (; calls < all.size(); ++calls) {
            const auto& c = all[calls];
            see("song stops", c.kind == AudioCall::Kind::EffectStop && c.id == song, t);
            see("music resumes", c.kind == AudioCall::Kind::MusicResume, t);
            see("effects stop", c.kind == AudioCall::Kind::EffectsStopAll, t);
            see("time to eat", c.kind == AudioCall::Kind::Effect && c.file == "Time to eat the cake.mp3", t);
        }
        see("glow pulses", party_->glowOverlay->getOpacity() > 200, t);
        // The box does not exist at first; the conditions below test this before touching the box,
        // the gifts or the magic.
        const bool hasBox = party_->giftBox != nullptr;
        see("box on table", hasBox && party_->giftBox->getPositionX() > 90, t);
        // A box left of the screen counts as leaving only after it has been seen on the table, so
        // a start at negative x is not mistaken for the exit.
        see("box leaves", hasBox && party_->giftBox->getPositionX() < 0 && seen.count("box on table"), t);
        see("gift on table", hasBox && party_->tableGifts[party_->chosenGift]->getScaleX() > 0.99f, t);
        see("magic in box", hasBox && party_->giftMagic->getPositionX() < 1000, t);
        see("candle 3 flies", candle3->getPositionY() > candle3Y + 1, t);
        see("dots placed", party_->eatDots[1]->getPosition() != kParkedAt, t);
        see("eating", party_->eatEnabled, t);
        see("banner shown", party_->tapToEatBanner && party_->tapToEatBanner->getScaleX() > 1.19f, t);
    }
    // Later times are written relative to this. Candle k leaves 1 + 0.3k s after it, so candle 3
    // goes at 1 + 0.9 = 1.9 s.
    const float f = 7;  // finish_light
    const std::vector<std::pair<std::string, float>> want = {
        {"glow pulses", 1.0f},          {"song stops", f},           {"music resumes", f},
        {"box on table", f + 1.0f},     {"effects stop", f + 0.8f},  {"candle 3 flies", f + 1.9f},
        {"magic in box", f + 2.0f},     {"gift on table", f + 2.1f}, {"box leaves", f + 2.1f},
        {"time to eat", f + 3.0f},      {"dots placed", f + 4.0f},   {"eating", f + 4.0f},
        {"banner shown", f + 4.2f},
    };
    for (const auto& [what, at] : want) {
        // Must come before seen[what] below, which would insert a zero for a missing entry and
        // report a wrong time instead of a missing event. The tolerance of 0.1 s is six frames.
        ASSERT_TRUE(seen.count(what)) << what << " never happened";
        EXPECT_NEAR(seen[what], at, 0.1f) << what;
    }
    EXPECT_EQ(party_->glowOverlay->getOpacity(), 0);
    EXPECT_TRUE(party_->touchListener->isEnabled());
    // After every effect is cut, girl 1's clapping loops again.
    const auto plays = callsOf(AudioCall::Kind::Effect);
    EXPECT_TRUE(std::any_of(plays.begin(), plays.end(), [](const AudioCall& c) {
        return c.file == "Girl1_Clap.mp3" && c.loop;
    }));
}

// With 26 candles the last one leaves 8.8 s after finish_light: eating waits until it has
// gone, while the buttons come back at 4 s as always.
TEST_F(FeastTest, NoDotAndNoBiteWhileACandleIsStillOnTheCake) {
    plantCandles(26);
    party_->allCandlesLit();
    advance(1 + 7);  // finish_light
    bool candlesGoneSeen = false;
    // The body advances f itself, because a tap uses up two frames and a plain step one. Counting
    // from finish_light, f stays equal to the frames really run.
    for (int f = 0; f <= frames(12) && !candlesGoneSeen;) {
        // A tap on the cake every quarter second or so (a tap takes two frames).
        if (f % 15 == 0) tap(centre(party_->cakePicture)), f += 2;
        else step(), f += 1;
        // A planted candle counts as still on the cake while it has a running action, whether it
        // is waiting for its turn or already flying.
        bool onCake = false;
        for (int k = 1; k <= 26; ++k) onCake |= party_->plantedCandle(k)->getNumberOfRunningActions() > 0;
        if (onCake) {
            ASSERT_EQ(dotsAway(), kEatDotCount) << "a dot placed at frame " << f;
            ASSERT_FALSE(party_->eatEnabled) << "frame " << f;
            ASSERT_FALSE(party_->biteStarted) << "frame " << f;
            ASSERT_EQ(party_->tapToEatBanner->getScaleX(), 0) << "frame " << f;
        } else {
            candlesGoneSeen = true;
            // The last candle's wait is 1 + 0.3 * 26 = 8.8 s and its flight 2 s, so it is gone at
            // 10.8 s, frame 648. The 0.05 s tolerance is three frames, enough for the two that a
            // tap skips.
            EXPECT_NEAR(float(f) / 60, 1 + 0.3f * 26 + 2, 0.05f);
        }
        // 4.1 s is frame 246, just after the buttons return at 4 s. The tap at frame 240 moves f
        // on to 242, so 246 is not jumped over.
        if (f == frames(4.1f) || f == frames(4.1f) + 1) {
            EXPECT_TRUE(party_->touchListener->isEnabled()) << "the buttons keep their timing";
        }
    }
    ASSERT_TRUE(candlesGoneSeen);
    // Allows the scene one more frame after the last candle's action has ended before eating must
    // be open.
    step();
    EXPECT_TRUE(party_->eatEnabled);
    EXPECT_LT(dotsAway(), kEatDotCount);
    tap(centre(party_->cakePicture));
    EXPECT_TRUE(party_->biteStarted);
}

// Folding repeats turns Clap, Clap, Cheer, Clap into three entries, so claps must fall on even
// indexes and other gestures on odd ones. Three entries at least prove that the cycle came round
// again.
TEST_F(FeastTest, EachGirlClapsThenCheersForEverAndGirlOneClapsAloud) {
    // What each girl shows on her gesture track, with repeats folded.
    std::vector<std::string> shown[phase_7::kGirls + 1];
    for (int f = 0; f < frames(40); ++f) {
        step();
        for (int g = 1; g <= phase_7::kGirls; ++g) {
            // The track may be empty or its entry may have no animation; both give an empty name,
            // which is skipped and does not break a run of repeats.
            const TrackEntry* e = party_->girls[g]->getCurrent(1);
            const std::string name = e && e->animation ? e->animation->name : "";
            if (!name.empty() && (shown[g].empty() || shown[g].back() != name)) shown[g].push_back(name);
        }
    }
    for (int g = 1; g <= phase_7::kGirls; ++g) {
        ASSERT_GE(shown[g].size(), 3u) << "girl " << g;
        for (size_t i = 0; i < shown[g].size(); ++i) {
            const bool clap = shown[g][i] == "Clap" || shown[g][i] == "Clap_EB";
            EXPECT_EQ(clap, i % 2 == 0) << "girl " << g << " gesture " << i << ": " << shown[g][i];
        }
    }
    const auto plays = callsOf(AudioCall::Kind::Effect);
    // Exactly one looped play in the whole recording: a cheer followed by a new clap must not
    // start a second loop on top of the first.
    EXPECT_EQ(std::count_if(plays.begin(), plays.end(),
                            [](const AudioCall& c) { return c.file == "Girl1_Clap.mp3" && c.loop; }),
              1);
}

TEST_F(FeastTest, OneTapTakesTheFourStackedDotsAndTapsBesideTheCakeStillCount) {
    untilEating();
    // The stacked dots sit at (233, 361); this tap's square meets them and no other dot.
    tap(world({160, 370}));
    // Both numbers are checked because the counter and the dots' positions are separate state that
    // has to agree.
    EXPECT_EQ(party_->eatenDotCount, 4);
    EXPECT_EQ(dotsAway(), 4);
    // A dot outside the cake picture is eaten by a tap that bites nothing.
    const Rect cake = party_->cakePicture->getBoundingBox();
    int outside = 0;
    for (int i = 5; i <= kEatDotCount && !outside; ++i) {
        const Vec2 p = kEatPoints[i - 1];
        // Asks for a clear 100 x 100 square around the dot, so a tap at its centre is at least 50
        // points off the cake picture. Dot i has its point at kEatPoints[i - 1].
        if (!cake.intersectsRect(Rect(p.x - 50, p.y - 50, 100, 100))) outside = i;
    }
    ASSERT_NE(outside, 0) << "every dot lies on the cake picture";
    // Taken just before the tap, since the earlier tap at the stacked dots may already have bitten
    // the cake.
    const long bites = played("Tap to eat.mp3");
    tap(world(kEatPoints[outside - 1]));
    EXPECT_EQ(played("Tap to eat.mp3"), bites);
    EXPECT_EQ(party_->eatDots[outside]->getPosition(), kParkedAt);
}

TEST_F(FeastTest, NoBiteWhileThePopupIsOpen) {
    untilEating();
    tap(centre(party_->roomButton));
    // Lets the popup come in, so the tap below meets it in place.
    advance(0.6f);
    ASSERT_TRUE(party_->isPopupOpen);
    tap(centre(party_->cakePicture));
    EXPECT_EQ(played("Tap to eat.mp3"), 0);
    EXPECT_FALSE(party_->biteStarted);
    EXPECT_TRUE(party_->cakePicture->isVisible());
}

TEST_F(FeastTest, EatingEveryDotBringsEatAgainAndASecondRoundBringsItAgain) {
    untilEating();
    for (int round = 1; round <= 2; ++round) {
        // Neighbouring dots can go with one tap, so some later taps find nothing left; the counter
        // must still come out the same in both rounds.
        for (const Vec2 p : kEatPoints) tap(world(p));
        // The finished counter stands one past the number of dots, which tells it apart from a
        // count that merely reached the last dot.
        EXPECT_EQ(party_->eatenDotCount, kEatDotCount + 1) << "round " << round;
        EXPECT_TRUE(party_->biteStarted);
        EXPECT_FALSE(party_->cakePicture->isVisible());
        advance(0.8f);
        EXPECT_NEAR(party_->eatAgainButton->getPositionY(), kEatAgainShown.y, 0.5f) << "round " << round;
        // The button's position is read at the moment of the tap, so the 0.8 s wait above has to
        // bring it to rest first.
        tap(centre(party_->eatAgainButton));
        EXPECT_EQ(party_->eatenDotCount, 0);
        EXPECT_FALSE(party_->biteStarted);
        EXPECT_TRUE(party_->cakePicture->isVisible());
        EXPECT_EQ(party_->eatAgainButton->getPositionY(), kEatAgainParked.y);
        advance(0.2f);
        // Image rows run down from the top: row 1024 - 300 = 724 lies about 300 points above the
        // bottom of a 1024-high canvas.
        EXPECT_EQ(dotsAway(), 0) << "the dots are back on the cake";
        // The canvas is clear: the restored picture shows alone.
        EXPECT_EQ(party_->eatCanvas->newImage().at(384, 1024 - 300).a, 0);
    }
}

TEST_F(FeastTest, EatAgainComesToRestClearOfEveryGirlsHead) {
    // The plain frame comes first because it uses the scene that SetUp started; the tall one needs
    // a new scene.
    for (const bool tall : {false, true}) {
        SCOPED_TRACE(tall ? "tall frame, layer squeezed" : "800 x 1216 frame");
        if (tall) {
            // Set before start(), so that the new layer is built with them; the scale assert below
            // confirms that the squeeze took effect. The fixture resets the globals around each
            // test, so they do not leak.
            isIphone5 = true;
            I5_Width = 44;
            BtnScaleY = 0.8f;
            party = start<phase_7>();
            ASSERT_NE(party, nullptr);
            advance(1.1f);
            ASSERT_NO_FATAL_FAILURE(toTheParty());
            ASSERT_FLOAT_EQ(party_->getScaleY(), 0.8f);
        }
        untilEating();
        for (const Vec2 p : kEatPoints) tap(world(p));
        advance(0.8f);
        ASSERT_NEAR(party_->eatAgainButton->getPositionY(), kEatAgainShown.y, 0.5f);
        const Rect button = party_->eatAgainButton->getBoundingBox();
        for (int g = 1; g <= 4; ++g) {
            SkeletonNode* girl = party_->girls[g];
            ASSERT_NE(girl, nullptr);
            // The head is the top two fifths of the figure, in the layer's space like the button.
            const Rect body = girl->getNodeToParentTransform().apply(girl->getPoseBounds());
            // A body without height would give an empty head, and the overlap check would then
            // prove nothing.
            ASSERT_GT(body.size.height, 0) << "girl " << g;
            // With y pointing up the head hangs from the top edge: a body 500 high gives a head of
            // 200, starting at getMaxY() - 200.
            const float headH = body.size.height * 0.4f;
            const Rect head(body.getMinX(), body.getMaxY() - headH, body.size.width, headH);
            EXPECT_FALSE(button.intersectsRect(head)) << "girl " << g;
        }
    }
}

TEST_F(FeastTest, ThePhotoLeavesOutTheButtonsAndThePopup) {
    tap(centre(party_->cameraButton));
    EXPECT_TRUE(party_->photoPopupOpen);
    const std::string path = (dir_ / "Phase9_Image_Save.png").string();
    const std::string bytes = testsupport::readText(path);
    ASSERT_GT(bytes.size(), 26u);
    // In a PNG, byte 25 is the header's colour type: 8 signature bytes, 8 of chunk length and
    // name, 4 each of width and height, and 1 of bit depth come before it. Type 2 is RGB.
    EXPECT_EQ(bytes[25], 2) << "colour only, no alpha";
    auto photo = Texture::loadPng(path);
    ASSERT_TRUE(photo);
    const Image saved = Image::fromSurface(photo->surface());

    // The same scene drawn by hand without the four buttons, with them, and with the popup in.
    auto draw = [&] {
        // A 768 x 1024 canvas centred on (384, 512) starts at the layer's origin, so its pixels
        // line up with layer points.
        auto canvas = RenderTexture::create(768, 1024);
        canvas->setPosition({384, 512});
        canvas->drawNode(*party_);
        return canvas->newImage();
    };
    Sprite* buttons[] = {party_->cameraButton, party_->shareButton, party_->partyHomeButton, party_->roomButton};
    for (Sprite* b : buttons) b->setVisible(false);
    // Drawn before the popup has come in; after the 0.6 s below, a drawing would no longer be
    // bare.
    const Image bare = draw();
    for (Sprite* b : buttons) b->setVisible(true);
    const Image withButtons = draw();
    advance(0.6f);  // the popup has come in
    const Image withPopup = draw();

    // Adds up the differences of the three colour channels and ignores alpha: 3 + 4 + 4 = 11 still
    // passes as the same, 4 + 4 + 4 = 12 does not. 1023 - y turns a point with y up into an image
    // row.
    auto same = [](const Image& a, const Image& b, Vec2 p) {
        const Color4B x = a.at(int(p.x), 1023 - int(p.y)), y = b.at(int(p.x), 1023 - int(p.y));
        return std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b) < 12;
    };
    for (Sprite* b : buttons) {
        const Vec2 c = b->getPosition();
        EXPECT_TRUE(same(saved, bare, c)) << b->getName();
        // Guards the check above: if a button did not show in a normal drawing, its absence from
        // the photo would mean nothing.
        EXPECT_FALSE(same(withButtons, bare, c)) << b->getName() << " is not seen in the drawing at all";
    }
    const Vec2 message{389, 555};
    EXPECT_TRUE(same(saved, bare, message));
    EXPECT_FALSE(same(withPopup, bare, message)) << "the popup is not seen in the drawing at all";
    EXPECT_GT(played("Camera Click.mp3"), 0);
    // The back key closes the message rather than asking about home.
    backKey();
    EXPECT_FALSE(party_->photoPopupOpen);
    EXPECT_FALSE(party_->isPopupOpen);
}

TEST_F(FeastTest, ThePhotoPopupSaysWhetherThePictureWasSaved) {
    // Kept so that the shared dictionary can be put back at the end. In between, each text key
    // holds 14 copies of itself, which makes the popup's message readable English here.
    const PlistDict dictionary = towerPositions;
    for (const char* key : {"Your image has ", "been saved to ", "your Camera Roll!", "Could not save ", "the picture."})
        towerPositions[key] = PlistValue(PlistArray(14, PlistValue(key)));
    registerNativeCallbacks();
    struct Case {
        const char* what;
        bool writeFails, galleryFails, secondGameStarts;
    };
    for (const Case c : {Case{"the write fails", true, false, false}, Case{"the gallery copy fails", false, true, false},
                         Case{"both work", false, false, false},
                         Case{"a second game starts on the same folder meanwhile", false, false, true}}) {
        SCOPED_TRACE(c.what);
        // Either failure must lead to the same message. The second game's clean-up counts as no
        // failure: the picture has to survive it.
        const bool fails = c.writeFails || c.galleryFails;
        // A shell that answers a copy it cannot make as the desktop's does.
        JavaBridge::registerStaticMethod(kShellBridgeClass, "SaveImageToGallery", "(Ljava/lang/String;)V",
                                         [&](const std::vector<std::string>&) {
                                             if (c.galleryFails) NativeCallbacks::invoke("SaveImageToGalleryFailed");
                                         });
        // Set anew in each case and switched off after the wait, so a simulated failure cannot
        // reach the next case.
        engine::simulateCrashBeforeRename(c.writeFails);
        // Its start clears the folder while the picture is between its temporary file and the rename.
        if (c.secondGameStarts) engine::runBeforeRename([this] { engine::removeStaleTempFiles(dir_.string()); });
        // Down and up are sent apart, not as a tap, to look at the popup in the frame between
        // them: it is open by then but has not begun to move.
        down(centre(party_->cameraButton));
        // Before the save has answered, nothing of the popup is in sight.
        EXPECT_TRUE(party_->photoPopupOpen);
        EXPECT_EQ(party_->photoPopupLayer->getNumberOfRunningActions(), 0);
        up(centre(party_->cameraButton));
        advance(0.7f);
        engine::simulateCrashBeforeRename(false);
        engine::runBeforeRename({});
        const std::string message = party_->photoMessage->getString();
        // Both texts are tested, so a message that holds the two at once, or neither, fails as
        // well.
        EXPECT_EQ(message.find("saved to") == std::string::npos, fails) << message;
        EXPECT_EQ(message.find("Could not save") != std::string::npos, fails) << message;
        EXPECT_NEAR(party_->photoPopupLayer->getPositionY(), 2.6f * float(I5_Width), 0.5f);
        backKey();
        EXPECT_FALSE(party_->photoPopupOpen);
        advance(0.7f);
    }
    // The registered method refers to the loop's variables, which are gone by now. The shared
    // tear-down clears the bridge but not NativeCallbacks, so that has to happen here.
    JavaBridge::unregisterAll();
    NativeCallbacks::unregisterAll();
    towerPositions = dictionary;
}

TEST_F(FeastTest, DoorTwoAfterDoorOneAndNextOnlyAfterADoor) {
    tap(centre(party_->roomButton));
    advance(0.6f);
    tap(centre(party_->yesButton));
    ASSERT_TRUE(is_door_open);
    advance(2.6f);  // the doors have come down
    // Next is not there before a door is chosen.
    tap(centre(party_->partyHomeButton));
    // The tap on the home button must neither leave the doors nor open the home question while
    // they are down.
    EXPECT_TRUE(is_door_open);
    EXPECT_FALSE(party_->isPopupOpen);
    tap(centre(party_->roomDoors.outsides[1]));
    EXPECT_EQ(whichBg, 1);
    // A chosen door is hidden and its opacity is 254 instead of 255. Choosing the other door has
    // to undo both, which the checks after the second tap confirm.
    EXPECT_EQ(party_->roomDoors.outsides[1]->getOpacity(), 254);
    EXPECT_FALSE(party_->roomDoors.outsides[1]->isVisible());
    advance(1.1f);  // the dimmer's lock
    tap(centre(party_->roomDoors.outsides[2]));
    EXPECT_EQ(whichBg, 2);
    EXPECT_EQ(party_->roomDoors.outsides[1]->getOpacity(), 255);
    EXPECT_TRUE(party_->roomDoors.outsides[1]->isVisible());
    EXPECT_FALSE(party_->roomDoors.outsides[2]->isVisible());
    // Two doors were chosen, yet the praise is heard once.
    EXPECT_EQ(played("Awesome.mp3"), 1);
    advance(0.1f);
    tap(centre(party_->nextButton));
    EXPECT_FALSE(is_door_open);
    // The second choice wins: whichBg is 2, so the room takes background 2.
    EXPECT_EQ(party_->background->textureName(), "p8_BV_bg2.png");
    advance(1.2f);
    EXPECT_FALSE(party_->roomDoors.shade->isVisible());
    EXPECT_GT(party_->roomDoors.layer->getPositionY(), 1000);
}

TEST_F(FeastTest, HomeConfirmedGoesToTheMainScreen) {
    tap(centre(party_->partyHomeButton));
    advance(0.6f);
    ASSERT_TRUE(party_->isPopupOpen);
    // The yes button serves the room question as well, so the text proves that this popup asks
    // about home.
    EXPECT_EQ(party_->popupLabel->getString(), PhaseFrame::HomeText());
    tap(centre(party_->yesButton));
    advance(2);
    // The main screen is looked up through the director, as party_ belongs to the scene that has
    // been left.
    auto* running = director().getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_STREQ(running->getChildren().front()->typeName(), "MainScreen");
}

}  // namespace
}  // namespace cakeparty
