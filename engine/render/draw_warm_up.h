// Every way of drawing a picture, run on a small picture of its own while nothing moves (the
// splash): where code is made ready as it first runs (the page's, which the browser compiles
// function by function, and again faster once a function has run a while), that cost falls in
// still frames instead of a busy scene's first ones.
#pragma once

namespace engine {

/// How many steps warming up takes; each is one call or a few, for a frame of its own.
int drawWarmUpSteps();
/// Runs warming-up step `step` (0 .. drawWarmUpSteps() - 1; others do nothing).
void warmUpDrawing(int step);

}  // namespace engine
