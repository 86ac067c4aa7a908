// What the engine reads from a particle file, for the runner's --inspect.
#pragma once

#include <optional>
#include <string>

#include "engine/fx/particles/particle_config.h"

namespace engine {

struct ParticleTextureFacts {
    std::string source;  ///< "file" or "embedded"
    int w = 0, h = 0;    ///< pixels
};

struct ParticleFacts {
    std::string mode;  ///< "gravity" or "radius"
    int maxParticles = 0;
    float rate = 0;       ///< particles per second
    float life = 0;       ///< seconds
    float duration = -1;  ///< seconds, -1 endless
    /// The picture the system would draw with; empty when neither the named file nor
    /// the embedded data gives one.
    std::optional<ParticleTextureFacts> texture;
};

/// The picture a system from `plistPath` uses: the named file when it loads (looked up beside
/// the plist, then through the search paths, then as written), else the embedded picture; `source` is set to "file" or "embedded".
std::optional<ParticleImage> resolveParticleTexture(const ParticleConfig& config, const std::string& plistPath,
                                                    std::string* source = nullptr, std::string* filePath = nullptr);

/// Facts about a particle plist; nullopt with `*error` (when given) saying why it cannot be read.
std::optional<ParticleFacts> inspectParticleFile(const std::string& path, std::string* error = nullptr);

}  // namespace engine
