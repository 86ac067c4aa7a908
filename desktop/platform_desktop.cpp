/*
 * Carries out the platform calls with SDL for sound and messages, and hands the bridge on to
 * registerDesktopBridge.
 */
#include <SDL.h>

#include "desktop/platform.h"
#include "engine/audio/sdl_mixer_audio.h"
#include "engine/io/file_utils.h"

namespace cakeparty {

std::unique_ptr<engine::AudioEngine> openSoundDevice() {
    engine::SdlMixerAudioDef def;
    // Looks each name up through FileUtils when called, not now.
    def.resolve = [](const std::string& n) { return engine::FileUtils::getInstance().fullPathForFilename(n); };
    return std::make_unique<engine::SdlMixerAudio>(def);
}

void showMessage(const std::string& title, const std::string& text) {
    // The null parent ties the box to no window.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}

void registerBridge(const BridgeDef& def) { registerDesktopBridge(def); }

}  // namespace cakeparty
