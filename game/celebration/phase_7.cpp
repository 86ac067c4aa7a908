#include "game/celebration/phase_7.h"

#include "engine/core/director.h"
#include "engine/io/file_utils.h"
#include "engine/render/sprite.h"
#include "game/app/globals.h"

using namespace engine;

phase_7::phase_7() : PhaseFrame(cakeparty::PhaseId::phase_7) {}

ScenePtr phase_7::createScene() { return cakeparty::makeScene<phase_7>(); }

ScenePtr phase_7::createResetScene() { return createScene(); }

bool phase_7::init() { return PhaseFrame::init(); }

bool phase_7::buildScene() {
    const auto win = Director::getInstance()->getWinSize();
    auto cake = Sprite::create(FileUtils::getInstance().getWritablePath() + "Save_CakeImage.png");
    cake->setPosition(0.5f * win.width, 0.5f * win.height);
    cake->setName("cakePicture");
    addChild(cake, 0);
    cakePicture = cake.get();
    return true;
}

void phase_7::HidePanel() {}
void phase_7::create_loading() {}
void phase_7::after_loading() {}
