// A picture-by-picture loop for a sprite. Kept apart from the skeleton headers, whose
// animation type shares the frame animation's name.
#pragma once

#include <initializer_list>

#include "engine/core/action.h"

namespace cakeparty {

/// Shows `files` one after another, `secondsPerFrame` each, again and again without pause.
engine::ActionPtr frameLoopForever(std::initializer_list<const char*> files, float secondsPerFrame);

}  // namespace cakeparty
