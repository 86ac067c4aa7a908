// What the session asks of the platform it runs on: the sound device, a message box, the
// shell's answers. platform_desktop.cpp answers for the desktop program, web/platform_web.cpp
// for the page; everything else of the runner is the same on both.
#pragma once

#include <memory>
#include <string>

#include "desktop/desktop_bridge.h"
#include "engine/audio/audio_engine.h"

namespace cakeparty {

/// The real sound output, or null when there is none.
std::unique_ptr<engine::AudioEngine> openSoundDevice();
/// Shows the game's message to the person playing.
void showMessage(const std::string& title, const std::string& text);
/// Registers the shell's answers to the game's calls.
void registerBridge(const BridgeDef& def);

}  // namespace cakeparty
