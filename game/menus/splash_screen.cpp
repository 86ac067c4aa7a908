#include "game/menus/splash_screen.h"

#include "engine/core/director.h"
#include "engine/render/draw_warm_up.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"
#include "game/app/scene_factory.h"
#include "game/app/warm_up.h"
#include "game/menus/main_screen.h"

engine::ScenePtr SplashScreen::createScene() { return cakeparty::makeScene<SplashScreen>(); }

bool SplashScreen::init() {
    // Before any picture is decoded or drawn, each kind of call once (see warmUpDispatch): the
    // particle files' unpacking calls the pictures' decompressor through another allocator.
    cakeparty::prepareMenuParticles();
    cakeparty::warmUpDispatch();
    const auto win = engine::Director::getInstance()->getWinSize();
    const auto ds = cakeparty::designScale();
    auto sprite = engine::Sprite::create("Splash.png");
    sprite->setPosition(0.5f * win.width, 0.5f * win.height);
    sprite->setScale(ds.x, ds.y);
    sprite->setName("splash");
    addChild(sprite);
    splash = sprite.get();
    scheduleOnce([this](float dt) { RunMyScene(dt); }, 4.0f, "RunMyScene");
    // The splash is still for four seconds: time to read the skeletons and particle files, set
    // up the fonts the next screens use and run each way of drawing and the figures' animation,
    // which their first frames would otherwise pay for.
    cakeparty::preloadSkeletons();
    // Each of these takes a frame of its own, and the fonts go before the drawing starts, whose
    // first steps are the slowest.
    schedule([k = 0](float) mutable { cakeparty::prepareLabelFont(k++); }, "prepareLabelFonts", 0,
             unsigned(cakeparty::labelFontCount() - 1), 0.2f);
    // The other scenes' particle files, a file a frame. Early enough that what the browser does
    // after reading them (it makes faster code of the reader, on another thread, which on one
    // core takes the frames' time) is over long before the main screen is built.
    schedule([k = 0](float) mutable { cakeparty::prepareSceneParticles(k++); }, "prepareSceneParticles", 0,
             unsigned(cakeparty::sceneParticleCount() - 1), 2.1f);
    // The figures' code, run enough to be made faster before the main screen (see warmUpFigures).
    schedule([k = 0](float) mutable { cakeparty::warmUpFigures(k++); }, "warmUpFigures", 0,
             unsigned(cakeparty::figureWarmUpSteps() - 1), 2.5f);
    // Every way of drawing, a call a frame, so that no call's first run falls in the main
    // screen's first frames.
    schedule([step = 0](float) mutable { engine::warmUpDrawing(step++); }, "warmUpDrawing", 0,
             unsigned(engine::drawWarmUpSteps() - 1), 0.5f);
    return true;
}

void SplashScreen::RunMyScene(float) { engine::Director::getInstance()->replaceScene(MainScreen::createScene()); }
