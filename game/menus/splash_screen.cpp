#include "game/menus/splash_screen.h"

#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/app/scene_factory.h"
#include "game/app/warm_up.h"
#include "game/menus/main_screen.h"

engine::ScenePtr SplashScreen::createScene() { return cakeparty::makeScene<SplashScreen>(); }

bool SplashScreen::init() {
    const auto win = engine::Director::getInstance()->getWinSize();
    const auto ds = cakeparty::designScale();
    auto sprite = engine::Sprite::create("Splash.png");
    sprite->setPosition(0.5f * win.width, 0.5f * win.height);
    sprite->setScale(ds.x, ds.y);
    sprite->setName("splash");
    addChild(sprite);
    splash = sprite.get();
    scheduleOnce([this](float dt) { RunMyScene(dt); }, 4.0f, "RunMyScene");
    // The splash is still for four seconds: time to read the skeletons and particle files and
    // set up the fonts the next screens use, which their first frames would otherwise pay for.
    cakeparty::preloadSkeletons();
    scheduleOnce([](float) { cakeparty::prepareLabelFonts(); }, 1.0f, "prepareLabelFonts");
    scheduleOnce([](float) { cakeparty::prepareMenuParticles(); }, 2.0f, "prepareMenuParticles");
    return true;
}

void SplashScreen::RunMyScene(float) { engine::Director::getInstance()->replaceScene(MainScreen::createScene()); }
