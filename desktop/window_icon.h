// The window's icon: the program's own, as installed (or built) beside the asset pack.
#pragma once

#include <SDL.h>

#include <string>

namespace cakeparty {

/// Gives `window` the 64-pixel icon from `assets`/../icons/hicolor; without it, leaves it be.
void setWindowIcon(SDL_Window* window, const std::string& assets);

}  // namespace cakeparty
