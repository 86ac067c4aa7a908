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

/// The class names createSceneNamed() knows, in the order the game plays them.
std::vector<std::string> sceneNames();

}  // namespace cakeparty
