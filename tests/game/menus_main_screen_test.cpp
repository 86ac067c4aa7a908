// The main screen: the entry lock, the music switch, Play's blow-and-clap hand-over, the
// share picture and the back key.
#include <cairo.h>

#include <fstream>

#include "engine/fx/particles/particle_system.h"
#include "engine/fx/skeleton/skeleton_node.h"
#include "engine/render/image.h"
#include "engine/render/render_texture.h"
#include "engine/render/save_observer.h"
#include "engine/render/sprite.h"
#include "game/menus/main_screen.h"
#include "tests/game/menus_fixture.h"

namespace menustest {
namespace {

using engine::Vec2;

// These tap points equal the button positions in the scene and their y counts up from the bottom,
// so the picture test has to flip y before it reads pixels.
constexpr Vec2 kMusic{117, 157};
constexpr Vec2 kPlay{389, 294};
constexpr Vec2 kShare{53, 969};

class MainScreenTest : public MenusTest {
protected:
    // The result is null if the running scene's main layer is not a MainScreen or a transition is
    // still running.
    MainScreen* start() {
        run(MainScreen::createScene());
        return screen<MainScreen>();
    }
    /// Past the entry lock, with every button in place.
    MainScreen* startAndSettle() {
        MainScreen* s = start();
        // The entry lock still holds at 3.3 s and is gone at 3.5 s, as the first test shows, so a
        // shorter wait could lose the first tap.
        advance(3.5f);
        return s;
    }
};

TEST_F(MainScreenTest, TapsAreIgnoredUntilTheEntryWaitEnds) {
    MainScreen* s = start();
    advance(3.3f);
    // With the button already under the tap point, an ignored tap can only come from the lock, not
    // from a miss.
    ASSERT_EQ(s->musicButton->getPosition(), Vec2(117, 157)) << "the button has arrived";
    tap(kMusic);
    EXPECT_EQ(music, 1);
    EXPECT_EQ(played("Other button.mp3"), 0);

    advance(0.2f);
    tap(kMusic);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(played("Other button.mp3"), 1);
}

TEST_F(MainScreenTest, MusicToggledTwiceRestoresTheVolumeAndTheNotes) {
    MainScreen* s = startAndSettle();
    ASSERT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.05f);
    EXPECT_EQ(audio().currentMusic(), "Main Screen.mp3");

    tap(kMusic);
    EXPECT_EQ(music, 0);
    // Switching music off mutes the volume, and the checks after the last tap expect exactly 0.05
    // back.
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FALSE(s->musicNotes->isVisible());

    tap(kMusic);
    EXPECT_EQ(music, 0) << "the screen is busy for 0.2 s after a toggle";
    advance(0.25f);
    tap(kMusic);
    EXPECT_EQ(music, 1);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.05f);
    EXPECT_TRUE(s->musicNotes->isVisible());
}

TEST_F(MainScreenTest, ANewScreenWithMusicOffStaysSilentHidesTheNotesAndResetsProgress) {
    startAndSettle();
    tap(kMusic);
    ASSERT_EQ(music, 0);
    // These globals are set away from their starting values so that a reset shows: 3 must become
    // 1, false true and 9 zero. The music switch is the exception and must survive.
    which_cake = 3;
    is_door_open = false;
    var_global_store[5] = 9;

    director().replaceScene(MainScreen::createScene());
    advance(2.0f);
    auto* again = screen<MainScreen>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(audio().currentMusic(), "Main Screen.mp3");
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FALSE(again->musicNotes->isVisible());
    EXPECT_EQ(music, 0) << "the switch outlives the screen";
    EXPECT_EQ(which_cake, 1);
    EXPECT_TRUE(is_door_open);
    EXPECT_EQ(var_global_store[5], 0);
}

TEST_F(MainScreenTest, EffectsOffShowsTheOffPictureAndMutesAtCreation) {
    // This has to be set before start(), because the picture and the volume are checked without
    // advancing any time.
    effects = 0;
    MainScreen* s = start();
    EXPECT_EQ(s->effectsButton->textureName(), "MS_btn_sfxoff.png");
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.0f);
}

TEST_F(MainScreenTest, PlayBlowsClapsThenFadesToTheStartScreenWithInputOff) {
    MainScreen* s = startAndSettle();
    // The lengths come from the skeleton itself, so the waits below follow the animation data
    // instead of fixed numbers.
    const float blow = s->centreGirl->findAnimation("Blow")->duration;
    const float clap = s->centreGirl->findAnimation("Clapping")->duration;
    ASSERT_GT(blow, 0.1f);
    ASSERT_GT(clap, 0.1f);
    // Sounds recorded while the screen settled are dropped, so the counts below belong to Play
    // alone.
    audio().clearCalls();

    tap(kPlay);
    EXPECT_FALSE(s->touchListener->isEnabled());
    EXPECT_FALSE(s->keyListener->isEnabled());
    EXPECT_EQ(played("MS_Girl_1_Blow.mp3"), 1);
    EXPECT_EQ(played("MS_Girl_1_Clapping.mp3"), 0);
    EXPECT_EQ(played("PARTICLE 1.mp3"), 1);
    EXPECT_TRUE(s->candleSmoke->isActive()) << "the candle is blown out";

    advance(blow);
    EXPECT_EQ(played("MS_Girl_1_Clapping.mp3"), 1);
    tap(kMusic);
    backKey();
    EXPECT_EQ(music, 1) << "taps are ignored after Play";
    EXPECT_EQ(backRequests_, 0);

    // This stops 0.15 s before the clap ends and the next step lands 0.05 s after it. The fade has
    // then run about 1.4 s at the second check and 1.6 s at the last, either side of its 1.5 s.
    advance(clap - 0.15f);
    EXPECT_EQ(runningName(), "MainScreen") << "still clapping";
    advance(0.2f);
    EXPECT_TRUE(inTransition());
    advance(1.35f);
    EXPECT_TRUE(inTransition()) << "the fade lasts 1.5 s";
    advance(0.2f);
    EXPECT_EQ(runningName(), "NewScreen");
}

