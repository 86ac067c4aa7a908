// A node that runs a particle emitter made from a particle plist and draws its particles.
//
// Particles live in the node's own space ("relative" positioning): the emitter sits at the
// node's origin, so moving, scaling or rotating the node carries its live particles along.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/node.h"
#include "engine/fx/particles/particle_config.h"
#include "engine/fx/particles/particle_emitter.h"

namespace engine {

class Texture;

class ParticleSystem : public Node {
public:
    /// An empty system: emits and draws nothing.
    ParticleSystem();
    ~ParticleSystem() override;

    /// A system from a particle plist, emitting at once and advancing every frame while its
    /// scene runs. A missing or bad file gives an empty, harmless system (and a diagnostic).
    /// The node starts at the file's source position; the texture is the named picture beside
    /// the plist, else the embedded one, else none (particles then are not drawn).
    static std::shared_ptr<ParticleSystem> create(const std::string& plistFile);
    /// A system from settings already read; `plistPath` locates a named texture file.
    static std::shared_ptr<ParticleSystem> createWithConfig(ParticleConfig config, const std::string& plistPath = {});

    /// Advances the simulation by dt seconds (what each frame's update does).
    void step(float dt);
    void update(float dt) override { step(dt); }

    /// Stops emitting; live particles play out their lives and the node stays.
    void stopSystem();
    /// Clears all particles and emits afresh from time 0 (also after stopSystem or the duration).
    void resetSystem();
    /// True while emitting.
    bool isActive() const { return emitter_.isActive(); }
    /// Live particles.
    int particleCount() const { return int(emitter_.particles().size()); }
    /// True when no usable file was given.
    bool isEmpty() const { return empty_; }

    const ParticleEmitter& emitter() const { return emitter_; }
    const ParticleConfig& config() const { return emitter_.config(); }
    /// The picture particles are drawn with, when one was found.
    const std::optional<ParticleImage>& textureImage() const { return image_; }
    /// Restarts this system's random sequence.
    void setSeed(uint64_t seed) { emitter_.setSeed(seed); }
    /// Restarts the sequence new systems draw their seeds from. Each process starts from the
    /// same point, so a run repeats; it never draws on the game's own generators.
    static void seedAll(uint64_t seed);

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
    const char* typeName() const override { return "ParticleSystem"; }
    /// The texture file name the plist gives (empty for an embedded or missing picture).
    std::string textureName() const override { return textureFile_; }

private:
    ParticleEmitter emitter_;
    std::optional<ParticleImage> image_;
    std::string textureFile_;
    std::string textureFilePath_;  ///< full path of a file picture, shared through the texture cache
    std::shared_ptr<Texture> texture_;  ///< made from image_ on first draw
    bool empty_ = true;
};

}  // namespace engine
