// The game in a real window: SDL2 video and input, sound through SDL_mixer, real time.
#pragma once

#include "desktop/options.h"

namespace cakeparty {

/// Runs the game in a window until it is closed; returns the exit status.
int runWindow(const Options& o);

}  // namespace cakeparty
