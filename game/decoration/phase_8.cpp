#include "game/decoration/phase_8.h"

#include <string>

#include "game/app/globals.h"

using namespace engine;

phase_8::phase_8() : PhaseFrame(cakeparty::PhaseId::phase_8) {}

ScenePtr phase_8::createScene() { return cakeparty::makeScene<phase_8>(); }

ScenePtr phase_8::createResetScene() { return createScene(); }

std::string phase_8::backgroundFile() const { return "p8_BV_bg" + std::to_string(whichBg) + ".png"; }

bool phase_8::buildScene() { return true; }
