/*
 * Builds scene nodes around a ParticleEmitter and forwards control calls to it. create() locates
 * and loads a plist, then createWithConfig() resolves the picture, places the node and starts an
 * emitter with a fresh seed. A failed load still returns a node, stopped and without a picture, so
 * callers get no null from that path.
 */
#include "engine/fx/particles/particle_system.h"

#include "engine/fx/particles/particle_inspect.h"
#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"

namespace engine {

namespace {

// Seeds come from a private sequence rather than the game's generators: a burst created
// between two layout draws must not shift the game's own random numbers.
uint64_t& seedState() {
    static uint64_t state = 0x2545f4914f6cdd1dULL;
    return state;
}

// Each call advances the shared state, so a system's seed depends on how many were created before
// it.
uint64_t freshSeed() {
    // splitmix64 step: well-spread seeds from a plain counter.
    uint64_t z = (seedState() += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

ParticleSystem::ParticleSystem() { setAnchorPoint({0.5f, 0.5f}); }

ParticleSystem::~ParticleSystem() = default;

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    const std::string path = FileUtils::getInstance().locate(plistFile);
    std::optional<ParticleConfig> config = path.empty() ? std::nullopt : loadParticleConfig(path);
    if (!config) {
        diag::report(plistFile, "empty particle system");
        auto empty = makeNode<ParticleSystem>();
        // A default emitter counts as active, so it is stopped to make the node report itself as
        // finished.
        empty->emitter_.stop();
        return empty;
    }
    return createWithConfig(std::move(*config), path);
}

std::shared_ptr<ParticleSystem> ParticleSystem::createWithConfig(ParticleConfig config, const std::string& plistPath) {
    auto ps = makeNode<ParticleSystem>();
    std::string source, file;
    // The picture and position must be taken from config before it is moved into the emitter
    // below.
    ps->image_ = resolveParticleTexture(config, plistPath, &source, &file);
    if (!ps->image_) diag::report(plistPath.empty() ? "particles" : plistPath, "no usable texture");
    if (source == "file") {
        ps->textureFile_ = config.textureFileName;
        ps->textureFilePath_ = file;
    }
    ps->setPosition(config.sourcePosition);
    ps->emitter_ = ParticleEmitter(std::move(config), freshSeed());
    ps->empty_ = false;
    ps->scheduleUpdate();
    return ps;
}

// Affects only systems created afterwards; existing emitters keep their sequences.
void ParticleSystem::seedAll(uint64_t seed) { seedState() = seed; }

void ParticleSystem::step(float dt) { emitter_.step(dt); }

void ParticleSystem::stopSystem() { emitter_.stop(); }

void ParticleSystem::resetSystem() {
    // Without this check a node whose load failed would become active again.
    if (!empty_) emitter_.reset();
}

}  // namespace engine
