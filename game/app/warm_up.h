// Work the first use of something would otherwise do inside a frame, done while the splash
// shows: the skeletons are read on the background worker, the particle files read, and the
// fonts of the label styles the scenes use are set up.
#pragma once

namespace cakeparty {

/// Starts reading every skeleton the game shows, on the background worker.
void preloadSkeletons();
/// Reads, on this thread, the particle files the main screen starts with (a few ms in all).
void prepareMenuParticles();
/// How many particle files the other scenes start.
int sceneParticleCount();
/// Reads, on this thread, particle file `k` of those (a few ms).
void prepareSceneParticles(int k);
/// How many steps warming up the figures takes, a frame each.
int figureWarmUpSteps();
/// Warming-up step `step`: one of the main screen's figures animated and drawn off the screen
/// some times. The browser makes faster code of what runs often, on another thread, which on
/// one core takes the frames' time: the figures' code is then made while the splash is still.
void warmUpFigures(int step);
/// A throwaway tree of each kind of node, running each kind of action, stepped and drawn off
/// the screen before the splash's first frame. The browser's fast code of a call through a
/// pointer is made for the targets it has met so far, and a scene that brings a new kind
/// throws that code away in its first frames; met all at once, the call stays general.
void warmUpDispatch();
/// How many label styles the scenes use.
int labelFontCount();
/// Sets up, on this thread, the font of label style `k` (a few ms each, the first the most).
void prepareLabelFont(int k);

}  // namespace cakeparty
