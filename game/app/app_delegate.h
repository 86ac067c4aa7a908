// The one application object: launch, background and foreground.
#pragma once

#include "engine/platform/application.h"

class AppDelegate : public engine::Application {
public:
    engine::GLContextAttrs initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

namespace cakeparty {
/// Clears the shell's rotation flags: "SpineDataFlag_<name>" = false for each numbered
/// entry 1000 up to the stored "SpineResetData". Only entries that exist are visited,
/// written in memory only (the launch flushes once), so a huge stored count cannot stall the start.
void resetRotationEntries();
/// The tall-screen globals for a device frame of w x h pixels.
void decideTallScreen(float frameWidth, float frameHeight);
/// Whether the launch lays the screens out alike in frames of these two sizes (same canvas,
/// same tall-screen globals), so points aimed in one land in the other.
bool framesLayOutAlike(float w1, float h1, float w2, float h2);
}  // namespace cakeparty
