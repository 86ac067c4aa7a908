// What the window and the headless runner set up alike: files, store, sound, trace,
// the shell's answers, and the game's launch.
#pragma once

#include <memory>
#include <string>

#include "desktop/options.h"
#include "desktop/quit_gate.h"
#include "desktop/trace.h"
#include "engine/core/geometry.h"

class AppDelegate;

namespace cakeparty {

class Session {
public:
    /// Sets up everything from the options; false (with `error`) when it cannot start.
    bool start(const Options& o, bool realSound, std::string* error);
    Session();
    ~Session();
    /// Launches the game (the splash scene, or the --start screen, runs from the next frame).
    bool launch();
    void pause();
    void resume();
    Trace& trace() { return trace_; }
    const std::string& writableDir() const { return writable_; }
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }
    /// Decides the close and back requests by the parent's quit setting.
    QuitGate& quitGate() { return *gate_; }

private:
    Trace trace_;
    std::unique_ptr<AppDelegate> app_;
    std::string writable_;
    std::string start_;
    std::unique_ptr<QuitGate> gate_;
    bool quit_ = false;
};

/// The frame the game is laid out for on a device (window, --frame) of `w` x `h` pixels: the
/// device's own when it is portrait, 3:4 or taller; otherwise the portrait frame that fits inside.
engine::Size layoutFrameFor(int w, int h);

/// The asset pack used when --assets is not given: $CAKEPARTY_ASSETS, else the one installed
/// beside the program (../share/cakeparty), else the build's (../assets, then where it was built).
std::string defaultAssetsDir();

}  // namespace cakeparty
