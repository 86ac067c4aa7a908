// The headless runner: a virtual clock of exactly 1/60 s a frame, scripted input,
// shots and dumps on request.
#pragma once

#include "desktop/options.h"

namespace cakeparty {

class FrameTimes;
class Session;

/// A trace or frame-times file that could not be written fails the run: whoever reads it would
/// take a cut-short file for the whole story. 1 with the reason on standard error, else 0;
/// `finished` also writes out what the frame-times file holds back.
int outputsFailed(Session& session, FrameTimes& times, bool finished);

/// Runs the game headless; returns the exit status (0, 1 on a start failure, 2 on a bad script).
int runHeadless(const Options& o);

}  // namespace cakeparty
