// Every screen of the game by its class name, so the program can start at any of them
// (headless --start) and tests can name a scene without knowing its header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.h"

namespace cakeparty {

/// A new scene of the screen class `name`; nullptr when no screen has that name.
engine::ScenePtr createSceneNamed(std::string_view name);

/// Makes the screen `name` the running one from the next frame, over the screen it is
/// always pushed on where it has one (phase_8 over the party); false for an unknown name.
bool startAtScene(std::string_view name);

/// The class names createSceneNamed() knows, in the order the game plays them.
std::vector<std::string> sceneNames();

}  // namespace cakeparty
