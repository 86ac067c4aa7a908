// cakeparty: the game in a window, or headless for tests and tools.
#include <cstdio>
#include <new>

#include "desktop/asset_check.h"
#include "desktop/headless.h"
#include "desktop/oom_guard.h"
#include "desktop/options.h"
#include "desktop/window.h"
#include "engine/platform/allocator.h"

#ifndef CAKEPARTY_VERSION
// Used when the build defines no version of its own.
#define CAKEPARTY_VERSION "dev"
#endif

namespace {

int run(int argc, char** argv) {
    std::string error;
    auto o = cakeparty::parseOptions(argc, argv, &error);
    if (!o) {
        std::fprintf(stderr, "cakeparty: %s\n", error.c_str());
        return 2;
    }
    if (o->help) {
        std::fputs(cakeparty::usageText(), stdout);
        return 0;
    }
    if (o->version) {
        std::printf("cakeparty %s\n", CAKEPARTY_VERSION);
        return 0;
    }
    if (!o->inspect.empty()) return cakeparty::inspectAsset(o->inspect);
    if (!o->checkAssets.empty()) return cakeparty::checkAssets(o->checkAssets, o->assets);
    std::vector<std::string> messages;
    o->settings = cakeparty::loadSettings(cakeparty::settingsFiles(), o->given, &messages);
    for (const auto& m : messages) std::fprintf(stderr, "cakeparty: %s\n", m.c_str());
    return o->headless ? cakeparty::runHeadless(*o) : cakeparty::runWindow(*o);
}

}  // namespace

int main(int argc, char** argv) {
    engine::configureAllocator();
    cakeparty::installOutOfMemoryGuard();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Out of a frame, a capture or a shot: files are written whole or not at all, so
        // nothing is left half-done; all there is to do is say so, once.
        std::fflush(stdout);
        cakeparty::stopOutOfMemory();
    }
}
