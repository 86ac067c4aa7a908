// The headless runner: a virtual clock of exactly 1/60 s a frame, scripted input,
// shots and dumps on request.
#pragma once

#include "desktop/options.h"

namespace cakeparty {

/// Runs the game headless; returns the exit status (0, 1 on a start failure, 2 on a bad script).
int runHeadless(const Options& o);

}  // namespace cakeparty
