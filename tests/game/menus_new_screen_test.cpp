// The start screen: the entry lock, next through the batter hook, home, the back key and
// the background track.
#include "engine/core/layer.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "game/menus/main_screen.h"
#include "game/menus/new_screen.h"
#include "tests/game/menus_fixture.h"

namespace menustest {
namespace {

using engine::Vec2;

constexpr Vec2 kNext{399, 185};
constexpr Vec2 kHome{53, 969};

/// Stands in for the batter scene.
class BatterStandIn : public engine::Layer {
public:
    const char* typeName() const override { return "BatterStandIn"; }
};

class NewScreenTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // The factory is static and outlives the test, so the old one is kept for TearDown.
        saved_ = NewScreen::nextSceneFactory;
        // The lambda holds this fixture's pointer and must not stay installed after the fixture is
        // gone.
        NewScreen::nextSceneFactory = [this] {
            ++batterScenes_;
            auto scene = engine::Scene::create();
            scene->addChild(engine::makeNode<BatterStandIn>());
            return scene;
        };
    }
    void TearDown() override {
        NewScreen::nextSceneFactory = saved_;
        MenusTest::TearDown();
    }
    NewScreen* start() {
        run(NewScreen::createScene());
        return screen<NewScreen>();
    }

    std::function<engine::ScenePtr()> saved_;
    int batterScenes_ = 0;
};

TEST_F(NewScreenTest, NextIsIgnoredUntilTheEntryWaitEnds) {
    NewScreen* s = start();
    advance(2.0f);
    tap(kNext);
    EXPECT_EQ(played("Other button.mp3"), 0);
    // The tag marks an accepted tap, so its absence shows that the tap changed nothing, although
    // the touch listener is on.
    EXPECT_NE(s->nextButton->getTag(), NewScreen::kGoOnTag);
    EXPECT_TRUE(s->touchListener->isEnabled());

    advance(0.1f);
    tap(kNext);
    EXPECT_EQ(played("Other button.mp3"), 1);
    EXPECT_EQ(s->nextButton->getTag(), NewScreen::kGoOnTag);
}

TEST_F(NewScreenTest, NextLeadsToTheBatterSceneHalfASecondLaterThroughTheFade) {
    start();
    advance(2.2f);
    tap(kNext);
    tap(kNext);
    EXPECT_EQ(played("Other button.mp3"), 1) << "the second tap is ignored";
    advance(0.4f);
    EXPECT_FALSE(inTransition());
    // The factory runs when the fade starts, not at the tap: no scene exists after 0.4 s and
    // exactly one after 0.5 s.
    EXPECT_EQ(batterScenes_, 0);
    advance(0.1f);
    EXPECT_TRUE(inTransition());
    EXPECT_EQ(batterScenes_, 1);
    advance(1.35f);
    EXPECT_TRUE(inTransition()) << "the fade lasts 1.5 s";
    advance(0.2f);
    EXPECT_EQ(runningName(), "BatterStandIn");
    EXPECT_EQ(batterScenes_, 1);
}

TEST_F(NewScreenTest, HomeLeadsBackToAFreshMainScreen) {
    start();
    advance(2.2f);
    // A value other than 1 shows that the new main screen resets it.
    which_cake = 2;
    tap(kHome);
    // Half a second passes before the fade starts, and 1.6 s covers its 1.5 s.
    advance(0.5f + 1.6f);
    EXPECT_EQ(runningName(), "MainScreen");
    EXPECT_EQ(batterScenes_, 0);
    EXPECT_EQ(which_cake, 1);
    advance(1.6f);
    EXPECT_EQ(audio().currentMusic(), "Main Screen.mp3");
}

TEST_F(NewScreenTest, BackKeyIsOnAfterOneAndAHalfSecondsAndFadesHomeOnceTheEntryWaitEnds) {
    NewScreen* s = start();
    advance(1.4f);
    EXPECT_FALSE(s->keyListener->isEnabled());
    advance(0.2f);
    EXPECT_TRUE(s->keyListener->isEnabled());
    backKey();
    // The listener is already on at 1.6 s, but the key is still refused until the entry wait ends,
    // a little after 2 s.
    EXPECT_EQ(runningName(), "NewScreen") << "the entry wait still runs";
    advance(0.6f);
    // With the list emptied, the front call is the first thing the back key does: stopping every
    // effect.
    audio().clearCalls();
    backKey();
    ASSERT_FALSE(audio().calls().empty());
    EXPECT_EQ(audio().calls().front().kind, engine::AudioCall::Kind::EffectsStopAll);
    // Unlike home, the back key has no half-second delay, so one frame is enough for the
    // transition to be running.
    director().stepFrame(kFrame);
    EXPECT_TRUE(inTransition());
    advance(1.6f);
    EXPECT_EQ(runningName(), "MainScreen");
}

TEST_F(NewScreenTest, BackKeyRightAfterHomeChangesTheSceneOnce) {
    start();
    advance(2.2f);
    int changes = 0;
    director().setSceneObserver([&](const engine::SceneChange&) { ++changes; });
    tap(kHome);
    backKey();
    // Longer than the 0.5 s delay plus the 1.5 s fade, so a second scene change would have time to
    // show up.
    advance(2.5f);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(runningName(), "MainScreen");
}

TEST_F(NewScreenTest, TheTrackStartsAfterTwoSecondsAndStaysSilentWithMusicOff) {
    music = 0;
    // The switch and the volume are separate states; both are set as the main screen leaves them
    // when music is turned off.
    engine::audio().setBackgroundMusicVolume(0.0f);
    start();
    advance(1.9f);
    EXPECT_EQ(audio().currentMusic(), "");
    advance(0.2f);
    // The track is started even with music off and only the volume keeps it silent.
    EXPECT_EQ(audio().currentMusic(), "Level Screen.mp3");
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
}

TEST_F(NewScreenTest, TheQuestionJoinsItsTwoLinesFromColumn13) {
    auto row = [](const std::string& text) {
        // Fourteen entries make index 13 valid, and the filler text would expose a read from
        // another column.
        engine::PlistArray columns(14, engine::PlistValue(std::string("other language")));
        columns[13] = engine::PlistValue(text);
        return engine::PlistValue(columns);
    };
    // The keys must match exactly, including the two leading spaces, and be in place before the
    // screen is created.
    towerPositions["  Are you ready to"] = row("Ready to");
    towerPositions["make birthday cake ?"] = row("bake?");
    NewScreen* s = start();
    EXPECT_EQ(s->question->getString(), "Ready to\nbake?");
    EXPECT_EQ(s->question->getSystemFontName(), "Arial Rounded MT Bold");

    towerPositions.erase("make birthday cake ?");
    // The label is checked on a new screen, which looks the texts up again after the erase.
    director().replaceScene(NewScreen::createScene());
    director().stepFrame(kFrame);
    // The line break stays even when the second line is empty.
    EXPECT_EQ(screen<NewScreen>()->question->getString(), "Ready to\n") << "a missing key leaves its line empty";
}

}  // namespace
}  // namespace menustest
