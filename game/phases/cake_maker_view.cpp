/*
 * Creates the batter scene and, through a replaceable factory, the one after it. It also holds
 * what the pours share: the drop area and the delayed celebration.
 */
#include "game/phases/cake_maker_view.h"

#include "engine/core/layer.h"
#include "game/phases/phase_2_oven.h"
#include "game/app/globals.h"
#include "game/toolkit/particle_setup.h"

using namespace engine;

std::function<ScenePtr()> CakeMaker_View::nextSceneFactory = &Phase_2_oven::createScene;

CakeMaker_View::CakeMaker_View() : PhaseFrame(cakeparty::PhaseId::CakeMaker_View) {}

ScenePtr CakeMaker_View::createScene() { return cakeparty::makeScene<CakeMaker_View>(); }

ScenePtr CakeMaker_View::createNextScene() { return nextSceneFactory ? nextSceneFactory() : nullptr; }

// At a design scale of 1 this spans x 376 to 526 and y 350 to 650.
Rect CakeMaker_View::dropRect() {
    const auto ds = cakeparty::designScale();
    return {376 * ds.x, 350 * ds.y, 150 * ds.x, 300 * ds.y};
}

void CakeMaker_View::celebrate(Vec2 at, float delay) {
    if (particles) particles->ResetParticle(false, at, delay);
    scheduleOnce([this](float) { call_toolcomplete_animation(); }, delay, "call_toolcomplete_animation");
}