TEST_F(MainScreenTest, ShareSavesAnRgbPictureWithoutTheButtonsAndShowsThemAgain) {
    MainScreen* s = startAndSettle();
    advance(0.5f);  // the header buttons have finished popping in
    const std::string path = (dir_ / "Image_Save.png").string();

    // At the moment of the save, draw the same screen with the buttons shown, for comparison.
    engine::Image withButtons;
    // Starting at false makes the test fail if the observer is never called.
    bool hiddenWhileSaving = false;
    // The observer runs inside the save, the only moment when the hidden buttons can be seen. It
    // captures locals by reference, so it is removed right after the tap.
    engine::setPngSaveObserver([&](const std::string& saved, int, int, bool alpha) {
        EXPECT_EQ(saved, path);
        EXPECT_FALSE(alpha);
        engine::Sprite* buttons[] = {s->effectsButton, s->shareButton, s->musicButton};
        hiddenWhileSaving = true;
        for (auto* b : buttons) hiddenWhileSaving = hiddenWhileSaving && !b->isVisible();
        for (auto* b : buttons) b->setVisible(true);
        // The canvas has the same size as the saved picture, so pixels can be compared one to one.
        auto canvas = engine::RenderTexture::create(768, 1024);
        canvas->begin();
        canvas->drawNode(*s);
        canvas->end();
        withButtons = canvas->newImage();
        // Hiding them again leaves it to the screen to bring them back, which the visibility
        // checks after the tap rely on.
        for (auto* b : buttons) b->setVisible(false);
    });
    tap(kShare);
    engine::setPngSaveObserver(nullptr);

    EXPECT_TRUE(hiddenWhileSaving);
    // The shell is handed the bare file name, while the save itself used the full path.
    EXPECT_EQ(shared_, std::vector<std::string>{"Image_Save.png"});
    EXPECT_TRUE(s->effectsButton->isVisible());
    EXPECT_TRUE(s->shareButton->isVisible());
    EXPECT_TRUE(s->musicButton->isVisible());

    std::ifstream in(path, std::ios::binary);
    // A PNG opens with an 8-byte signature, a 4-byte length and the chunk type at 12 to 15. Width
    // and height take 16 to 23, the bit depth 24 and the colour type 25, hence 26 bytes.
    std::string head(26, '\0');
    ASSERT_TRUE(in.read(head.data(), 26)) << path;
    EXPECT_EQ(head.substr(12, 4), "IHDR");
    EXPECT_EQ(int(uint8_t(head[25])), 2) << "PNG colour type 2: RGB without alpha";

    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const engine::Image saved = engine::Image::fromSurface(png);
    cairo_surface_destroy(png);
    ASSERT_EQ(saved.width, 768);
    ASSERT_EQ(saved.height, 1024);
    ASSERT_FALSE(withButtons.empty());

    // One colour channel off by more than the limit is enough, and alpha is left out. With a limit
    // of 24, red 100 against 125 differs but 100 against 124 does not.
    auto differs = [](engine::Color4B a, engine::Color4B b, int by) {
        return std::abs(a.r - b.r) > by || std::abs(a.g - b.g) > by || std::abs(a.b - b.b) > by;
    };
    // Somewhere inside each button the two pictures differ; away from them they agree.
    for (Vec2 c : {Vec2{53, 865}, kShare, kMusic}) {
        // An 11 by 11 grid around the centre is searched until one pixel differs, since single
        // button pixels may happen to match the background.
        bool anyDiffers = false;
        for (int dy = -20; dy <= 20 && !anyDiffers; dy += 4)
            for (int dx = -20; dx <= 20 && !anyDiffers; dx += 4) {
                // Image rows count down from the top: the share button at y 969 has its centre in
                // row 1023 - 969 = 54.
                const int x = int(c.x) + dx, y = 1023 - (int(c.y) + dy);
                anyDiffers = differs(saved.at(x, y), withButtons.at(x, y), 24);
            }
        EXPECT_TRUE(anyDiffers) << "button at " << c.x << "," << c.y << " is in the picture";
    }
    // These control points lie away from the buttons. The small limit of 3 shows that hiding the
    // buttons left the rest of the picture alone.
    for (Vec2 p : {Vec2{300, 700}, Vec2{650, 500}, Vec2{700, 60}}) {
        const int x = int(p.x), y = 1023 - int(p.y);
        EXPECT_FALSE(differs(saved.at(x, y), withButtons.at(x, y), 3)) << p.x << "," << p.y;
    }
}

TEST_F(MainScreenTest, BackKeyAsksTheShellOnlyWhenTheScreenIsIdle) {
    start();
    advance(2.0f);
    backKey();
    EXPECT_EQ(backRequests_, 0) << "the entry wait still runs";
    advance(1.5f);
    backKey();
    EXPECT_EQ(backRequests_, 1);
    // The screen only passes the request to the shell and does not leave by itself.
    EXPECT_EQ(runningName(), "MainScreen");
}

}  // namespace
}  // namespace menustest
