/*
 * Reports what a particle file amounts to and settles which picture it draws with.
 * inspectParticleFile() parses the plist, builds the config and copies its main values into
 * ParticleFacts, calling resolveParticleTexture() for the picture, so the facts match what a
 * particle system would use.
 */
#include "engine/fx/particles/particle_inspect.h"

#include <filesystem>

#include "engine/io/file_utils.h"
#include "engine/io/plist.h"

namespace engine {

namespace {

std::string findBeside(const std::string& plistPath, const std::string& name) {
    if (name.empty()) return {};
    return FileUtils::getInstance().resolveReferenced(name, std::filesystem::path(plistPath).parent_path().string());
}

}  // namespace

std::optional<ParticleImage> resolveParticleTexture(const ParticleConfig& config, const std::string& plistPath,
                                                    std::string* source, std::string* filePath) {
    // An empty name gives an empty path, which skips the file attempt.
    const std::string found = findBeside(plistPath, config.textureFileName);
    if (!found.empty()) {
        // A file that is found but does not decode falls through to the embedded picture.
        if (std::optional<ParticleImage> img = readParticleImageFile(found)) {
            if (source) *source = "file";
            if (filePath) *filePath = found;
            return img;
        }
    }
    if (config.embeddedTexture) {
        // filePath is left untouched here, so callers should go by source to know whether it was
        // set.
        if (source) *source = "embedded";
        return config.embeddedTexture;
    }
    return std::nullopt;
}

std::optional<ParticleFacts> inspectParticleFile(const std::string& path, std::string* error) {
    auto fail = [error](const std::string& why) -> std::optional<ParticleFacts> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::optional<PlistValue> root = readPlistFile(path);
    if (!root) return fail("missing, unreadable or not a plist");
    // Tested apart from the config reader so that the error can name the expected keys.
    if (!isParticlePlist(*root)) return fail("not a particle plist (no maxParticles / particleLifespan)");
    std::optional<ParticleConfig> config = particleConfigFromPlist(*root, path);
    if (!config) return fail("not a particle plist");

    ParticleFacts facts;
    facts.mode = config->mode == EmitterMode::Radius ? "radius" : "gravity";
    facts.maxParticles = config->maxParticles;
    facts.rate = config->emissionRate();
    facts.life = config->life;
    facts.duration = config->duration;
    std::string source;
    // A missing picture is not an error: texture just stays empty.
    if (std::optional<ParticleImage> img = resolveParticleTexture(*config, path, &source)) {
        facts.texture = ParticleTextureFacts{source, img->width, img->height};
    }
    return facts;
}

}  // namespace engine
