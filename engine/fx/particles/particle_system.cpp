#include "engine/fx/particles/particle_system.h"

#include "engine/fx/particles/particle_inspect.h"
#include "engine/io/diagnostics.h"
#include "engine/io/file_utils.h"
#include "engine/io/random.h"

namespace engine {

namespace {

uint64_t freshSeed() {
    // Each system gets its own sequence, drawn from the engine's seeded generator so a
    // seeded run repeats.
    return uint64_t(strongRandom32());
}

}  // namespace

ParticleSystem::ParticleSystem() { setAnchorPoint({0.5f, 0.5f}); }

ParticleSystem::~ParticleSystem() = default;

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    std::string path = FileUtils::getInstance().fullPathForFilename(plistFile);
    if (path.empty()) path = plistFile;
    std::optional<ParticleConfig> config = loadParticleConfig(path);
    if (!config) {
        diag::report(plistFile, "empty particle system");
        auto empty = makeNode<ParticleSystem>();
        empty->emitter_.stop();
        return empty;
    }
    return createWithConfig(std::move(*config), path);
}

std::shared_ptr<ParticleSystem> ParticleSystem::createWithConfig(ParticleConfig config, const std::string& plistPath) {
    auto ps = makeNode<ParticleSystem>();
    std::string source, file;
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

void ParticleSystem::step(float dt) { emitter_.step(dt); }

void ParticleSystem::stopSystem() { emitter_.stop(); }

void ParticleSystem::resetSystem() {
    if (!empty_) emitter_.reset();
}

}  // namespace engine
