// Particle plists read into an emitter that then runs for a second of frames.
#include <string>

#include "engine/fx/particles/particle_config.h"
#include "engine/fx/particles/particle_emitter.h"
#include "engine/io/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto root = engine::parsePlist(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    if (!root) return 0;
    (void)engine::particleValuesOutOfRange(*root);
    // A list that parses can still be refused as a particle config, and then no emitter is built.
    auto config = engine::particleConfigFromPlist(*root, "fuzz");
    if (!config) return 0;
    engine::ParticleEmitter emitter(std::move(*config), 7);
    for (int f = 0; f < 60; ++f) emitter.step(1.f / 60);
    // Stepping after stop() and again after reset() reaches a stopped emitter and a restarted one,
    // which the sixty plain frames do not.
    emitter.stop();
    emitter.step(0.5f);
    emitter.reset();
    emitter.step(1.f / 60);
    return 0;
}
